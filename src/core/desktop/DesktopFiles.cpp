#include "core/desktop/DesktopFiles.h"

#include <optional>

#include "core/io/SafeWrite.h"
#include "core/process/Process.h"

namespace tamsel {

#if !defined(_WIN32)

namespace {

constexpr std::size_t kLargestEntry = 64 * 1024;

std::uint32_t ModeFor(const DesktopFile& file) {
    return file.executable ? 0755 : 0644;
}

// What stands at an entry's name (a link in its place is not followed, a
// FIFO there does not hold up the start), with its whole text when it is a
// regular file of an entry's size.
struct FoundEntry {
    EntryStatus status;
    std::optional<std::string> contents;
};

FoundEntry ReadEntry(const std::string& path, FileSystem& files) {
    FoundEntry found;
    const std::optional<FileHandle> file = files.OpenReadNoFollow(path, found.status);
    if (!file)
        return found;
    std::string contents;
    char buffer[4096];
    for (;;) {
        const std::int64_t count = files.Read(*file, buffer, sizeof buffer);
        if (count < 0 || contents.size() + static_cast<std::size_t>(count) > kLargestEntry)
            break;
        if (count == 0) {
            found.contents = std::move(contents);
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    files.Close(*file);
    return found;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

} // namespace

EntryWrite WriteDesktopFile(const std::string& dataHome, const DesktopFile& file,
                            FileSystem& files) {
    const std::string path = dataHome + "/" + file.relativePath;
    files.MakeFolders(FolderOf(path));
    const FoundEntry found = ReadEntry(path, files);
    switch (found.status.kind) {
    case EntryKind::Missing: {
        // Made here and now: a link or file that appears meanwhile is
        // neither followed nor replaced.
        bool exists = false;
        return WriteNewFile(path, file.contents, exists, files, ModeFor(file)) ? EntryWrite::Written
                                                                               : EntryWrite::Failed;
    }
    case EntryKind::Unreachable:
        return EntryWrite::Failed;
    default:
        break;
    }
    if (!found.contents || !IsOwnDesktopFile(file.relativePath, *found.contents))
        return EntryWrite::KeptUsers;
    if (*found.contents == file.contents && found.status.mode == ModeFor(file))
        return EntryWrite::Unchanged;
    // Tamsel's own earlier file, replaced in one step.
    ReplacingFile replacing(path, files);
    return replacing.Create() && replacing.Write(file.contents) &&
                   replacing.SetMode(ModeFor(file)) && replacing.Commit()
               ? EntryWrite::Written
               : EntryWrite::Failed;
}

DesktopRemoval RemoveOwnDesktopFiles(const std::string& dataHome,
                                     const std::vector<DesktopFile>& entries, FileSystem& files) {
    DesktopRemoval result;
    if (dataHome.empty())
        return result;
    bool typeRemoved = false;
    for (const DesktopFile& entry : entries) {
        const std::string path = dataHome + "/" + entry.relativePath;
        const FoundEntry found = ReadEntry(path, files);
        if (found.status.kind == EntryKind::Missing)
            continue;
        // A link in its place, anything unreadable, and the user's own text
        // are kept.
        if (found.contents && IsOwnDesktopFile(entry.relativePath, *found.contents) &&
            files.Remove(path)) {
            result.removed.push_back(path);
            typeRemoved |= entry.relativePath == kChecksumListMimeFile;
        } else {
            result.kept.push_back(path);
        }
    }
    if (typeRemoved)
        RefreshUserMimeDatabase(dataHome);
    return result;
}

bool RefreshUserMimeDatabase(const std::string& dataHome) {
    // Its notes go nowhere: the caller says what matters.
    const ProgramRun run = RunProgram("update-mime-database", {dataHome + "/mime"});
    return run.started && run.exitCode == 0;
}

bool RegisterDesktopEntries(const std::string& program, const DataFolders& folders,
                            FileSystem& files) {
    if (program.empty() || folders.home.empty() || IsTemporaryProgram(program))
        return false;
    const DesktopPlan plan = PlanDesktopFiles(program, folders, files);
    RemoveOwnDesktopFiles(folders.home, plan.remove, files);
    // A file the user changed, or a link in an entry's place, is theirs: it
    // is left as it is, without a word.
    bool written = true;
    bool typeWritten = false;
    for (const DesktopFile& file : plan.write) {
        const EntryWrite result = WriteDesktopFile(folders.home, file, files);
        written &= result != EntryWrite::Failed;
        typeWritten |= result == EntryWrite::Written && file.relativePath == kChecksumListMimeFile;
    }
    // Without update-mime-database, lists still have their Nemo action.
    if (typeWritten)
        RefreshUserMimeDatabase(folders.home);
    return written;
}

DesktopRemoval UnregisterDesktopEntries() {
    return RemoveOwnDesktopFiles(DataFoldersFromEnvironment().home, ExplorerVerbFiles(""));
}

#endif

} // namespace tamsel
