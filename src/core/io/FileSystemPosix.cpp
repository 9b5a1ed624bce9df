// The file-system seam on POSIX systems: the system's calls, passed straight
// through.
#include "core/io/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/NativePath.h"

namespace tamsel {

namespace {

// Carries out the file operations with POSIX calls and turns their results into the seam's own
// terms. Stat, StatLink and OpenReadNoFollow share one translation from a stat result, or from
// errno after a failure, to an EntryStatus. Reads and writes start again when a signal interrupts
// them, so callers do not see EINTR from those. The program's own folders are made below a base
// folder and then checked before their path is given out. Failures come back as false, -1, null or
// an empty value rather than as messages.
EntryStatus StatusOf(int result, const struct stat& info) {
    EntryStatus status;
    if (result != 0) {
        // errno still belongs to the failed call, so nothing that could change it may run between
        // that call and this line.
        status.error = errno;
        status.kind =
            errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unreachable;
        return status;
    }
    status.kind = S_ISDIR(info.st_mode)   ? EntryKind::Directory
                  : S_ISREG(info.st_mode) ? EntryKind::Regular
                  : S_ISBLK(info.st_mode) ? EntryKind::BlockDevice
                  : S_ISLNK(info.st_mode) ? EntryKind::Link
                                          : EntryKind::Special;
    status.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    status.mine = info.st_uid == ::geteuid();
    // Drops the file-type bits and keeps the permissions with setuid, setgid and sticky: 0100644
    // becomes 0644.
    status.mode = info.st_mode & 07777;
    return status;
}

} // namespace

EntryStatus FileSystem::Stat(const std::string& utf8Path) {
    struct stat info {};
    const int result = ::stat(utf8Path.c_str(), &info);
    return StatusOf(result, info);
}

EntryStatus FileSystem::StatLink(const std::string& utf8Path) {
    struct stat info {};
    const int result = ::lstat(utf8Path.c_str(), &info);
    return StatusOf(result, info);
}

bool FileSystem::IsEmptyDevice(const std::string& utf8Path) {
    // Opened without waiting (a terminal or FIFO answers "try again"), and
    // read for one byte: /dev/zero gives it, /dev/null ends.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    char byte = 0;
    // The order matters: the read happens only once the descriptor is known to be a character
    // device, so no byte is taken from a pipe.
    const bool empty =
        ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::read(fd, &byte, 1) == 0;
    ::close(fd);
    return empty;
}

std::optional<FileHandle> FileSystem::CreateNew(const std::string& utf8Path, bool& exists) {
    // O_EXCL makes the test for an existing name and the creation one step, so nothing can slip in
    // between. The umask still cuts 0666 down; SetMode can set exact bits afterwards.
    const int fd =
        ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Set on every call: false after a success and after failures of another kind, such as a
    // missing parent folder.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return std::nullopt;
    return fd;
}

bool FileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    return ::fchmod(file, static_cast<mode_t>(mode)) == 0;
}

// A link is removed itself, not what it points to.
bool FileSystem::Remove(const std::string& utf8Path) {
    return ::unlink(utf8Path.c_str()) == 0;
}

bool FileSystem::MakeFolders(const std::string& utf8Path) {
    std::error_code error;
    std::filesystem::create_directories(utf8Path, error);
    // The answer comes from looking again, because create_directories also returns false when the
    // folder was already there.
    return std::filesystem::is_directory(utf8Path, error);
}

namespace {

// Tamsel's folder below one of the user's base folders. Not the shared
// temporary folder: there another user could plant a link under a
// well-known name.
std::string OwnFolderBelow(const char* variable, const char* underHome) {
    const std::string base = UserBaseFolder(variable, underHome);
    if (base.empty())
        return {};
    const std::string folder = base + "/tamsel";
    std::error_code error;
    // The error is not looked at, since the lstat below decides whether a usable folder stands
    // there.
    std::filesystem::create_directories(folder, error);
    // Only a folder of the user's own, never a link in its place: what
    // Tamsel keeps, makes and clears there must not land elsewhere.
    struct stat info {};
    // lstat rather than stat: stat would follow a link and report the folder behind it.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    ::chmod(folder.c_str(), 0700);
    return folder;
}

} // namespace

std::int64_t ReadAvailable(std::FILE* stream, void* buffer, std::size_t capacity) {
    const int fd = ::fileno(stream);
    if (fd < 0) {
        // A stream in memory: what it holds is there at once.
        const std::size_t count = std::fread(buffer, 1, capacity, stream);
        // Bytes that did arrive are returned even if an error followed them; -1 is only for an
        // error with nothing read.
        return count == 0 && std::ferror(stream) != 0 ? -1 : static_cast<std::int64_t>(count);
    }
    for (;;) {
        // A single successful read is enough, even if it is short; looping until the buffer is
        // full would wait on a slow pipe.
        const ssize_t count = ::read(fd, buffer, capacity);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

std::string ProgramCacheFolder() {
    return OwnFolderBelow("XDG_CACHE_HOME", ".cache");
}

std::string ProgramDataFolder() {
    return OwnFolderBelow("XDG_DATA_HOME", ".local/share");
}

std::string UserGnuPGHome() {
    // An empty GNUPGHOME counts as unset. A relative one is returned as it is, unlike in
    // UserBaseFolder.
    if (const char* home = std::getenv("GNUPGHOME"); home != nullptr && *home)
        return home;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home)
        return std::string(home) + "/.gnupg";
    return {};
}

std::optional<FileHandle> FileSystem::OpenRead(const std::string& utf8Path) {
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return fd;
}

std::optional<FileHandle> FileSystem::OpenReadNoFollow(const std::string& utf8Path,
                                                       EntryStatus& found) {
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer and changes nothing for reading a
    // regular file.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No stat was made, so -1 has the status filled from the errno of open. A link's ELOOP
        // comes out as Unreachable first and is then turned into Link.
        found = StatusOf(-1, {});
        // O_NOFOLLOW fails so on a link in the name's place.
        if (found.error == ELOOP)
            found.kind = EntryKind::Link;
        return std::nullopt;
    }
    struct stat info {};
    // Asks the descriptor, not the name, so found describes the file that was opened even if the
    // name has since been given to another.
    const int result = ::fstat(fd, &info);
    found = StatusOf(result, info);
    if (found.kind == EntryKind::Regular)
        return fd;
    ::close(fd);
    return std::nullopt;
}

std::int64_t FileSystem::Read(FileHandle file, void* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(file, buffer, capacity);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

std::int64_t FileSystem::ReadAt(FileHandle file, void* buffer, std::size_t capacity,
                                std::uint64_t offset) {
    // pread may return less than asked before the end, so the loop goes on until the buffer is
    // full or a read gives 0. With capacity 100 and 60 bytes left, it reads 60, then 0, and
    // returns 60. An error midway returns -1, and the bytes so far are not reported.
    std::size_t done = 0;
    while (done < capacity) {
        const ssize_t count = ::pread(file, static_cast<char*>(buffer) + done, capacity - done,
                                      static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

// mmap refuses a length of zero, so an empty file has no mapping. The upper limit matters where
// size_t is narrower than 64 bits, as the cast would cut the size short.
const unsigned char* FileSystem::Map(FileHandle file, std::uint64_t size) {
    if (size == 0 || size > std::numeric_limits<std::size_t>::max())
        return nullptr;
    void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file, 0);
    if (view == MAP_FAILED)
        return nullptr;
    return static_cast<const unsigned char*>(view);
}

std::optional<std::uint64_t> FileSystem::SizeNow(FileHandle file) {
    struct stat info {};
    if (::fstat(file, &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// Takes the size that was given to Map; a null view, as Map returns on failure, is ignored.
void FileSystem::Unmap(const unsigned char* view, std::uint64_t size) {
    if (view != nullptr)
        ::munmap(const_cast<unsigned char*>(view), static_cast<std::size_t>(size));
}

std::int64_t FileSystem::Write(FileHandle file, const void* data, std::size_t size) {
    for (;;) {
        // A short write is returned as it is; the caller must write the rest.
        const ssize_t count = ::write(file, data, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

bool FileSystem::Sync(FileHandle file) {
    return ::fsync(file) == 0;
}

bool FileSystem::Close(FileHandle file) {
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one that another thread has just opened.
    return ::close(file) == 0;
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> FolderNames(const std::string& utf8Folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives the end iterator, so the loop does not run and the list
    // stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(utf8Folder), error))
        names.push_back(Utf8Path(entry.path().filename()));
    return names;
}

// Compares the files themselves, not the spelling of their paths, so two hard links to one file
// are the same. False when they cannot be compared.
bool SameFile(const std::string& utf8A, const std::string& utf8B) {
    std::error_code error;
    return std::filesystem::equivalent(NativePath(utf8A), NativePath(utf8B), error) && !error;
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
    return std::fopen(utf8.c_str(), mode);
}

} // namespace tamsel
