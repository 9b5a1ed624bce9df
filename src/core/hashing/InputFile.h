// A file opened for one sequential read from start to end, as the digest
// routines need it. One object per reader thread.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Bytes read into buffer: capacity, or fewer only at the end of the file
    // (a short read from the system is continued); -1 on a read error.
    std::int64_t Read(void* buffer, std::size_t capacity);
    void Close();

private:
    FileSystem& m_files;
#if defined(_WIN32)
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    std::uint64_t m_size = 0;
};

enum class PathKind { Missing, Directory, Readable, Special };

// What a path names: a regular file or block device (Readable), a folder, a
// FIFO, socket or character device (Special), or nothing.
PathKind ClassifyPath(const std::string& utf8Path);

} // namespace tamsel
