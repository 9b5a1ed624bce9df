// What the program does with its arguments before and around the dialog.
#pragma once

#include <optional>

#include "core/app/CommandLineParse.h"

class QApplication;

namespace tamsel {

// Options that end the program before any window: --version, --help,
// --verify, a wrong option, and starting without a display. Returns the exit
// code when the program is done.
std::optional<int> HandleEarlyOptions(int argc, char* argv[]);
// What the command line asked for; the dialog takes its file from here.
const CommandLineRequest& StartupRequest();
void SetStartupRequest(CommandLineRequest request);

// Names the application for the desktop.
void PrepareApplication(QApplication& application);
// After the dialog has closed: stops the workers that are still running and
// returns the exit code.
int FinishApplication();

} // namespace tamsel
