// The texts of the files through which a Linux desktop offers "open in
// Tamsel" for any file: an Open With entry, a Dolphin service menu, a
// Nautilus script and a Nemo action; and "Check the files listed here" for
// checksum lists, with the lists' own file type. Which texts are Tamsel's own
// (this version's or an earlier one's, for any program path), and the
// quoting that keeps the program path one argument. Plain text only; safe on
// any thread.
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

// Every entry file, as this version writes them for the program at
// programPath.
std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath);

// The type the desktop gives checksum lists, from the ends of their names
// (SHA256SUMS, b2sums.txt, FILE.sha256...), case aside; its definition for
// the shared MIME database, installed as is or kept in the user's folder.
inline constexpr std::string_view kChecksumListMimeType = "text/x-checksum-list";
inline constexpr std::string_view kChecksumListMimeFile = "mime/packages/tamsel-checksum-list.xml";
std::string ChecksumListMimePackage();

// True when contents are, byte for byte, what this version or an earlier
// one of Tamsel wrote at relativePath for some program path: not a file the
// user made or changed, however little.
bool IsOwnDesktopFile(std::string_view relativePath, std::string_view contents);

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry
// rules and escaped as a string value: the program path can hold blanks,
// quotes, dollars, backslashes and percent signs and still names one file.
std::string QuoteDesktopExecArgument(std::string_view argument);

// One argument for a POSIX shell, in single quotes.
std::string QuoteShellArgument(std::string_view argument);

} // namespace tamsel
