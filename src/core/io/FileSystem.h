// Every file operation of the core, behind one small interface that tests
// replace to make any of them fail on cue: looking at a name, opening a list,
// reading a file, creating, writing, flushing, closing, renaming and removing
// a report or the banner. The system's own implementation passes each call
// straight through: FileSystemPosix.cpp and FileSystemWindows.cpp, the only
// places (with NativePath.h) that know which system they are on. Safe on any
// thread; an implementation must be too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

#if defined(_WIN32)
using FileHandle = void*; // a HANDLE
#else
using FileHandle = int; // a file descriptor
#endif

enum class EntryKind {
    Missing,     // nothing of that name (or a folder of its path is no folder)
    Unreachable, // cannot be looked at: error says why
    Directory,
    Regular,
    BlockDevice,
    Link,    // only from StatLink
    Special, // a character device, FIFO or socket; on Windows the device namespace
};

struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t size = 0; // of a regular file
    int error = 0;          // errno for Missing and Unreachable (ENOENT, ENOTDIR, EACCES...)
    bool mine = true;       // owned by the user the program runs as
    std::uint32_t mode = 0; // its permission bits (07777); 0 where the system has none
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // What a name holds, following links; StatLink does not follow a final one.
    virtual EntryStatus Stat(const std::string& utf8Path);
    virtual EntryStatus StatLink(const std::string& utf8Path);
    // True for a character device that is at its end at once, as /dev/null
    // is (never on Windows): it reads as an empty file.
    virtual bool IsEmptyDevice(const std::string& utf8Path);

    // Opens a file (or a pipe) for reading, as a checksum list is read;
    // nothing on failure, with errno saying why.
    virtual std::optional<FileHandle> OpenRead(const std::string& utf8Path);
    // Opens what stands at the name itself for reading: never through a link
    // in its place (found is then Link), never waiting for a FIFO's writer.
    // found says what was there: Regular, with its size and mode, when a
    // regular file was opened; a handle to anything else is closed again.
    virtual std::optional<FileHandle> OpenReadNoFollow(const std::string& utf8Path,
                                                       EntryStatus& found);
    // Bytes read into buffer, 0 at the end of the file, -1 on an error.
    virtual std::int64_t Read(FileHandle file, void* buffer, std::size_t capacity);
    // Reads from offset, wherever the file's place is, on any thread at
    // once; fewer bytes than capacity only at the end, -1 on an error.
    virtual std::int64_t ReadAt(FileHandle file, void* buffer, std::size_t capacity,
                                std::uint64_t offset);
    // The first size bytes of file as memory to read, or nothing where the
    // system maps none (then ReadAt). A page the file loses while it is
    // mapped raises SIGBUS when it is read: its reader must catch that.
    virtual const unsigned char* Map(FileHandle file, std::uint64_t size);
    // The open file's size now; nothing when the system cannot say.
    virtual std::optional<std::uint64_t> SizeNow(FileHandle file);
    virtual void Unmap(const unsigned char* view, std::uint64_t size);
    // Bytes written, perhaps fewer than asked; -1 on an error.
    virtual std::int64_t Write(FileHandle file, const void* data, std::size_t size);
    // Puts what was written on the disk.
    virtual bool Sync(FileHandle file);
    virtual bool Close(FileHandle file);
    // Replaces to with from.
    virtual bool Rename(const std::string& from, const std::string& to);
    // A new file for writing, made here and now: never through a link and
    // never over anything there (exists then says so).
    virtual std::optional<FileHandle> CreateNew(const std::string& utf8Path, bool& exists);
    // Gives an open file these permission bits, whatever the umask made of
    // them (nothing to do on Windows).
    virtual bool SetMode(FileHandle file, std::uint32_t mode);
    virtual bool Remove(const std::string& utf8Path);
    // The folder and every parent it lacks; true when it is there after.
    virtual bool MakeFolders(const std::string& utf8Path);
    // The names in a folder (not "." and ".."), in no set order; none when it
    // cannot be read.
    virtual std::vector<std::string> Names(const std::string& utf8Folder);

    // The time now, in seconds since 1970: what signatures and keys are
    // judged at. Read once per decision and passed on, so that a test can
    // give any time.
    virtual std::int64_t Now();
};

// Reads what a stream has for now, up to capacity bytes, without waiting
// for more once something has come (a list through a slow pipe is used as it
// comes): 0 at its end, -1 after an error. The stream must hold nothing read
// ahead by stdio.
std::int64_t ReadAvailable(std::FILE* stream, void* buffer, std::size_t capacity);

// The folder where Tamsel keeps what it may make again (the banner of HTML
// reports): the user's own cache folder, never a shared temporary one;
// created if needed. Empty when the system names none.
std::string ProgramCacheFolder();

// The folder where Tamsel keeps what the user chose (the signing keys they
// trust): the user's own data folder, created if needed, open to them
// alone. Empty when the system names none.
std::string ProgramDataFolder();

// The user's GnuPG home, where their own keyring lies: GNUPGHOME where it is
// set, otherwise ~/.gnupg (%APPDATA%\gnupg on Windows, as GnuPG and
// Gpg4win have it). Not made; empty when the system names no such folder.
std::string UserGnuPGHome();

// What tells that a file was written to between two looks: its size and its
// last change (both zero where it cannot be looked at).
struct WriteStamp {
    std::uint64_t size = 0;
    std::int64_t changed = 0; // the file clock's ticks
    bool operator==(const WriteStamp&) const = default;
};
WriteStamp StampOf(const std::string& utf8Path, FileSystem& files);

// The system's files.
FileSystem& SystemFileSystem();

// The names in a folder (not "." and ".."), in no set order; none when it
// cannot be read. A folder past MAX_PATH on Windows is read as any other.
std::vector<std::string> FolderNames(const std::string& utf8Folder);

// One of the user's base folders: $variable (XDG_DATA_HOME, XDG_CACHE_HOME,
// ...) when it is an absolute path, else $HOME/underHome; empty when neither
// is set. Relative values are ignored, by the XDG base directory rules.
std::string UserBaseFolder(const char* variable, const char* underHome);

} // namespace tamsel
