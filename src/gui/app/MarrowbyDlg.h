// Tamsel's one window on Linux: the path of the downloaded file, the
// published hash, the Verify command, the result area, the export button and
// the links. It is a view of the window's rules (DialogModel, in the core):
// it builds the controls from the template, paints them, hands the model each
// event and shows what the model tells it. Lives on the user-interface
// thread; workers reach it only through queued signals.
//
// Its handlers live beside this file, one file for each group:
//   MarrowbyDlg.cpp            creation, initialisation, links, system menu
//   MarrowbyDlgView.cpp        what the model asks of the window
//   MarrowbyDlgHashText.cpp    the hash box: its edits, focus and pastes
//   MarrowbyDlgVerify.cpp      the Verify command and its worker
//   MarrowbyDlgFileInput.cpp   the path box: drops, Browse, command line
//   MarrowbyDlgExport.cpp      the reports and the Export commands
#pragma once

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/dialog/DialogModel.h"
#include "core/dialog/DialogView.h"
#include "core/paint/ColorRef.h"
#include "core/paint/DibSurface.h"
#include "core/verify/VerifySession.h"
#include "gui/controls/ShadeButton.h"
#include "gui/platform/Platform.h"

class QGroupBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;

namespace tamsel {

class CColourLabel;
class CEditBox;
class CStaticHyperLink;
class CValueBox;

// The area that RepaintBehind repaints: the label's rectangle relative to the
// corner of the dialog's frame (not its client area), widened by 50 pixels to
// the left and right and raised by topMargin, its bottom edge kept.
QRect RepaintBehindArea(const QRect& labelOnScreen, const QPoint& frameCorner, int topMargin);

class CMarrowbyDlg : public QDialog, private DialogView {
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

    // The last run that gave a verdict: what Export writes.
    const VerifySession& LastRun() const { return m_model->LastRun(); }
    bool VerifySucceeded() const { return m_model->VerifySucceeded(); }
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

    // The hash box: the hint line says which kind of hash a text is.
    void ClassifyHashText(QString text);
    // A paste or a text drop into the hash box: the program's own output is
    // refused, a checksum line gives its hash. False when pasted as it is.
    bool FilterHashBoxPaste(const QMimeData& source);

    // File input.
    void OnBrowse();
    void OnOpenProductPage();
    // Puts the file named on the command line into the path box.
    bool LoadCommandLineFile();
    // Puts a path (the system's bytes) into the path box, whole; the box
    // stands for exactly that file until the user edits it.
    void SetPathFromProgram(const std::string& systemPath);

    // The reports of the last run. The writers return 1 when the file was
    // written, 0 after telling the user why not.
    int WriteHtmlReport(const QString& path);
    int WriteTextReport(const QString& path);

    // Shows the update check's notice in the update link.
    void OnUpdateNotice(const QString& notice);

protected:
    bool OnInitDialog();
    bool SetupControls();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The whole client area is painted with the shaded face, with fresh
    // noise on every paint; nothing while the banner is being resized.
    void paintEvent(QPaintEvent* event) override;
    // Keeps the banner as wide as the client area.
    void resizeEvent(QResizeEvent* event) override;
    // The banner as wide as the client area, as high as its proportions say.
    void FitBannerToWidth();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void BindControls();
    void ConnectHandlers();
    void StartUpdateCheck();
    template <typename T> T* Control(int controlId) const;

    // What the model asks of the window.
    std::string PathBoxText() const override;
    void SetPathBoxText(const std::string& text) override;
    std::string HashBoxText() const override;
    void SetHashBoxText(const std::string& text) override;
    void ReplaceHashText(const std::string& text) override;
    std::string SystemPathOf(const std::string& text) const override;
    void ShowHint(const Hint& hint) override;
    void ShowResult(const ResultTexts& texts) override;
    void SetProgress(int position) override;
    void EnableControls(bool inputs, bool exports) override;
    void ShowError(const UiText& text) override;
    bool AskYesNo(const UiText& text) override;
    void ShowInformation(const UiText& text) override;
    std::optional<std::size_t> ChooseOne(const UiText& question,
                                         const std::vector<std::string>& items) override;
    std::optional<SaveChoice> ChooseSaveFile(const std::string& initialName,
                                             const std::vector<UiText>& filters) override;
    void OpenReport(const ExportTarget& report) override;
    std::string ClipboardText() override;
    void OpenListWindow(const std::string& list) override;
    void SetFocusAside() override;
    void BringFocusBack() override;
    bool RunWorker(ReportingWork work, std::stop_source* stop) override;

    QIcon m_appIcon;
    QFont m_linkFont;
    QFont m_noticeFont;
    QFont m_verdictFont;
    COLORREF m_verdictColor = kBlack;
    QLabel* m_banner = nullptr;
    unsigned m_bannerWidth = 0;
    unsigned m_bannerHeight = 0;
    bool m_initialized = false; // the banner has its first size
    bool m_resizingBanner = false;
    CDibSurface m_background;
    COLORREF m_hintColor = kBlack;

    CxShadeButton* m_verifyButton = nullptr;
    CxShadeButton* m_exportButton = nullptr;
    CxShadeButton* m_exportTextButton = nullptr;
    CStaticHyperLink* m_helpLink = nullptr;
    CStaticHyperLink* m_aboutLink = nullptr;
    CStaticHyperLink* m_updateLink = nullptr;
    CEditBox* m_filePath = nullptr;
    CxShadeButton* m_browseButton = nullptr;
    QProgressBar* m_progress = nullptr;
    CEditBox* m_hashText = nullptr;
    CColourLabel* m_resultVerdict = nullptr;
    CValueBox* m_resultMethod = nullptr;
    CValueBox* m_resultFile = nullptr;
    CValueBox* m_resultGenerated = nullptr;
    CValueBox* m_resultOriginal = nullptr;
    QLabel* m_badge = nullptr;
    CColourLabel* m_hashHint = nullptr;
    CStaticHyperLink* m_toolsLink = nullptr;

    bool m_created = false;
    QHash<int, QWidget*> m_controls;

    // The window's rules; created with the controls.
    std::unique_ptr<DialogModel> m_model;
    // Where the keyboard focus was when a run started.
    QPointer<QWidget> m_focusBeforeRun;
    std::stop_source m_updateStop{std::nostopstate};
};

} // namespace tamsel
