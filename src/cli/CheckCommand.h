// "tamsel --check LIST...": prints what the core's list run finds as
// "sha256sum -c" prints it, with its exit status. A line naming "-" reads
// standard input; of character devices, only those at their end at once, as
// /dev/null, are read, and no FIFO: those could block or never end.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "cli/TerminalWords.h"
#include "core/checksum/CheckRun.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

struct CheckOutput {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;     // the list called "-"
    bool showProgress = false; // a progress line on err while files are read
    const char* program = "tamsel";
};

// Checks each list in turn; "-" reads the list from standard input, and no
// list at all does the same. Exit status 0 when every listed file was read
// and matched, 1 otherwise.
int RunCheckCommand(const std::vector<std::string>& lists, const CheckOptions& options,
                    const CheckOutput& output, FileSystem& files = SystemFileSystem());

} // namespace tamsel
