// A file's pages, mapped to be read where they lie, with no copy: for the
// digests that hash faster than a file can be copied out of the system's
// cache. A page the file loses while it is mapped (it was shortened, or the
// disk failed) raises SIGBUS where it is read; read under Guarded, that
// read fails instead of the program.
#pragma once

#include <cstdint>

#include "core/io/FileSystem.h"

#ifndef _WIN32
#include <csetjmp>
#endif

namespace tamsel {

class MappedFile {
public:
    // The first size bytes of the open file; nothing mapped (Data() null)
    // where the system maps none, or for an empty file.
    MappedFile(FileSystem& files, FileHandle file, std::uint64_t size)
        : m_files(files), m_file(file), m_size(size), m_view(files.Map(file, size)) {}
    ~MappedFile() { m_files.Unmap(m_view, m_size); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* Data() const { return m_view; }
    std::uint64_t Size() const { return m_size; }
    // Whether the file is still as long as it was mapped, once it has been
    // read: a file shortened within its last page raises no SIGBUS, and
    // that page would read as zeros past the new end.
    bool StillWhole() const { return m_files.SizeNow(m_file) == m_size; }

private:
    FileSystem& m_files;
    FileHandle m_file;
    std::uint64_t m_size;
    const unsigned char* m_view;
};

namespace mapped {
#ifndef _WIN32
// The guard of the read going on on this thread, if any.
sigjmp_buf*& ThreadGuard();
// Puts the SIGBUS handler in place (once): a guarded read jumps back to its
// guard; any other SIGBUS goes where it went before.
void CatchBusErrors();
#endif
} // namespace mapped

// Runs read, which must touch nothing but mapped pages and objects without
// destructors, so that a jump out of it leaves nothing behind; false when a
// page was lost under it.
template <typename Read> bool Guarded(Read&& read) {
#ifndef _WIN32
    mapped::CatchBusErrors();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        mapped::ThreadGuard() = nullptr;
        return false;
    }
    mapped::ThreadGuard() = &jump;
    read();
    mapped::ThreadGuard() = nullptr;
#else
    read();
#endif
    return true;
}

} // namespace tamsel
