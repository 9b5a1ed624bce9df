// "tamsel --verify FILE HASH": the Verify command without a window, with the
// same checks, digest routines and verdict as the dialog. Runs on the calling
// thread.
#pragma once

#include <cstdio>
#include <string>

namespace tamsel {

struct HeadlessOutput {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool showProgress = false; // a bar on err while the file is read
};

// Exit codes: 0 the hashes match, 1 they differ, 2 the inputs were refused or
// the file could not be read. reportPath, when not empty, also receives the
// HTML report (a name ending in ".html") or the text report.
int RunHeadlessVerify(const std::string& path, const std::string& hashText,
                      const std::string& reportPath, const HeadlessOutput& output);

} // namespace tamsel
