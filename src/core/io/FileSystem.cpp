// What the file-system seam does the same on every system; each system's own
// calls are in FileSystemPosix.cpp and FileSystemWindows.cpp.
#include "core/io/FileSystem.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/io/NativePath.h"

namespace tamsel {

// Holds the parts of the file-system seam that need no system call of their own: change stamps,
// base folders, the clock, and conversion between UTF-8 strings and paths. A stamp takes its size
// through the given FileSystem but its time straight from the standard library, so a replaced
// FileSystem affects only the size.
WriteStamp StampOf(const std::string& utf8Path, FileSystem& files) {
    std::error_code error;
    const auto changed = std::filesystem::last_write_time(NativePath(utf8Path), error);
    return {files.Stat(utf8Path).size, error ? 0 : changed.time_since_epoch().count()};
}

std::string UserBaseFolder(const char* variable, const char* underHome) {
    // Unset, empty and relative values all fail this test. With XDG_CACHE_HOME unset and
    // HOME=/home/u, ".cache" gives /home/u/.cache.
    auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    const char* value = std::getenv(variable);
    if (absolute(value))
        return value;
    const char* home = std::getenv("HOME");
    return absolute(home) ? std::string(home) + "/" + underHome : std::string();
}

std::vector<std::string> FileSystem::Names(const std::string& utf8Folder) {
    return FolderNames(utf8Folder);
}

std::int64_t FileSystem::Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

// The char8_t pointer makes the path read the bytes as UTF-8, whatever the system's narrow
// encoding.
std::filesystem::path NativePath(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace tamsel
