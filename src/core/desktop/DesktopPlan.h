// Which of the desktop's entry files a start writes below the user's data
// folder, and which of Tamsel's own it removes because an installed file
// does their work; and whether the program is one to write anywhere at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/DesktopEntryTexts.h"
#include "core/io/FileSystem.h"

namespace tamsel {

// The data folders of the XDG base directories.
struct DataFolders {
    std::string home;                // $XDG_DATA_HOME, else ~/.local/share
    std::vector<std::string> system; // $XDG_DATA_DIRS, else /usr/local/share and /usr/share
};
DataFolders DataFoldersFromEnvironment();

// What a start does below the user's data folder: the files to write, and
// the files of Tamsel's own to remove because an installed one does their work.
struct DesktopPlan {
    std::vector<DesktopFile> write;
    std::vector<DesktopFile> remove;
};
DesktopPlan PlanDesktopFiles(std::string_view programPath, const DataFolders& folders,
                             FileSystem& files = SystemFileSystem());

// True for a program that is gone soon: one below the temporary folder, or a
// build made to test (with a sanitizer). Its path is not written anywhere.
bool IsTemporaryProgram(const std::string& programPath);

} // namespace tamsel
