/*
 * Construction sweeps old folders with the same prefix out of the cache folder, then tries up to
 * 16 random names until one can be newly created. m_path is set only on success and is the sole
 * link to the destructor, which deletes that tree or, when the path is empty, does nothing.
 */
#include "core/io/ScratchFolder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"

namespace tamsel {
namespace {

// Any such folder older than a run could be.
void RemoveLeftOvers(const std::filesystem::path& cache, std::string_view prefix) {
    const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
        std::error_code entryError;
        // Links are passed over, so only real folders are removed. A failed last_write_time
        // returns the earliest time, which would pass as old; the entryError test after it
        // prevents that.
        if (Utf8Path(entry.path().filename()).starts_with(prefix) &&
            entry.is_directory(entryError) && !entry.is_symlink(entryError) &&
            entry.last_write_time(entryError) < oldest && !entryError)
            std::filesystem::remove_all(entry.path(), entryError);
    }
}

} // namespace

ScratchFolder::ScratchFolder(std::string_view prefix) {
    const std::string cache = ProgramCacheFolder();
    if (cache.empty())
        return;
    const std::filesystem::path parent = NativePath(cache);
    RemoveLeftOvers(parent, prefix);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Eight hex digits and the terminator.
        char name[9];
        std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(random()));
        const std::filesystem::path folder = parent / NativePath(std::string(prefix) + name);
        std::error_code error;
        // A name that is taken is never used: the folder must be new.
        if (!std::filesystem::create_directory(folder, error) || error)
            continue;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        m_path = Utf8Path(folder);
        return;
    }
}

ScratchFolder::~ScratchFolder() {
    if (m_path.empty())
        return;
    // Takes the failure, which would otherwise be thrown out of a destructor.
    std::error_code error;
    std::filesystem::remove_all(NativePath(m_path), error);
}

} // namespace tamsel
