// "tamsel --check LIST...": verifies every file that checksum lists name, with
// the output and exit status of "sha256sum -c" (a line naming "-" reads
// standard input; of character devices, only those at their end at once, as
// /dev/null, are read, and no FIFO: those could block or never end). Each line's algorithm is told
// by the line (MD5, SHA1, SHA256 or SHA512), a file's name is taken relative
// to the folder of its list, and the files of a list are hashed in parallel,
// one worker per core, while the results are printed in the list's order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/hashing/Sha256.h"
#include "core/io/FileSystem.h"

namespace tamsel {

struct CheckOptions {
    bool quiet = false;         // no line for a file that is OK
    bool status = false;        // no output on standard output: the exit status says it
    bool ignoreMissing = false; // a file that does not exist is passed over
    bool strict = false;        // an improperly formatted line fails the check
    bool warn = false;          // each improperly formatted line is named
    unsigned jobs = 0;          // files hashed at once; 0 is one per core
};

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
int RunChecksumCheck(const std::vector<std::string>& lists, const CheckOptions& options,
                     const CheckOutput& output, Sha256Backend sha256Backend = Sha256ActiveBackend(),
                     FileSystem& files = SystemFileSystem());

// A name as the coreutils' error messages quote it (their shell-escape
// style): as it is when it needs no quoting; in double quotes when it holds a
// single quote and nothing else that needs more; otherwise in single quotes,
// with $'\t' for bytes that are not printable in the current locale.
std::string QuoteForMessage(const std::string& name);

} // namespace tamsel
