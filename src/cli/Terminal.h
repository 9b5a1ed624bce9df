// Where the terminal's commands print and read, and the files they write
// through.
#pragma once

#include <cstdio>

#include "core/io/FileSystem.h"

namespace tamsel {

struct Terminal {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
    FileSystem* files = &SystemFileSystem();
};

// True when stream is a terminal, where a progress line may be drawn.
bool IsTerminal(std::FILE* stream);

} // namespace tamsel
