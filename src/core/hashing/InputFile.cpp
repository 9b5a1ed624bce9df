#include "core/hashing/InputFile.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "core/io/NativePath.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace tamsel {
namespace {

ReadMode ModeFromEnvironment() {
    const char* value = std::getenv("TAMSEL_READ_MODE");
    if (value != nullptr && std::strcmp(value, "cached") == 0)
        return ReadMode::Cached;
    if (value != nullptr && std::strcmp(value, "direct") == 0)
        return ReadMode::Direct;
    return ReadMode::Auto;
}

std::atomic<ReadMode>& TheReadMode() {
    static std::atomic<ReadMode> mode{ModeFromEnvironment()};
    return mode;
}

} // namespace

void SetReadMode(ReadMode mode) {
    TheReadMode().store(mode);
}

ReadMode CurrentReadMode() {
    return TheReadMode().load();
}

const char* ReadModeName(ReadMode mode) {
    switch (mode) {
    case ReadMode::Auto:
        return "auto";
    case ReadMode::Cached:
        return "cached";
    case ReadMode::Direct:
        return "direct";
    }
    return "";
}

#if defined(_WIN32)

InputFile::~InputFile() {
    Close();
}

void InputFile::PrepareForOneRead() {}

bool InputFile::Open(const std::string& utf8Path) {
    Close();
    // A device or a pipe is not opened at all: opening a pipe would take its
    // connection from whoever waits for one.
    const std::wstring path = SystemPath(utf8Path);
    if (IsDevicePath(path))
        return false;
    // Other programs may go on reading, writing, renaming or deleting the
    // file while it is hashed, as they can on Linux: a download still held
    // open by its browser can be verified.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return false;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(handle, &size);
    m_handle = handle;
    m_size = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

bool InputFile::IsOpen() const {
    return m_handle != nullptr;
}

void InputFile::Close() {
    if (m_handle != nullptr)
        m_files.Close(m_handle);
    m_handle = nullptr;
    m_size = 0;
}

PathKind ClassifyPath(const std::string& utf8Path) {
    const std::wstring path = SystemPath(utf8Path);
    // NUL, CON, COM1, \\.\pipe\name...: nothing there can be verified,
    // whether or not it answers now.
    if (IsDevicePath(path))
        return PathKind::Special;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return PathKind::Directory;
    return PathKind::Readable;
}

#else

namespace {
constexpr std::uint64_t kSequentialHintMinimum = std::uint64_t{1} << 20;

bool IsReadableKind(mode_t mode) {
    return S_ISREG(mode) || S_ISBLK(mode);
}
} // namespace

InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& utf8Path) {
    Close();
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; such a file is
    // refused right after.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !IsReadableKind(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait for O_NONBLOCK's sake; a device's may.
    if (!S_ISREG(info.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (S_ISBLK(info.st_mode)) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        ::lseek(fd, 0, SEEK_SET);
    }
    // The system's own read-ahead covers a small file without the hint.
    if (size >= kSequentialHintMinimum)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_size = size;
    return true;
}

bool InputFile::IsOpen() const {
    return m_fd >= 0;
}

void InputFile::Close() {
    if (m_fd >= 0)
        m_files.Close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_direct = false;
}

namespace {

// True when most of the file is in the system's cache, judged by reads of a
// page at even steps through it that may not wait for the disk.
bool MostlyCached(int fd, std::uint64_t size) {
    constexpr int kSamples = 16;
    char page[4096];
    int cached = 0;
    for (int i = 0; i < kSamples; ++i) {
        iovec vector{page, sizeof page};
        const auto offset = static_cast<off_t>(size / kSamples * static_cast<unsigned>(i));
        const ssize_t count = ::preadv2(fd, &vector, 1, offset, RWF_NOWAIT);
        if (count < 0 && errno != EAGAIN)
            return true; // no way to tell: the cache it is
        cached += count > 0 ? 1 : 0;
    }
    return cached * 2 >= kSamples;
}

} // namespace

void InputFile::PrepareForOneRead() {
    m_direct = false;
    const ReadMode mode = CurrentReadMode();
    if (m_fd < 0 || mode == ReadMode::Cached)
        return;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (mode == ReadMode::Auto && (m_size < kDirectReadMinimum || MostlyCached(m_fd, m_size)))
        return;
    const int flags = ::fcntl(m_fd, F_GETFL);
    m_direct = flags != -1 && ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) == 0;
}

bool InputFile::StopDirectReads() {
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags == -1 || ::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT) != 0)
        return false;
    m_direct = false;
    return true;
}

PathKind ClassifyPath(const std::string& utf8Path) {
    struct stat info {};
    if (::stat(utf8Path.c_str(), &info) != 0)
        return PathKind::Missing;
    if (S_ISDIR(info.st_mode))
        return PathKind::Directory;
    return IsReadableKind(info.st_mode) ? PathKind::Readable : PathKind::Special;
}

#endif

std::int64_t InputFile::Read(void* buffer, std::size_t capacity) {
#if defined(_WIN32)
    const FileHandle handle = m_handle;
#else
    const FileHandle handle = m_fd;
#endif
    // Filled whole, so the chunks handed on stay where they belong.
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < capacity) {
        const std::int64_t count = m_files.Read(handle, bytes + done, capacity - done);
#if !defined(_WIN32)
        // A direct read refused for its alignment, or one that came up short
        // (the end of the file is near, or a signal came): the rest goes
        // through the cache, from the same place.
        if (m_direct && count < 0 && errno == EINVAL && StopDirectReads())
            continue;
        if (m_direct && count >= 0 && static_cast<std::size_t>(count) < capacity - done)
            StopDirectReads();
#endif
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

} // namespace tamsel
