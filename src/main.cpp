// Tamsel: tells whether a downloaded file is the file its publisher meant.
// The command line runs without the toolkit; the window is loaded only when
// one is wanted.
#include <clocale>
#include <string>
#include <vector>

#include "WindowLoader.h"
#include "cli/CommandLine.h"
#include "cli/Options.h"
#include "core/process/Process.h"

int main(int argc, char* argv[]) {
    // Which bytes of a file name are printable characters is the user's
    // locale's to say, as for the coreutils whose messages --check matches.
    std::setlocale(LC_CTYPE, "");
#if defined(TAMSEL_CONSOLE_PROGRAM)
    tamsel::UseUtf8Console();
    tamsel::SetCommandName("tamsel-cli");
#endif
    // The window program on Windows has no console of its own and takes
    // none: what it prints goes only where its caller sent its output.
    const std::vector<std::string> arguments = tamsel::ProgramArguments(argc, argv);
    tamsel::WindowRequest window;
    if (const auto code = tamsel::RunCommandLine(arguments, window))
        return *code;
    return tamsel::StartWindow(argc, argv, window);
}
