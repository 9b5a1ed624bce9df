// The hash text box of the main dialog: while the user edits it, the hint
// line below says which kind of hash the text is; when it gets the focus, an
// MD5 or SHA256 hash on the clipboard is put into it, unless it holds text of
// the user's own. A checksum line pasted or dropped into it leaves just its
// hash; of a list, the line for the file in the path box.
#include "gui/app/MarrowbyDlg.h"
#include "gui/app/Translation.h"

#include <QMimeData>
#include <algorithm>

#include "core/checksum/ChecksumLine.h"
#include "core/hashing/HashText.h"
#include "core/signature/ListSignature.h"
#include "core/verify/VerifyRules.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

QString Trimmed(const QString& text) {
    return QString::fromStdString(TrimWhiteSpace(text.toStdString()));
}

constexpr const char* kProgramOutputRefused =
    QT_TRANSLATE_NOOP("tamsel::CMarrowbyDlg",
                      "That is the hash Tamsel generated, not the one published for the download");

constexpr const char* kSeveralLinesFit = QT_TRANSLATE_NOOP(
    "tamsel::CMarrowbyDlg",
    "Several lines of the checksum list fit the download file above; none was taken");
constexpr const char* kLineForAnotherFile = QT_TRANSLATE_NOOP(
    "tamsel::CMarrowbyDlg", "This line is for %1, not for the download file above");

constexpr const char* kNoLineForTheFile = QT_TRANSLATE_NOOP(
    "tamsel::CMarrowbyDlg", "No line of the checksum list is for the download file above");

} // namespace

void CMarrowbyDlg::OnHashTextChange() {
    const QString text = Trimmed(m_hashText->Text());
    // Typed over, the list's hash is the user's text: it came from no list.
    if (m_listSource && text.toStdString() != m_listSource->hash)
        m_listSource.reset();
    if (text.isEmpty())
        return; // the hint keeps its last message and colour
    ClassifyHashText(text);
}

void CMarrowbyDlg::OnHashTextSetFocus() {
    // Only the user's own focus moves fill the box: not the focus passing
    // through while a run locks the controls, nor its return afterwards.
    if (m_runUnderWay || m_restoringFocus)
        return;
    const auto text = HashBoxAutoFill(
        platform::ClipboardText().toStdString(), m_hashText->Text().toStdString(),
        tr(kHashPlaceholder).toStdString(), m_lastAutoFill.toStdString(), m_producedHashes);
    if (!text)
        return;
    m_lastAutoFill = QString::fromStdString(*text);
    m_hashText->SetText(m_lastAutoFill);
    ClassifyHashText(m_lastAutoFill);
}

void CMarrowbyDlg::ClassifyHashText(QString text) {
    const std::string trimmed = text.toStdString();
    // The colour first, so that the repaint the new text causes uses it.
    m_hintColor = ClassifyHash(trimmed) ? kStatusGreen : kStatusRed;
    ShowHashHint(CoreText(HintFor(trimmed)));
}

bool CMarrowbyDlg::FilterHashBoxPaste(const QMimeData& source) {
    if (platform::IsProgramOutput(source)) {
        RefuseProgramOutput();
        return true;
    }
    return TakeChecksumText(source.text().toStdString());
}

void CMarrowbyDlg::RefuseProgramOutput() {
    m_hintColor = kStatusRed;
    ShowHashHint(tr(kProgramOutputRefused));
}

bool CMarrowbyDlg::TakeChecksumText(const std::string& text, const std::string& listFile) {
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
    // The path box names no file while it shows its placeholder.
    const QString box = Trimmed(m_filePath->Text());
    const std::string path =
        box.isEmpty() || box == tr(kPathPlaceholder) ? std::string() : PathInBox();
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

bool CMarrowbyDlg::TakePastedHash(const PastedHash& pasted) {
    switch (pasted.kind) {
    case PastedHash::Kind::Unchanged:
        return false;
    case PastedHash::Kind::Hash:
        if (IsProducedHash(pasted.hash, m_producedHashes)) {
            RefuseProgramOutput();
            return true;
        }
        // An edit of the user's: it can be undone, and the hint follows it.
        m_hashText->ReplaceTextAsUser(QString::fromStdString(pasted.hash));
        return true;
    case PastedHash::Kind::NoMatchingLine:
        m_hintColor = kStatusRed;
        ShowHashHint(tr(kNoLineForTheFile));
        return true;
    case PastedHash::Kind::Ambiguous:
        m_hintColor = kStatusRed;
        ShowHashHint(tr(kSeveralLinesFit));
        return true;
    case PastedHash::Kind::OtherFile:
        m_hintColor = kStatusRed;
        ShowHashHint(
            tr(kLineForAnotherFile).arg(QString::fromStdString(ToValidUtf8(pasted.fileName))));
        return true;
    case PastedHash::Kind::Disagrees:
    case PastedHash::Kind::OtherAlgorithm:
        m_hintColor = kStatusRed;
        ShowHashHint(QString::fromStdString(pasted.message));
        return true;
    }
    return false;
}

void CMarrowbyDlg::ShowHashHint(const QString& text) {
    if (m_hintShowsList || m_hintOpensList) {
        m_hintShowsList = false;
        m_hintOpensList = false;
        m_hashHint->setToolTip(QString());
        m_hashHint->unsetCursor();
    }
    if (m_hashHint->text().compare(text, Qt::CaseInsensitive) == 0)
        return;
    m_hashHint->setText(text);
    RepaintBehind(m_hashHint, 50);
}

} // namespace tamsel
