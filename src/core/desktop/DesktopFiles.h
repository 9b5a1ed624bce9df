// Writing and removing the desktop's entry files for this user: at each
// start of the window, the plan carried out below the user's data folder;
// at --unregister, every file Tamsel wrote removed, exactly as it wrote it.
// Never through a link, never over a file the user made or changed. Every
// file call goes through the file-system seam, and the MIME database is
// rebuilt through the process seam.
#pragma once

#include <string>
#include <vector>

#include "core/desktop/DesktopEntryTexts.h"
#include "core/desktop/DesktopPlan.h"
#include "core/io/FileSystem.h"

namespace tamsel {

struct DesktopRemoval {
    std::vector<std::string> removed; // paths removed
    std::vector<std::string> kept;    // there, but not as Tamsel wrote them
    std::vector<std::string> denied;  // Tamsel's, but this user may not remove them
};

// Removes every file-manager entry (on Windows, the Explorer command) that
// Tamsel wrote for this user, exactly as it wrote them.
DesktopRemoval UnregisterDesktopEntries();

#if !defined(_WIN32)
// A start of the window from program: the plan carried out, the user's MIME
// database rebuilt when the list type was written. False when an entry
// could not be written, or program is not to be written anywhere.
bool RegisterDesktopEntries(const std::string& program, const DataFolders& folders,
                            FileSystem& files = SystemFileSystem());

enum class EntryWrite {
    Written,   // created, or Tamsel's own earlier file replaced
    Unchanged, // already as it should be
    KeptUsers, // a file the user made or changed, or a link: left as it is
    Failed,
};
// Writes file below dataHome where no file of its name is, or where the one
// there is Tamsel's own; never through a link, never over the user's file.
// A write that fails leaves what was there as it was.
EntryWrite WriteDesktopFile(const std::string& dataHome, const DesktopFile& file,
                            FileSystem& files = SystemFileSystem());

// Rebuilds the user's MIME database (below dataHome) from its packages, as
// update-mime-database does, after the checksum list type was added or
// taken away. False when that program is missing or fails.
bool RefreshUserMimeDatabase(const std::string& dataHome);

// Removes, below dataHome, each of files that is exactly as Tamsel wrote it;
// a file of that name that the user made or changed, or a link, is kept.
// When the checksum list type goes, the user's MIME database is rebuilt.
DesktopRemoval RemoveOwnDesktopFiles(const std::string& dataHome,
                                     const std::vector<DesktopFile>& entries,
                                     FileSystem& files = SystemFileSystem());
#endif

} // namespace tamsel
