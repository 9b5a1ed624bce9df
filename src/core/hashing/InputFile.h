// A file opened for one sequential read from start to end, as the digest
// routines need it. One object per reader thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/io/FileSystem.h"

namespace tamsel {

class InputFile {
public:
    explicit InputFile(FileSystem& files = SystemFileSystem()) : m_files(files) {}
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file or a block device for reading, with the hint that
    // it will be read once from start to end. Anything else (a directory, a
    // FIFO, a socket, a character device) is refused: its reading could block
    // or never end.
    bool Open(const std::string& utf8Path);
    bool IsOpen() const;
    std::uint64_t Size() const { return m_size; }
    // The open file, for positional reads (FileSystem::ReadAt) that leave
    // Read's place where it is.
    FileHandle Handle() const { return *m_handle; }
    // Bytes read into buffer: capacity, or fewer only at the end of the file
    // (a short read from the system is continued); -1 on a read error.
    std::int64_t Read(void* buffer, std::size_t capacity);
    void Close();

    // Before the first Read: chooses how the file is read, as ReadMode says.
    // Direct reads bypass the system's cache, which saves copying a file that
    // is not in memory and evicts nothing for it; they want buffers and sizes
    // aligned to 4096 bytes. Anything a direct read refuses is read through
    // the cache instead, from where it stands.
    void PrepareForOneRead();
    bool ReadsDirectly() const { return m_direct; }

private:
    // Back to reads through the cache; false when the system refuses.
    bool StopDirectReads();

    FileSystem& m_files;
    std::optional<FileHandle> m_handle;
    std::uint64_t m_size = 0;     // when it was opened
    std::uint64_t m_position = 0; // how much has been read
    bool m_direct = false;        // never on Windows
};

// How files are read:
//   Auto    directly when a file is large (64 MiB or more) and mostly not in
//           the system's cache, through the cache otherwise;
//   Cached  always through the cache;
//   Direct  directly whenever the file system allows.
// One setting for the process; TAMSEL_READ_MODE=auto|cached|direct in the
// environment gives its first value. Tests and benchmarks set each in turn.
enum class ReadMode { Auto, Cached, Direct };
void SetReadMode(ReadMode mode);
ReadMode CurrentReadMode();
const char* ReadModeName(ReadMode mode);

// Files below this size are always read through the cache in Auto.
inline constexpr std::uint64_t kDirectReadMinimum = std::uint64_t{64} << 20;

enum class PathKind { Missing, Directory, Readable, Special };

// What a path names: a regular file or block device (Readable), a folder, a
// FIFO, socket or character device (Special), or nothing. On Windows every
// path in the device namespace is Special: NUL, CON, COM1, \\.\pipe\name.
PathKind ClassifyPath(const std::string& utf8Path, FileSystem& files = SystemFileSystem());

} // namespace tamsel
