// The report writers of the main dialog; the Export commands are the
// window's rules, which ask the view for the save dialog.
#include "gui/app/MarrowbyDlg.h"
#include "gui/platform/Platform.h"

namespace tamsel {

int CMarrowbyDlg::WriteHtmlReport(const QString& path) {
    return m_model->WriteReport(platform::ToSystemPath(path), ReportKind::Html) ? 1 : 0;
}

int CMarrowbyDlg::WriteTextReport(const QString& path) {
    return m_model->WriteReport(platform::ToSystemPath(path), ReportKind::Text) ? 1 : 0;
}

} // namespace tamsel
