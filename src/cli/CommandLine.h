// What the program does with its command line before any window, with no
// toolkit loaded: --version, --help, --verify, --check, --unregister and a
// wrong option run here to their end; a start without a display is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamsel {

// Runs what the arguments after the program name ask for and returns the exit
// code; nothing when a window is wanted, and then fileForWindow holds the
// file it is to show, if one was named.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments,
                                  std::optional<std::string>& fileForWindow);

} // namespace tamsel
