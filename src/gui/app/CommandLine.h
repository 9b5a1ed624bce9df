// The window's side of the program: what the command line asked it to show,
// and the application around the dialog.
#pragma once

#include "core/app/CommandLineParse.h"

class QApplication;

namespace tamsel {

// What the command line asked for; the dialog takes its file from here.
const CommandLineRequest& StartupRequest();
void SetStartupRequest(CommandLineRequest request);

// Runs the main dialog for request until it closes; the exit code.
int RunWindow(int argc, char* argv[], const CommandLineRequest& request);

// Names the application for the desktop.
void PrepareApplication(QApplication& application);
// After the dialog has closed: stops the workers that are still running and
// returns the exit code.
int FinishApplication();

} // namespace tamsel
