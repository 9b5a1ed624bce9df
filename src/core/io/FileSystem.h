// The file operations whose failures the user must hear of (reading a file
// to hash it; writing, flushing, closing and renaming a report), behind one
// small interface that tests replace to make any of them fail on cue. The
// system's own implementation passes each call straight through. Safe on any
// thread; an implementation must be too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tamsel {

#if defined(_WIN32)
using FileHandle = void*; // a HANDLE
#else
using FileHandle = int; // a file descriptor
#endif

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a file (or a pipe) for reading, as a checksum list is read;
    // nothing on failure, with errno saying why.
    virtual std::optional<FileHandle> OpenRead(const std::string& utf8Path);
    // Bytes read into buffer, 0 at the end of the file, -1 on an error.
    virtual std::int64_t Read(FileHandle file, void* buffer, std::size_t capacity);
    // Bytes written, perhaps fewer than asked; -1 on an error.
    virtual std::int64_t Write(FileHandle file, const void* data, std::size_t size);
    // Puts what was written on the disk.
    virtual bool Sync(FileHandle file);
    virtual bool Close(FileHandle file);
    // Replaces to with from.
    virtual bool Rename(const std::string& from, const std::string& to);
};

// The system's files.
FileSystem& SystemFileSystem();

// One of the user's base folders: $variable (XDG_DATA_HOME, XDG_CACHE_HOME,
// ...) when it is an absolute path, else $HOME/underHome; empty when neither
// is set. Relative values are ignored, by the XDG base directory rules.
std::string UserBaseFolder(const char* variable, const char* underHome);

} // namespace tamsel
