// Tamsel's one window: the path of the downloaded file, the published hash, the
// Verify command, the result area, the export button and the links. Lives on
// the user-interface thread; workers reach it only through queued signals.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <stop_token>
#include <string>

#include "controls/ColorRef.h"
#include "report/ExportPath.h"
#include "report/Reports.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tamsel {

class CColourLabel;
class CEditBox;
class CStaticHyperLink;

// The area that RepaintBehind repaints: the label's rectangle relative to the
// corner of the dialog's frame (not its client area), widened by 50 pixels to
// the left and right and raised by topMargin, its bottom edge kept.
QRect RepaintBehindArea(const QRect& labelOnScreen, const QPoint& frameCorner, int topMargin);

class CMarrowbyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMarrowbyDlg(QWidget* parent = nullptr);
    ~CMarrowbyDlg() override;

    // Creates the controls from the template and runs the initialisation; the
    // modal run does this first. Tests call it and show the dialog themselves.
    void Create();
    int DoModal();

    // The control with this identifier (for the handlers and for tests).
    QWidget* GetDlgItem(int controlId) const;

    bool VerifySucceeded() const { return m_verifySucceeded; }
    COLORREF VerdictColor() const { return m_verdictColor; }
    COLORREF HintColor() const { return m_hintColor; }

    // Repaints the dialog's background behind a label drawn without a
    // background of its own, so that its old text disappears.
    void RepaintBehind(QWidget* label, int topMargin);
    // The progress bar's position; below its range it shows empty.
    void SetProgressPosition(int position);

public slots:
    void OnSysCommand(int commandId);
    int OnLinkClicked(int controlId, int extra = 0);

    // The hash text box and its hint line.
    void OnHashTextChange();
    void OnHashTextSetFocus();
    void ClassifyHashText(QString text);
    void ShowHashHint(const QString& text);

    // The Verify command and its run.
    void OnVerify();
    void OnVerifyFinished(int status, const QString& generated);

    // File input.
    void OnBrowse();
    void ResetResultArea();
    void OnOpenProductPage();
    // Puts the file named on the command line into the path box.
    bool LoadCommandLineFile();

    // The reports of the last run and the Export commands. The writers return
    // 1 when the file was written, 0 after telling the user why not.
    int WriteHtmlReport(const QString& path);
    int WriteTextReport(const QString& path);
    void OnExport();
    void OnExportText();

    // Shows the update check's notice in the update link.
    void OnUpdateNotice(const QString& notice);

protected:
    bool OnInitDialog();
    bool SetupControls();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#if defined(Q_OS_WIN)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void CreateControls();
    void ConnectHandlers();
    void UnlockAfterRun();
    void StartUpdateCheck();
    ReportValues GatherReportValues() const;
    int WriteReport(const QString& path, ReportKind kind);

    QIcon m_appIcon;
    QFont m_linkFont;
    QFont m_noticeFont;
    QFont m_verdictFont;
    bool m_verifySucceeded = false;
    COLORREF m_verdictColor = kBlack;
    QLabel* m_banner = nullptr;
    unsigned m_bannerWidth = 0;
    unsigned m_bannerHeight = 0;
    COLORREF m_hintColor = kBlack;

    QPushButton* m_verifyButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_exportTextButton = nullptr;
    CStaticHyperLink* m_helpLink = nullptr;
    CStaticHyperLink* m_aboutLink = nullptr;
    CStaticHyperLink* m_updateLink = nullptr;
    CEditBox* m_filePath = nullptr;
    QPushButton* m_browseButton = nullptr;
    QProgressBar* m_progress = nullptr;
    CEditBox* m_hashText = nullptr;
    CColourLabel* m_resultVerdict = nullptr;
    QLabel* m_resultMethod = nullptr;
    QLabel* m_resultFile = nullptr;
    QLabel* m_resultGenerated = nullptr;
    QLabel* m_resultOriginal = nullptr;
    QLabel* m_badge = nullptr;
    CColourLabel* m_hashHint = nullptr;
    CStaticHyperLink* m_toolsLink = nullptr;

    bool m_created = false;
    // The run under way: its original hash text, and how to stop its worker
    // when the dialog goes away.
    std::string m_runOriginalHash;
    std::stop_source m_runStop{std::nostopstate};
    std::stop_source m_updateStop{std::nostopstate};
    // False after a run that could not read its file.
    bool m_lastRunReadFile = true;
};

} // namespace tamsel
