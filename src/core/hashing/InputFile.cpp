#include "core/hashing/InputFile.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <cerrno>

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

InputFile::~InputFile() {
    Close();
}

bool InputFile::IsOpen() const {
    return m_handle.has_value();
}

void InputFile::Close() {
    if (m_handle)
        m_files.Close(*m_handle);
    m_handle.reset();
    m_size = 0;
    m_position = 0;
    m_direct = false;
}

PathKind ClassifyPath(const std::string& utf8Path, FileSystem& files) {
    switch (files.Stat(utf8Path).kind) {
    case EntryKind::Missing:
    case EntryKind::Unreachable:
        return PathKind::Missing;
    case EntryKind::Directory:
        return PathKind::Directory;
    case EntryKind::Regular:
    case EntryKind::BlockDevice:
        return PathKind::Readable;
    case EntryKind::Link:
    case EntryKind::Special:
        break;
    }
    // A FIFO, socket or character device; on Windows NUL, CON, COM1,
    // \\.\pipe\name...: nothing there can be verified, whether or not it
    // answers now.
    return PathKind::Special;
}

std::int64_t InputFile::Read(void* buffer, std::size_t capacity) {
    const FileHandle handle = *m_handle;
    // Filled whole, so the chunks handed on stay where they belong.
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < capacity) {
        const std::int64_t count = m_files.Read(handle, bytes + done, capacity - done);
        // A direct read refused for its alignment, or one that came up short
        // (the end of the file is near, or a signal came): the rest goes
        // through the cache, from the same place.
        if (m_direct && count < 0 && errno == EINVAL && StopDirectReads())
            continue;
        if (m_direct && count >= 0 && static_cast<std::size_t>(count) < capacity - done)
            StopDirectReads();
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        const bool shortRead = static_cast<std::size_t>(count) < capacity - done;
        done += static_cast<std::size_t>(count);
        // Through the cache, a file comes short only at its end: once as
        // much as its size has come, no read is made only to meet the end.
        if (shortRead && !m_direct && m_position + done >= m_size)
            break;
    }
    m_position += done;
    return static_cast<std::int64_t>(done);
}

} // namespace tamsel
