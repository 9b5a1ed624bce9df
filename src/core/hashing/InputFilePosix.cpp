// Opening a file to hash it on POSIX systems, and reading it past the
// system's cache where that pays.
#include "core/hashing/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tamsel {

namespace {
constexpr std::uint64_t kSequentialHintMinimum = std::uint64_t{1} << 20;

bool IsReadableKind(mode_t mode) {
    return S_ISREG(mode) || S_ISBLK(mode);
}
} // namespace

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
    m_handle = fd;
    m_size = size;
    m_position = 0;
    return true;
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
    if (!m_handle || mode == ReadMode::Cached)
        return;
    struct stat info {};
    if (::fstat(*m_handle, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (mode == ReadMode::Auto && (m_size < kDirectReadMinimum || MostlyCached(*m_handle, m_size)))
        return;
    const int flags = ::fcntl(*m_handle, F_GETFL);
    m_direct = flags != -1 && ::fcntl(*m_handle, F_SETFL, flags | O_DIRECT) == 0;
}

bool InputFile::StopDirectReads() {
    const int flags = ::fcntl(*m_handle, F_GETFL);
    if (flags == -1 || ::fcntl(*m_handle, F_SETFL, flags & ~O_DIRECT) != 0)
        return false;
    m_direct = false;
    return true;
}

} // namespace tamsel
