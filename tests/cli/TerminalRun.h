// Runs the command line as the program does, its output caught: what a user
// or a script would read on standard output and standard error, and the
// exit status (-1 when a window would have been opened).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"

namespace tamsel::test {

struct TerminalRun {
    int code = -1;
    std::string out, err;
};

inline TerminalRun RunTerminal(const std::vector<std::string>& arguments,
                               FileSystem& files = SystemFileSystem()) {
    Terminal terminal;
    terminal.out = std::tmpfile();
    terminal.err = std::tmpfile();
    terminal.files = &files;
    WindowRequest window;
    TerminalRun run;
    run.code = RunCommandLine(arguments, window, terminal).value_or(-1);
    for (auto [stream, text] : {std::pair{terminal.out, &run.out}, {terminal.err, &run.err}}) {
        std::rewind(stream);
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
            text->append(buffer, count);
        std::fclose(stream);
    }
    return run;
}

} // namespace tamsel::test
