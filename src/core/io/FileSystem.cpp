#include "core/io/FileSystem.h"

#include <cerrno>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>

#include "core/io/NativePath.h"
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamsel {

std::string UserBaseFolder(const char* variable, const char* underHome) {
    auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    const char* value = std::getenv(variable);
    if (absolute(value))
        return value;
    const char* home = std::getenv("HOME");
    return absolute(home) ? std::string(home) + "/" + underHome : std::string();
}

#if defined(_WIN32)

std::optional<FileHandle> FileSystem::OpenRead(const std::string& utf8Path) {
    const HANDLE handle = CreateFileW(SystemPath(utf8Path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                    ? ENOENT
                    : EACCES;
        return std::nullopt;
    }
    return handle;
}

std::int64_t FileSystem::Read(FileHandle file, void* buffer, std::size_t capacity) {
    DWORD count = 0;
    const DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    if (!ReadFile(static_cast<HANDLE>(file), buffer, asked, &count, nullptr))
        return -1;
    return count;
}

std::int64_t FileSystem::Write(FileHandle file, const void* data, std::size_t size) {
    DWORD count = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(static_cast<HANDLE>(file), data, asked, &count, nullptr))
        return -1;
    return count;
}

bool FileSystem::Sync(FileHandle file) {
    return FlushFileBuffers(static_cast<HANDLE>(file)) != 0;
}

bool FileSystem::Close(FileHandle file) {
    return CloseHandle(static_cast<HANDLE>(file)) != 0;
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

std::optional<FileHandle> FileSystem::OpenRead(const std::string& utf8Path) {
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return fd;
}

std::int64_t FileSystem::Read(FileHandle file, void* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(file, buffer, capacity);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

std::int64_t FileSystem::Write(FileHandle file, const void* data, std::size_t size) {
    for (;;) {
        const ssize_t count = ::write(file, data, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

bool FileSystem::Sync(FileHandle file) {
    return ::fsync(file) == 0;
}

bool FileSystem::Close(FileHandle file) {
    return ::close(file) == 0;
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace tamsel
