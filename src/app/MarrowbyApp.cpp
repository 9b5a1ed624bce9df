/*
 * Runs the main dialog until it closes, then returns false.
 */
#include "app/MarrowbyApp.h"

#include "app/MarrowbyDlg.h"

namespace tamsel {

bool CMarrowbyApp::InitInstance() {
    CMarrowbyDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace tamsel
