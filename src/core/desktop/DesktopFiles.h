// The files through which a Linux desktop offers "open in Tamsel" for any
// file: an Open With entry, a Dolphin service menu, a Nautilus script and a
// Nemo action; and "Check the files listed here" for checksum lists, with
// the lists' own file type. They are written to the user's data folder by a
// program that is not installed system-wide. Their texts, the choice of which to write or
// remove, and their removal; writing them is the dialog's business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/checksum/ListNames.h"

namespace tamsel {

struct DesktopFile {
    std::string relativePath; // below the user's data folder
    std::string contents;
    bool executable;
    // The installed file, below a system data folder, that offers the same
    // command; while it is there, this one is not written.
    std::string systemCounterpart;
};

std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath);

// The type the desktop gives checksum lists, from the ends of their names
// (SHA256SUMS, b2sums.txt, FILE.sha256...), case aside; its definition for
// the shared MIME database, installed as is or kept in the user's folder.
inline constexpr std::string_view kChecksumListMimeType = "text/x-checksum-list";
inline constexpr std::string_view kChecksumListMimeFile = "mime/packages/tamsel-checksum-list.xml";
std::string ChecksumListMimePackage();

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
DesktopPlan PlanDesktopFiles(std::string_view programPath, const DataFolders& folders);

// True for a program that is gone soon: one below the temporary folder, or a
// build made to test (with a sanitizer). Its path is not written anywhere.
bool IsTemporaryProgram(const std::string& programPath);

// True when contents are, byte for byte, what this version or an earlier
// one of Tamsel wrote at relativePath for some program path: not a file the
// user made or changed, however little.
bool IsOwnDesktopFile(std::string_view relativePath, std::string_view contents);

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
bool RegisterDesktopEntries(const std::string& program, const DataFolders& folders);

enum class EntryWrite {
    Written,   // created, or Tamsel's own earlier file replaced
    Unchanged, // already as it should be
    KeptUsers, // a file the user made or changed, or a link: left as it is
    Failed,
};
// Writes file below dataHome where no file of its name is, or where the one
// there is Tamsel's own; never through a link, never over the user's file.
EntryWrite WriteDesktopFile(const std::string& dataHome, const DesktopFile& file);

// Rebuilds the user's MIME database (below dataHome) from its packages, as
// update-mime-database does, after the checksum list type was added or
// taken away. False when that program is missing or fails.
bool RefreshUserMimeDatabase(const std::string& dataHome);

// Removes, below dataHome, each of files that is exactly as Tamsel wrote it;
// a file of that name that the user made or changed, or a link, is kept.
// When the checksum list type goes, the user's MIME database is rebuilt.
DesktopRemoval RemoveOwnDesktopFiles(const std::string& dataHome,
                                     const std::vector<DesktopFile>& files);
#endif

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry
// rules and escaped as a string value: the program path can hold blanks,
// quotes, dollars, backslashes and percent signs and still names one file.
std::string QuoteDesktopExecArgument(std::string_view argument);

// One argument for a POSIX shell, in single quotes.
std::string QuoteShellArgument(std::string_view argument);

} // namespace tamsel
