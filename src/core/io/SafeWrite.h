// Writing a whole file so that no one else's file is touched and nothing
// half-written is left: a new file is made here and now (never through a
// link, never over what is there), and a file replaced is written beside
// its name first and renamed over it once every byte is on the disk. Every
// call goes through the file-system seam. Safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/FileSystem.h"

namespace tamsel {

// Makes path as a new file (never through a link, never over anything there:
// exists then says so) and writes bytes to it whole, with mode's permission
// bits when given; a file that could not be written whole is removed again.
// False when nothing was made.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool& exists, FileSystem& files,
                  std::optional<std::uint32_t> mode = std::nullopt);

// A file that is to replace target: made under a new name beside it, and
// renamed over it by Commit (the rename replaces the name, never a link's
// target). Until then, the file at target is as it was; a ReplacingFile
// that is not committed leaves nothing behind.
class ReplacingFile {
public:
    ReplacingFile(const std::string& target, FileSystem& files)
        : m_target(target), m_files(files) {}
    ~ReplacingFile() { Discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the file beside the target; false when the folder takes none.
    bool Create();
    bool Write(std::string_view bytes);
    bool SetMode(std::uint32_t mode);
    // Flushes, closes and renames over the target.
    bool Commit();
    void Discard();

private:
    std::string NextName();

    std::string m_target;
    FileSystem& m_files;
    std::string m_temporary;
    std::optional<FileHandle> m_handle;
};

} // namespace tamsel
