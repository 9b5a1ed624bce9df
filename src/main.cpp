// Tamsel: tells whether a downloaded file is the file its publisher meant.
// The command line runs without the toolkit; the window is loaded only when
// one is wanted.
#include <clocale>
#include <string>
#include <vector>

#include "WindowLoader.h"
#include "cli/CommandLine.h"
#include "cli/Options.h"
#if defined(_WIN32)
#include "core/desktop/WindowsShell.h"
#endif

int main(int argc, char* argv[]) {
    // Which bytes of a file name are printable characters is the user's
    // locale's to say, as for the coreutils whose messages --check matches.
    std::setlocale(LC_CTYPE, "");
#if defined(_WIN32)
#if defined(TAMSEL_CONSOLE_PROGRAM)
    tamsel::UseUtf8Console();
    tamsel::SetCommandName("tamsel-cli");
#endif
    // The window program has no console of its own and takes none: what it
    // prints goes only where its caller sent its output.
    // argv comes in the ANSI code page, which cannot hold every file name:
    // the wide command line is read instead.
    const std::vector<std::string> arguments = tamsel::ProgramArguments();
#else
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    tamsel::WindowRequest window;
    if (const auto code = tamsel::RunCommandLine(arguments, window))
        return *code;
    return tamsel::StartWindow(argc, argv, window);
}
