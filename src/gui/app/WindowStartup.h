// The window's start-up: the file the command line named for it, and the
// application around the dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QApplication;

namespace tamsel {

// The file the command line named (the system's bytes); the dialog takes it
// into its path box.
const std::optional<std::string>& StartupFile();
void SetStartupFile(std::optional<std::string> file);

// Runs the main dialog, with file in its path box, until it closes; with
// list, the list window for the checksum list file instead; with make, the
// list window making a list of those paths. The exit code.
int RunWindow(int argc, char* argv[], std::optional<std::string> file, bool list = false,
              std::vector<std::string> make = {});

// Names the application for the desktop.
void PrepareApplication(QApplication& application);
// After the dialog has closed: stops the workers that are still running and
// returns the exit code.
int FinishApplication();

} // namespace tamsel
