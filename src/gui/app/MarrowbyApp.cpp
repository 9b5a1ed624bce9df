/*
 * Blocks until the main dialog, which lives on the stack, closes.
 */
#include "gui/app/MarrowbyApp.h"

#include "gui/app/MarrowbyDlg.h"

namespace tamsel {

bool CMarrowbyApp::InitInstance() {
    CMarrowbyDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace tamsel
