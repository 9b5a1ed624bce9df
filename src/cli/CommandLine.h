// What the program does with its command line before any window, with no
// toolkit loaded: --version, --help, --verify, --check, --unregister and a
// wrong option run here to their end; a start without a display is refused.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Terminal.h"

namespace tamsel {

// The window the command line asks for: the main dialog with file in its
// path box, or (list) the list window for the checksum list file.
struct WindowRequest {
    std::optional<std::string> file;
    bool list = false;
    // The list window making a list of these files and folders.
    std::vector<std::string> make;
};

// Runs what the arguments after the program name ask for and returns the exit
// code; nothing when a window is wanted, which window then says.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, WindowRequest& window,
                                  const Terminal& terminal = {});

} // namespace tamsel
