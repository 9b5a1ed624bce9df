// Starts the window. On Linux the window and its toolkit live in a library of
// their own (tamsel_window.so), loaded here only when a window is wanted, so
// that the command line starts without loading Qt; elsewhere they are linked
// into the program.
#pragma once

#include <optional>
#include <string>

#include "cli/CommandLine.h"

namespace tamsel {

// Runs the window asked for (the main dialog, with the file's path, the
// system's bytes, in its path box; or the list window) until it closes; the
// exit code, or 1 with a message when the window's library cannot be loaded.
int StartWindow(int argc, char* argv[], const WindowRequest& window);

} // namespace tamsel

// The window library's one entry, looked up by this name; file is null when
// none was named; list is 1 for the list window of the list file, 2 for the
// list window making a list of the pathCount paths.
extern "C" int TamselRunWindow(int argc, char* argv[], const char* file, int list,
                               const char* const* paths, int pathCount);
