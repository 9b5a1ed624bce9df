#include "core/desktop/DesktopPlan.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/io/NativePath.h"

namespace tamsel {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

DataFolders DataFoldersFromEnvironment() {
    // Relative entries are to be ignored, by the base directory rules.
    auto usable = [](const std::string& path) { return !path.empty() && path.front() == '/'; };
    DataFolders folders;
    folders.home = UserBaseFolder("XDG_DATA_HOME", ".local/share");
    const std::string dataDirs = Environment("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs;
    while (!dirs.empty()) {
        const std::size_t end = dirs.find(':');
        const std::string dir(dirs.substr(0, end));
        dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
        if (usable(dir))
            folders.system.push_back(dir);
    }
    if (folders.system.empty())
        folders.system = {"/usr/local/share", "/usr/share"};
    return folders;
}

DesktopPlan PlanDesktopFiles(std::string_view programPath, const DataFolders& folders,
                             FileSystem& files) {
    DesktopPlan plan;
    for (DesktopFile& file : ExplorerVerbFiles(programPath)) {
        bool installed = false;
        for (const std::string& system : folders.system) {
            if (!SameFile(system, folders.home))
                installed |=
                    files.Stat(system + "/" + file.systemCounterpart).kind == EntryKind::Regular;
        }
        (installed ? plan.remove : plan.write).push_back(std::move(file));
    }
    return plan;
}

bool IsTemporaryProgram(const std::string& programPath) {
#if defined(TAMSEL_INSTRUMENTED)
    (void)programPath;
    return true;
#else
    std::error_code error;
    const std::filesystem::path temporary =
        std::filesystem::weakly_canonical(std::filesystem::temp_directory_path(error), error);
    if (error || temporary.empty())
        return false;
    const std::filesystem::path program = std::filesystem::weakly_canonical(programPath, error);
    const auto [end, unused] =
        std::mismatch(temporary.begin(), temporary.end(), program.begin(), program.end());
    return end == temporary.end();
#endif
}

} // namespace tamsel
