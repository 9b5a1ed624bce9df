/*
 * Writes files so that a failed write leaves no partial result under the wanted name. WriteNewFile
 * makes a file that must not exist yet and removes it on failure. ReplacingFile fills a temporary
 * beside its target: Create, then Write and SetMode, then Commit to rename it, or Discard to drop
 * it.
 */
#include "core/io/SafeWrite.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace tamsel {
namespace {

bool WriteAll(FileSystem& files, FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::int64_t count = files.Write(file, bytes.data(), bytes.size());
        // A count of 0 is a failure too, or the loop could run forever.
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes, bool& exists, FileSystem& files,
                  std::optional<std::uint32_t> mode) {
    const std::optional<FileHandle> file = files.CreateNew(path, exists);
    if (!file)
        return false;
    // The mode comes after the bytes; the open handle can still write whatever the bits say.
    const bool whole = WriteAll(files, *file, bytes) && (!mode || files.SetMode(*file, *mode));
    const bool closed = files.Close(*file);
    if (!whole || !closed) {
        files.Remove(path);
        return false;
    }
    return true;
}

std::string ReplacingFile::NextName() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    // The longest suffix has 37 characters, so 64 is enough. The counter separates names made
    // within one tick.
    std::snprintf(suffix, sizeof suffix, ".tamsel-%llx-%x.tmp", ticks, counter++);
    return m_target + suffix;
}

bool ReplacingFile::Create() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temporary = NextName();
        bool exists = false;
        m_handle = m_files.CreateNew(m_temporary, exists);
        if (m_handle)
            return true;
        // Only a taken name is worth another try; a denied folder would fail 16 times.
        if (!exists)
            break;
    }
    m_temporary.clear();
    return false;
}

bool ReplacingFile::Write(std::string_view bytes) {
    return m_handle && WriteAll(m_files, *m_handle, bytes);
}

bool ReplacingFile::SetMode(std::uint32_t mode) {
    return m_handle && m_files.SetMode(*m_handle, mode);
}

bool ReplacingFile::Commit() {
    if (!m_handle)
        return false;
    // On the disk before the name points at it, so that a crash leaves the
    // old file or the new one, never an empty one.
    const bool synced = m_files.Sync(*m_handle);
    const bool closed = m_files.Close(*m_handle);
    m_handle.reset();
    // On failure m_temporary keeps its name, so that Discard can remove the file.
    if (!synced || !closed || !m_files.Rename(m_temporary, m_target))
        return false;
    m_temporary.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (m_handle)
        m_files.Close(*m_handle);
    m_handle.reset();
    if (!m_temporary.empty())
        m_files.Remove(m_temporary);
    m_temporary.clear();
}

} // namespace tamsel
