// Tamsel: tells whether a downloaded file is the file its publisher meant.
// The command line runs without the toolkit; the window is loaded only when
// one is wanted.
#include "WindowLoader.h"
#include "core/app/CommandLine.h"

int main(int argc, char* argv[]) {
    tamsel::CommandLineRequest request;
    if (const auto code = tamsel::RunCommandLine(argc, argv, request))
        return *code;
    return tamsel::StartWindow(argc, argv, request);
}
