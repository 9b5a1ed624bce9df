// File input of the main dialog: files dropped on it, the browse button, and
// clearing the result area when a new path arrives.
#include "app/MarrowbyDlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "app/Settings.h"
#include "controls/ColourLabel.h"
#include "controls/EditBox.h"
#include "hashing/InputFile.h"
#include "platform/Platform.h"

namespace tamsel {
namespace {

// The first dropped file, when it is a local one.
QString FirstDroppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().constFirst();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

} // namespace

void CMarrowbyDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstDroppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (!FirstDroppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dropEvent(QDropEvent* event) {
    const QString path = FirstDroppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Folders and paths that do not exist are ignored without a word.
    const PathKind kind = ClassifyPath(platform::ToSystemPath(path));
    if (kind == PathKind::Missing || kind == PathKind::Directory)
        return;
    m_filePath->SetWindowText(path);
    ResetResultArea();
}

void CMarrowbyDlg::OnBrowse() {
    const QString path = platform::ChooseOpenFile(this);
    if (path.isEmpty())
        return;
    m_filePath->SetWindowText(path);
    ResetResultArea();
}

void CMarrowbyDlg::ResetResultArea() {
    SetProgressPosition(0);
    for (QLabel* label : {static_cast<QLabel*>(m_resultVerdict), m_resultMethod, m_resultFile,
                          m_resultGenerated, m_resultOriginal})
        label->clear();
    RepaintBehind(m_resultVerdict, 100);
}

void CMarrowbyDlg::OnOpenProductPage() {
    platform::OpenAddress(QUrl(QString::fromUtf8(PRODUCT_PAGE_URL)));
}

} // namespace tamsel
