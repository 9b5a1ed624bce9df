// File input of the main dialog: files dropped on it and the browse button;
// the window's rules decide what each file does.
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "core/product/Settings.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/EditBox.h"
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
    return QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

} // namespace

void CMarrowbyDlg::dragEnterEvent(QDragEnterEvent* event) {
    // While a run locks the inputs, a dropped file would stand beside the
    // result of another.
    if (m_model->AcceptsDrops() && !FirstDroppedPath(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (m_model->AcceptsDrops() && !FirstDroppedPath(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMarrowbyDlg::dropEvent(QDropEvent* event) {
    const std::string path = FirstDroppedPath(event->mimeData());
    if (path.empty() || !m_model->AcceptsDrops())
        return;
    event->acceptProposedAction();
    const QPoint inHashBox = m_hashText->mapFrom(this, event->position().toPoint());
    m_model->OnDrop(path, m_hashText->rect().contains(inHashBox));
}

void CMarrowbyDlg::OnBrowse() {
    const QString path = platform::ChooseOpenFile(this);
    if (!path.isEmpty())
        m_model->OnFileChosen(platform::ToSystemPath(path));
}

void CMarrowbyDlg::SetPathFromProgram(const std::string& systemPath) {
    m_model->SetPathFromProgram(systemPath);
}

void CMarrowbyDlg::OnOpenProductPage() {
    platform::OpenAddress(QUrl(QString::fromUtf8(PRODUCT_PAGE_URL)));
}

} // namespace tamsel
