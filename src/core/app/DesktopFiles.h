// The files through which a Linux desktop offers "open in Tamsel" for any
// file: an Open With entry, a Dolphin service menu, a Nautilus script and a
// Nemo action. Their texts only, as plain functions safe on any thread;
// writing them is the dialog's business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

struct DesktopFile {
    std::string relativePath; // below the user's data folder
    std::string contents;
    bool executable;
};

std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath);

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry
// rules and escaped as a string value: the program path can hold blanks,
// quotes, dollars, backslashes and percent signs and still names one file.
std::string QuoteDesktopExecArgument(std::string_view argument);

// One argument for a POSIX shell, in single quotes.
std::string QuoteShellArgument(std::string_view argument);

} // namespace tamsel
