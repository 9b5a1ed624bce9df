// What the program does with its arguments before and around the dialog.
#pragma once

#include <optional>

class QApplication;

namespace tamsel {

// Options that end the program before any window: --version, --help, and
// starting without a display. Returns the exit code when the program is done.
std::optional<int> HandleEarlyOptions(int argc, char* argv[]);
// Names the application for the desktop.
void PrepareApplication(QApplication& application);
// After the dialog has closed: stops the workers that are still running and
// returns the exit code.
int FinishApplication();

} // namespace tamsel
