// "tamsel --verify FILE HASH": the Verify command without a window, with the
// same checks, digest routines and verdict as the dialog. Runs on the calling
// thread.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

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

} // namespace tamsel
