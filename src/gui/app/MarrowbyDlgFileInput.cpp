// File input of the main dialog: files dropped on it, the browse button, the
// file named on the command line, and clearing the result area when a new
// path arrives.
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <optional>

#include "core/checksum/CheckRun.h"
#include "core/checksum/ChecksumLine.h"
#include "core/hashing/InputFile.h"
#include "core/io/FileSystem.h"
#include "core/product/Settings.h"
#include "core/signature/ListSignature.h"
#include "core/verify/VerifyRules.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/ValueText.h"
#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

// The first dropped file, when it is a local one, as the system's bytes. The
// address carries the name percent-encoded byte for byte, so a name that is
// not valid UTF-8 arrives whole; decoding it to text first would lose it.
std::string FirstDroppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().constFirst();
    if (!first.isLocalFile())
        return {};
#if defined(Q_OS_WIN)
    return platform::ToSystemPath(first.toLocalFile());
#else
    return QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
}

// The text of a small regular file, for a checksum list dropped on the hash
// box; nothing for anything larger than a list would be, or unreadable.
// The path is UTF-8 on Windows, and goes to the system through the core's
// file calls, which widen it (a folder such as José's is read as any other).
constexpr std::uint64_t kLargestList = 4 << 20;

// Whether path may be a checksum list: a regular file no larger than a list
// would be. Asked first, so that a large download dropped on the hash box is
// never read on the window's thread.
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

void CMarrowbyDlg::dragEnterEvent(QDragEnterEvent* event) {
    // While a run locks the inputs, a dropped file would stand beside the
    // result of another.
    if (!m_runUnderWay && !FirstDroppedPath(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_runUnderWay && !FirstDroppedPath(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dropEvent(QDropEvent* event) {
    const std::string path = FirstDroppedPath(event->mimeData());
    if (path.empty() || m_runUnderWay)
        return;
    event->acceptProposedAction();
    // A public key, wherever it is dropped, is offered for the signatures.
    if (OfferKey(path))
        return;
    // A checksum list dropped on the hash box fills the box, not the path;
    // one that may be signed has its signature checked first.
    // With no file in the path box, a list of several files opens the list
    // window for them.
    const QPoint inHashBox = m_hashText->mapFrom(this, event->position().toPoint());
    if (m_hashText->rect().contains(inHashBox)) {
        const QString box = m_filePath->Text().trimmed();
        const bool noFile = box.isEmpty() || box == tr(kPathPlaceholder);
        if (ClassifyPath(path) == PathKind::Readable && MayBeList(path) && MayBeSigned(path)) {
            noFile ? OpenListWindow(path) : TakeSignedList(path);
            return;
        }
        if (const auto text = SmallFileText(path)) {
            if (noFile && HashFromPastedText(*text, "").kind == PastedHash::Kind::NoMatchingLine) {
                OpenListWindow(path);
                return;
            }
            if (TakeChecksumText(*text, path))
                return;
        }
    }
    // Folders and paths that do not exist are ignored without a word.
    const PathKind kind = ClassifyPath(path);
    if (kind == PathKind::Missing || kind == PathKind::Directory)
        return;
    SetPathFromProgram(path);
    ResetResultArea();
    OnPathArrived();
}

void CMarrowbyDlg::OnBrowse() {
    const QString path = platform::ChooseOpenFile(this);
    if (path.isEmpty())
        return;
    SetPathFromProgram(platform::ToSystemPath(path));
    ResetResultArea();
    OnPathArrived();
}

void CMarrowbyDlg::SetPathFromProgram(const std::string& systemPath) {
    m_programPath = systemPath;
    m_programPathText = QString::fromStdString(ToValidUtf8(systemPath));
    m_filePath->SetText(m_programPathText);
}

std::string CMarrowbyDlg::PathInBox() const {
    const QString text = m_filePath->Text();
    if (!m_programPath.empty() && text == m_programPathText)
        return m_programPath;
    return platform::ToSystemPath(text);
}

void CMarrowbyDlg::ResetResultArea() {
    SetProgressPosition(0);
    for (QLabel* label : {static_cast<QLabel*>(m_resultVerdict), m_resultMethod, m_resultFile,
                          m_resultGenerated, m_resultOriginal})
        SetValueText(label, QString());
    RepaintBehind(m_resultVerdict, 100);
}

void CMarrowbyDlg::OnOpenProductPage() {
    platform::OpenAddress(QUrl(QString::fromUtf8(PRODUCT_PAGE_URL)));
}

} // namespace tamsel
