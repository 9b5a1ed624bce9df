// "tamsel --verify FILE HASH": the Verify command without a window, with the
// same checks, digest routines and verdict as the dialog. Runs on the calling
// thread.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/Options.h"
#include "cli/Terminal.h"
#include "core/verify/VerifySession.h"

namespace tamsel {

struct VerifyOutput {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool showProgress = false; // a bar on err while the file is read
};

// Writes the report of the run; returns an error message, empty on success.
using ReportWriter = std::function<std::string(const VerifySession& session)>;

// Exit codes: 0 the hashes match, 1 they differ, 2 the inputs were refused,
// the file could not be read or the report could not be written. When
// writeReport is set, the run's report goes through it.
int RunVerifyCommand(const std::string& path, const std::string& hashText,
                     const ReportWriter& writeReport, const VerifyOutput& output);

// "tamsel --verify FILE [HASH] [--report R] [--key K]" as parsed: the hash
// given, or found in a checksum list beside the file (its signature decided
// as everywhere, and said on err); the report refused where it would replace
// the file; then the run above. Exit codes as above.
int RunVerifyRequest(const CommandLineRequest& request, const Terminal& terminal);

// "tamsel --compare A B": both files' SHA-256 digests and whether they are
// the same file. Exit codes: 0 the same, 1 different, 2 a file refused or
// unreadable.
int RunCompareRequest(const CommandLineRequest& request, const Terminal& terminal);

} // namespace tamsel
