// Tamsel's one window: the path of the downloaded file, the published hash, the
// Verify command, the result area, the export button and the links. Lives on
// the user-interface thread; workers reach it only through queued signals.
//
// The dialog's handlers live beside this file, one file for each group:
//   MarrowbyDlg.cpp            creation, initialisation, links, system menu
//   MarrowbyDlgHashText.cpp    the hash box: hint line, clipboard auto-fill and
//                              checksum lines
//   MarrowbyDlgVerify.cpp      the Verify command and the result area
//   MarrowbyDlgFileInput.cpp   the path box: drops, Browse, command line
//   MarrowbyDlgExport.cpp      the reports and the Export commands
//   MarrowbyDlgSignedList.cpp  checksum lists found beside the download, and
//                              their signatures
//   MarrowbyDlgTrust.cpp       the keys and Sigstore identities the user adds
// What a run verified and found is held by one VerifySession (src/core);
// the result area and both reports show it and nothing else.
#pragma once

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/checksum/ListDiscovery.h"
#include "core/paint/ColorRef.h"
#include "core/paint/DibSurface.h"
#include "core/report/ExportPath.h"
#include "core/signature/OpenPgpSignature.h"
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

// The texts the two boxes start with: ordinary text, not hints that vanish.
inline constexpr const char* kPathPlaceholder =
    QT_TRANSLATE_NOOP("tamsel::CMarrowbyDlg", "<Drag & Drop your downloaded file here>");
inline constexpr const char* kHashPlaceholder = QT_TRANSLATE_NOOP(
    "tamsel::CMarrowbyDlg", "<Enter MD5 or SHA1 or SHA256 hash for the above download file>");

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

    // The last run that gave a verdict: what Export writes.
    const VerifySession& LastRun() const { return m_lastRun; }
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
    // A checksum line or list pasted, dropped as text or as a file (listFile,
    // whose lines name files relative to its folder): the box takes the hash
    // of the line for the file in the path box. False when the text is no
    // checksum line, and so is pasted as it stands.
    bool TakeChecksumText(const std::string& text, const std::string& listFile = {});
    // A paste or a text drop into the hash box: the program's own output is
    // refused, a checksum line gives its hash. False when pasted as it is.
    bool FilterHashBoxPaste(const QMimeData& source);
    // Says on the hint line that a text came from the program itself.
    void RefuseProgramOutput();

    // The Verify command and its run.
    void OnVerify();
    void OnVerifyFinished(const tamsel::VerifySession& session);

    // File input.
    void OnBrowse();
    void ResetResultArea();
    void OnOpenProductPage();
    // Puts the file named on the command line into the path box.
    bool LoadCommandLineFile();
    // Puts a path (the system's bytes) into the path box, whole; the box
    // stands for exactly that file until the user edits it.
    void SetPathFromProgram(const std::string& systemPath);
    // The file the path box names, as the system's bytes.
    std::string PathInBox() const;

    // The reports of the last run and the Export commands. The writers return
    // 1 when the file was written, 0 after telling the user why not.
    int WriteHtmlReport(const QString& path);
    int WriteTextReport(const QString& path);
    void OnExport();
    void OnExportText();

    // Signed checksum lists. When the path box names a file and the hash
    // box is free, the lists beside the file are searched (on a worker) and
    // the box takes the hash of the one that names it, its signature checked.
    void LookForPublishedHash();
    void OnPublishedHashFound(const std::string& file, const tamsel::DiscoveredHash& found);
    // A list dropped on the hash box that may be signed, or pasted text that
    // carries its signature: the signature is checked on a worker, then the
    // line for the file is taken (or none).
    void TakeSignedList(const std::string& list, std::optional<std::string> pasted = {});
    // A dropped file that is a public key: says whose it is and asks before
    // adding it. False when the file is no key.
    bool OfferKey(const std::string& path);
    // Shows where the hash came from and the signature's full account.
    void ShowListDetails();
    // The list window for a checksum list, beside this dialog.
    void OpenListWindow(const std::string& list);
    // After a path arrives: a checksum list in the path box is offered to
    // the list window on the hint line; any other file has the lists beside
    // it searched for its hash.
    void OnPathArrived();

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
#if defined(Q_OS_WIN)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void CreateControls();
    void BindControls();
    void ConnectHandlers();
    void ShowSession(const VerifySession& session);
    // What the box takes of a pasted or listed line: true when it was a
    // line (taken, or refused with the hint saying why).
    bool TakePastedHash(const PastedHash& pasted);
    // The hint line for a hash taken from a list, or refused because of its
    // signature; a click on it then shows the details.
    void ShowListOutcome(const std::string& list, const ListSignature& signature);
    // The hash box holds nothing of the user's: empty, the placeholder, or
    // the hash a list beside the download gave.
    bool HashBoxIsFree() const;
    void AddOpenPgpKey(const std::string& path, const std::vector<OpenPgpKey>& keys);
    void AddSigningKey(const std::string& keyText);
    void AddSshKey(const std::string& keyText);
    // Asks question, and keeps the minisign, signify or SSH key on yes,
    // saying so under name.
    // Asks whether a Sigstore identity that signed counts from now on,
    // showing it and its issuer whole, below where (the list and signature).
    void AskToTrustIdentity(const QString& where, const ListSignature& signature);
    void AskToKeepSigningKey(const QString& question, const std::string& keyText,
                             const QString& name);
    void UnlockAfterRun();
    void StartUpdateCheck();
    int WriteReport(const QString& path, ReportKind kind);
    // Asks before an existing file is replaced; false keeps it.
    bool MayReplace(const QString& path);
    // Shows the save dialog until the user names a report that is new or
    // may be replaced; nothing when cancelled.
    using TargetRule = std::function<std::optional<ExportTarget>(const platform::SaveChoice&)>;
    std::optional<ExportTarget> ChooseExportTarget(QString initialName, const QStringList& filters,
                                                   const TargetRule& targetFor);
    // Writes the report and opens it for the user.
    void ExportTo(const ExportTarget& target);
    template <typename T> T* Control(int controlId) const;

    QIcon m_appIcon;
    QFont m_linkFont;
    QFont m_noticeFont;
    QFont m_verdictFont;
    bool m_verifySucceeded = false;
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
    QLabel* m_resultMethod = nullptr;
    QLabel* m_resultFile = nullptr;
    QLabel* m_resultGenerated = nullptr;
    QLabel* m_resultOriginal = nullptr;
    QLabel* m_badge = nullptr;
    CColourLabel* m_hashHint = nullptr;
    CStaticHyperLink* m_toolsLink = nullptr;

    bool m_created = false;
    QHash<int, QWidget*> m_controls;

    // The last run that gave a verdict, and the state of a run under way:
    // how to stop its worker when the dialog goes away, and where the
    // keyboard focus was when it started.
    VerifySession m_lastRun;
    bool m_runUnderWay = false;
    QPointer<QWidget> m_focusBeforeRun;
    bool m_restoringFocus = false;
    std::stop_source m_runStop{std::nostopstate};
    std::stop_source m_updateStop{std::nostopstate};

    // A path the program put into the path box, as the system's bytes, and
    // the text that shows it: a name that is not valid UTF-8 shows with
    // replacement characters, but it is this file that is verified.
    std::string m_programPath;
    QString m_programPathText;
    // The text the last clipboard auto-fill put into the hash box, until a
    // run uses it: from then on it is the user's, as if typed.
    QString m_lastAutoFill;
    // The hashes this window generated that differed from the text they were
    // checked against: none of them is ever taken back into the hash box.
    std::vector<std::string> m_producedHashes;

    // The checksum list the hash box's text came from, and what its
    // signature said: shown by the hint line, written into the reports while
    // the box holds that hash.
    struct ListSource {
        std::string list;
        ListSignature signature;
        std::string hash;        // empty when the list's hash was refused
        bool besideFile = false; // found beside the download, not given by the user
    };
    std::optional<ListSource> m_listSource;
    bool m_hintShowsList = false; // the hint line speaks of m_listSource
    bool m_hintOpensList = false; // a click on the hint line opens the list window
    bool m_pathTyped = false;     // the user typed in the path box since it was last looked at
    // Lookups and signature checks under way; a newer one replaces an older.
    std::stop_source m_lookupStop{std::nostopstate};
    unsigned m_lookupSerial = 0;
};

} // namespace tamsel
