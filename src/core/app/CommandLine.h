// What the program does with its command line before any window, with no
// toolkit loaded: --version, --help, --verify, --check, --unregister and a
// wrong option run here to their end; a start without a display is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/CommandLineParse.h"
#include "core/app/DesktopFiles.h"

namespace tamsel {

// Runs what the arguments after the program name ask for and returns the exit
// code; nothing when a window is wanted, and then request holds what it is
// to show.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments,
                                  CommandLineRequest& request);

// Removes every file-manager entry (or the Explorer command) that Tamsel
// wrote for this user, exactly as it wrote them; what was removed, and what
// was kept because the user changed it.
DesktopRemoval UnregisterDesktopEntries();

} // namespace tamsel
