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

// A name as the coreutils' error messages quote it (their shell-escape
// style): as it is when it needs no quoting; in double quotes when it holds a
// single quote and nothing else that needs more; otherwise in single quotes,
// with $'\t' for bytes that are not printable in the current locale.
std::string QuoteForMessage(const std::string& name);

// What a list's signature says, as one line tells it: "good minisign
// signature by key F2EEE78D6FE4941C (trusted comment: ...)", "BAD ...",
// "... not checked: give its public key with --key".
std::string SignatureWords(const ListSignature& signature);

// The keys that count for the command line: the one key file --key names,
// alone; else the user's and the system's (see TrustedKeys.h). Nothing, and
// a line on err, when --key names no public key.
std::optional<KeySet> CommandLineKeys(const CheckOptions& options, std::FILE* err,
                                      const char* program, FileSystem& files);

} // namespace tamsel
