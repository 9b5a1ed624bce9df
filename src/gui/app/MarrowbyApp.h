// The application object: runs the main dialog modally; the program lives as
// long as that dialog.
#pragma once

namespace tamsel {

class CMarrowbyApp {
public:
    // Runs the dialog and returns false when it has ended, so that the process
    // ends with it.
    bool InitInstance();
};

} // namespace tamsel
