// The boxes, the hint line, the Verify run and the reports of the main
// window.
#include "core/dialog/DialogModel.h"

#include <algorithm>
#include <utility>

#include "core/checksum/CheckRun.h"
#include "core/dialog/SignerWords.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/hashing/InputFile.h"
#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"
#include "core/report/ReportFile.h"
#include "core/verify/VerifyRules.h"

namespace tamsel {
namespace {

constexpr const char* kProgramOutputRefused =
    TAMSEL_DIALOG_TEXT("That is the hash Tamsel generated, not the one published for the download");
constexpr const char* kSeveralLinesFit = TAMSEL_DIALOG_TEXT(
    "Several lines of the checksum list fit the download file above; none was taken");
constexpr const char* kLineForAnotherFile =
    TAMSEL_DIALOG_TEXT("This line is for %1, not for the download file above");
constexpr const char* kNoLineForTheFile =
    TAMSEL_DIALOG_TEXT("No line of the checksum list is for the download file above");

// The name a path ends in, as the user reads it.
std::string ShownFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of(kFolderEnds);
    return ToValidUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Checksum lists dropped on the hash box are read on the window's thread:
// nothing larger than a list would be.
constexpr std::uint64_t kLargestList = 4 << 20;

// Whether path may be a checksum list: a regular file no larger than a list
// would be. Asked first, so that a large download dropped on the hash box
// is never read on the window's thread.
bool MayBeList(const std::string& path) {
    const EntryStatus status = SystemFileSystem().Stat(path);
    return status.kind == EntryKind::Regular && status.size <= kLargestList;
}

std::optional<std::string> SmallFileText(const std::string& path) {
    std::string text;
    if (!MayBeList(path) || !ReadWholeList(path, nullptr, SystemFileSystem(), text).empty() ||
        text.size() > kLargestList)
        return std::nullopt;
    return text;
}

} // namespace

DialogModel::DialogModel(DialogView& view, std::string pathPlaceholder, std::string hashPlaceholder)
    : m_view(view), m_pathPlaceholder(std::move(pathPlaceholder)),
      m_hashPlaceholder(std::move(hashPlaceholder)) {}

DialogModel::~DialogModel() {
    OnClosing();
}

void DialogModel::OnClosing() {
    for (std::stop_source* work : {&m_runStop, &m_lookupStop}) {
        if (work->stop_possible())
            work->request_stop();
    }
}

void DialogModel::Start(const std::optional<std::string>& startupFile) {
    m_view.SetPathBoxText(m_pathPlaceholder);
    m_view.SetHashBoxText(m_hashPlaceholder);
    m_view.EnableControls(true, false);
    if (startupFile) {
        SetPathFromProgram(*startupFile);
        OnPathArrived();
    }
}

// The path box.

void DialogModel::SetPathFromProgram(const std::string& systemPath) {
    m_programPath = systemPath;
    m_programPathText = ToValidUtf8(systemPath);
    m_view.SetPathBoxText(m_programPathText);
}

std::string DialogModel::PathInBox() const {
    const std::string text = m_view.PathBoxText();
    if (!m_programPath.empty() && text == m_programPathText)
        return m_programPath;
    return m_view.SystemPathOf(text);
}

bool DialogModel::PathBoxNamesFile() const {
    const std::string box = TrimWhiteSpace(m_view.PathBoxText());
    return !box.empty() && box != m_pathPlaceholder;
}

void DialogModel::OnPathEdited() {
    m_pathTyped = true;
}

void DialogModel::OnPathBoxLeft() {
    if (std::exchange(m_pathTyped, false) && !m_runUnderWay &&
        ClassifyPath(PathInBox()) == PathKind::Readable)
        OnPathArrived();
}

void DialogModel::OnFileChosen(const std::string& systemPath) {
    SetPathFromProgram(systemPath);
    ResetResultArea();
    OnPathArrived();
}

void DialogModel::OnDrop(const std::string& path, bool onHashBox) {
    if (path.empty() || m_runUnderWay)
        return;
    // A public key, wherever it is dropped, is offered for the signatures.
    if (OfferKey(path))
        return;
    // A checksum list dropped on the hash box fills the box, not the path;
    // one that may be signed has its signature checked first. With no file
    // in the path box, a list of several files opens the list window.
    if (onHashBox) {
        const bool noFile = !PathBoxNamesFile();
        if (ClassifyPath(path) == PathKind::Readable && MayBeList(path) && MayBeSigned(path)) {
            if (noFile)
                m_view.OpenListWindow(path);
            else
                TakeSignedList(path);
            return;
        }
        if (const auto text = SmallFileText(path)) {
            if (noFile && HashFromPastedText(*text, "").kind == PastedHash::Kind::NoMatchingLine) {
                m_view.OpenListWindow(path);
                return;
            }
            if (TakeChecksumText(*text, path))
                return;
        }
        // Any other file, beside a download in the path box, is one to
        // compare the download with.
        if (!noFile && ClassifyPath(path) == PathKind::Readable) {
            TakeFileToCompare(path);
            return;
        }
    }
    // Folders and paths that do not exist are ignored without a word.
    const PathKind kind = ClassifyPath(path);
    if (kind == PathKind::Missing || kind == PathKind::Directory)
        return;
    OnFileChosen(path);
}

// The hash box and its hint line.

std::string DialogModel::HashBoxTrimmed() const {
    return TrimWhiteSpace(m_view.HashBoxText());
}

void DialogModel::ShowHint(UiText text, StatusRole role, HintClick click) {
    m_hint = Hint{std::move(text), role, click};
    m_view.ShowHint(m_hint);
}

void DialogModel::TakeFileToCompare(const std::string& path) {
    m_listSource.reset();
    m_compareWith = path;
    m_compareText = ToValidUtf8(path);
    m_view.SetHashBoxText(m_compareText);
    ShowHint(UiText::Dialog(TAMSEL_DIALOG_TEXT("Verify will compare the download file with %1: "
                                               "both are hashed with SHA256"),
                            {NameOf(path)}),
             StatusRole::Neutral);
}

bool DialogModel::Comparing() const {
    return !m_compareWith.empty() && m_view.HashBoxText() == m_compareText;
}

void DialogModel::OnHashTextEdited() {
    // Typed over, the second file's path is the user's text.
    if (!m_compareWith.empty() && !Comparing())
        m_compareWith.clear();
    const std::string text = HashBoxTrimmed();
    // Typed over, the list's hash is the user's text: it came from no list.
    if (m_listSource && text != m_listSource->hash)
        m_listSource.reset();
    if (text.empty())
        return; // the hint keeps its last message and colour
    ClassifyHashText(text);
}

void DialogModel::OnHashBoxFocused() {
    // Not while a run locks the controls, nor when the focus comes back
    // after one.
    if (m_runUnderWay || m_focusReturning)
        return;
    const auto text = HashBoxAutoFill(m_view.ClipboardText(), m_view.HashBoxText(),
                                      m_hashPlaceholder, m_lastAutoFill, m_producedHashes);
    if (!text)
        return;
    m_lastAutoFill = *text;
    m_view.SetHashBoxText(m_lastAutoFill);
    ClassifyHashText(m_lastAutoFill);
}

void DialogModel::ClassifyHashText(const std::string& trimmed) {
    ShowHint(UiText::Core(HintFor(trimmed)),
             ClassifyHash(trimmed) ? StatusRole::Good : StatusRole::Bad);
}

void DialogModel::RefuseProgramOutput() {
    ShowHint(UiText::Dialog(kProgramOutputRefused), StatusRole::Bad);
}

bool DialogModel::TakeChecksumText(const std::string& text, const std::string& listFile) {
    const bool fromFile = !listFile.empty();
    // A hash this window generated, dragged or pasted back from the result
    // area, is no published hash.
    if (IsProducedHash(TrimUnicodeBlanks(text), m_producedHashes)) {
        RefuseProgramOutput();
        return true;
    }
    // A clearsigned list pasted: only what its signature covers is read.
    if (!fromFile && CarriesSignature(text)) {
        TakeSignedList({}, text);
        return true;
    }
    const std::string path = PathBoxNamesFile() ? PathInBox() : std::string();
    const std::size_t slash = listFile.rfind('/');
    const std::string listFolder = slash == std::string::npos
                                       ? std::string()
                                       : listFile.substr(0, std::max<std::size_t>(slash, 1));
    PastedHash pasted = HashFromPastedText(text, path, listFolder, listFile);
    // A file that holds nothing but a hash gives that hash.
    if (fromFile && pasted.kind == PastedHash::Kind::Unchanged) {
        const std::string trimmed(TrimUnicodeBlanks(text));
        if (ClassifyHash(trimmed)) {
            pasted.kind = PastedHash::Kind::Hash;
            pasted.hash = trimmed;
        }
    }
    return TakePastedHash(pasted);
}

bool DialogModel::TakePastedHash(const PastedHash& pasted) {
    switch (pasted.kind) {
    case PastedHash::Kind::Unchanged:
        return false;
    case PastedHash::Kind::Hash:
        if (IsProducedHash(pasted.hash, m_producedHashes)) {
            RefuseProgramOutput();
            return true;
        }
        // An edit of the user's: it can be undone, and the hint follows it.
        m_view.ReplaceHashText(pasted.hash);
        return true;
    case PastedHash::Kind::NoMatchingLine:
        ShowHint(UiText::Dialog(kNoLineForTheFile), StatusRole::Bad);
        return true;
    case PastedHash::Kind::Ambiguous:
        ShowHint(UiText::Dialog(kSeveralLinesFit), StatusRole::Bad);
        return true;
    case PastedHash::Kind::OtherFile:
        ShowHint(UiText::Dialog(kLineForAnotherFile, {ToValidUtf8(pasted.fileName)}),
                 StatusRole::Bad);
        return true;
    case PastedHash::Kind::Disagrees:
    case PastedHash::Kind::OtherAlgorithm:
        ShowHint(UiText::Literal(pasted.message), StatusRole::Bad);
        return true;
    }
    return false;
}

void DialogModel::OnHintClicked() {
    switch (m_hint.click) {
    case HintClick::ListWindow:
        m_view.OpenListWindow(PathInBox());
        return;
    case HintClick::Details:
        ShowListDetails();
        return;
    case HintClick::Signer:
        if (m_signer)
            m_view.ShowInformation(
                UiText("Authenticode: " + ToValidUtf8(AuthenticodeWords(*m_signer))));
        return;
    case HintClick::None:
        return;
    }
}

// The Verify command and its run.

void DialogModel::OnVerify() {
    const std::optional<VerifySession> session = PrepareRun();
    if (!session)
        return;
    m_view.SetFocusAside();
    RunStarted(*session);
    const bool started = m_view.RunWorker(
        [this, session = *session](std::stop_token stop, const DialogView::ProgressReport& report) {
            VerifySession hashed = session;
            // The bar moves only when its position changes.
            DigestProgress progress(report);
            HashSession(hashed, progress, stop);
            return DialogView::Continuation(
                [this, hashed = std::move(hashed)] { RunEnded(hashed); });
        },
        &m_runStop);
    if (!started)
        RunEnded(std::nullopt);
}

std::optional<VerifySession> DialogModel::PrepareRun() {
    if (m_runUnderWay)
        return std::nullopt;
    const std::string path = PathInBox();
    VerifySession session = Comparing() ? BeginComparison(path, m_compareWith)
                                        : BeginSession(path, m_view.HashBoxText());
    // A hash a checksum list gave: the reports say which list and what its
    // signature said.
    if (m_listSource && !m_listSource->hash.empty() && session.originalHash == m_listSource->hash) {
        session.checksumList = m_listSource->list.empty() ? std::string("pasted into the hash box")
                                                          : m_listSource->list;
        session.listSignature = DescribeSignature(m_listSource->signature);
    }
    if (session.outcome == Outcome::Refused) {
        m_view.ShowError(UiText::Core(MessageFor(session.problem)));
        return std::nullopt;
    }
    // A pasted path with blanks around it names the file without them; the
    // box shows the file that is verified.
    if (session.path != path)
        SetPathFromProgram(session.path);
    // Used by a run, the box's text is the user's, as if typed: the
    // clipboard no longer replaces it.
    m_lastAutoFill.clear();
    return session;
}

void DialogModel::RunStarted(const VerifySession& session) {
    // Locked before the worker exists, so that no second command slips in.
    m_runUnderWay = true;
    m_view.EnableControls(false, false);
    ShowSession(session);
    m_view.SetProgress(20);
}

void DialogModel::RunEnded(const std::optional<VerifySession>& session) {
    if (!session) {
        ResetResultArea();
    } else if (session->Completed()) {
        m_lastRun = *session;
        if (session->outcome == Outcome::Mismatch)
            m_producedHashes.push_back(session->generatedHash);
        ShowSession(*session);
        m_view.SetProgress(100);
    }
    m_runUnderWay = false;
    // Export writes the last run that gave a verdict; before the first one
    // there is nothing to write.
    m_view.EnableControls(true, m_lastRun.Completed());
    m_focusReturning = true;
    m_view.BringFocusBack();
    m_focusReturning = false;
}

void DialogModel::ShowSession(const VerifySession& session) {
    m_view.ShowResult(ResultTextsFor(session));
}

void DialogModel::ResetResultArea() {
    m_view.SetProgress(0);
    m_view.ShowResult(ResultTexts{});
}

// The reports.

bool DialogModel::WriteReport(const std::string& path, ReportKind kind) {
    // The report tells of the run that was verified, whatever the boxes
    // hold now.
    const ReportWrite result = WriteReportWithBanner(path, kind, ReportValuesFor(m_lastRun));
    if (result == ReportWrite::Written)
        return true;
    m_view.ShowError(UiText::Core(ReportFailureMessage(kind, result)));
    return false;
}

void DialogModel::ChooseAndExport(std::string initialName, const std::vector<UiText>& filters,
                                  bool byType) {
    if (!m_lastRun.Completed() || m_runUnderWay)
        return;
    for (;;) {
        const std::optional<SaveChoice> choice = m_view.ChooseSaveFile(initialName, filters);
        if (!choice)
            return;
        const std::optional<ExportTarget> target =
            byType ? ExportTargetFor(choice->path, choice->typeIndex)
                   : std::optional<ExportTarget>(ExportTarget{choice->path, ReportKind::Text});
        if (!target)
            return;
        // The question is about the name that is really written, which the
        // chosen type may have given another extension; No chooses again.
        const std::string name = ShownFileName(target->path);
        if (SameFile(target->path, m_lastRun.path)) {
            // Replaced by its own report, the download would be lost.
            m_view.ShowError(UiText::Dialog(
                TAMSEL_DIALOG_TEXT("%1 is the file that was verified; the report cannot replace "
                                   "it.\nChoose another name for the report."),
                {name}));
        } else if (!PathExists(target->path) ||
                   m_view.AskYesNo(UiText::Dialog(
                       TAMSEL_DIALOG_TEXT("%1 already exists.\nDo you want to replace it?"),
                       {name}))) {
            if (WriteReport(target->path, target->kind))
                m_view.OpenReport(*target);
            return;
        }
        initialName = name;
    }
}

void DialogModel::OnExport() {
    ChooseAndExport("Tamsel_Result",
                    {UiText::Dialog(TAMSEL_DIALOG_TEXT("HTML File (*.html)")),
                     UiText::Dialog(TAMSEL_DIALOG_TEXT("Text File (*.txt)"))},
                    true);
}

void DialogModel::OnExportText() {
    // Always the text report, under the name exactly as chosen.
    ChooseAndExport("Tamsel_Result.txt",
                    {UiText::Dialog(TAMSEL_DIALOG_TEXT("Text Files (*.txt)")),
                     UiText::Dialog(TAMSEL_DIALOG_TEXT("All Files (*.*)"))},
                    false);
}

} // namespace tamsel
