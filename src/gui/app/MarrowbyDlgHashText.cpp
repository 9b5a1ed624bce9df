// The hash text box of the main dialog: its edits, its focus and what is
// pasted or dropped into it go to the window's rules.
#include <QMimeData>

#include "gui/app/MarrowbyDlg.h"
#include "gui/platform/Platform.h"

namespace tamsel {

void CMarrowbyDlg::ClassifyHashText(QString text) {
    m_model->ClassifyHashText(text.toStdString());
}

bool CMarrowbyDlg::FilterHashBoxPaste(const QMimeData& source) {
    if (platform::IsProgramOutput(source)) {
        m_model->RefuseProgramOutput();
        return true;
    }
    return m_model->TakeChecksumText(source.text().toStdString());
}

} // namespace tamsel
