// Reading a file whole, through the file-system seam: a list whose
// signature is checked over its bytes, a key, a signature. A file is never
// read past a limit, and a regular file whose size already says it is too
// large is not read at all.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/io/FileSystem.h"

namespace tamsel {

struct WholeRead {
    bool tooLarge = false;
    std::string error; // why it could not be read: the system's words, or "read error"
    bool Read() const { return !tooLarge && error.empty(); }
};

// The whole of path into text, at most limit bytes; "-" reads
// standardInput instead (nothing to read when it is null).
WholeRead ReadWholeFile(const std::string& path, std::FILE* standardInput, FileSystem& files,
                        std::size_t limit, std::string& text);

// A small regular file whole (a key or a signature, at most 1 MiB); nothing
// when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, FileSystem& files);

} // namespace tamsel
