// The program's dealings with the Windows shell, free of the toolkit: its
// command line, its own path, the Explorer command for every file, and
// Notepad for a text report. Windows only.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// The arguments after the program name, in UTF-8, read from the wide command
// line as WindowsArguments reads it.
std::vector<std::string> ProgramArguments();

// The running program's full path, however long; empty on failure.
std::wstring ProgramFilePath();

// The Explorer command's verb key, under a classes root: its name is the
// menu entry's text.
inline constexpr wchar_t kExplorerVerbKey[] = L"*\\Shell\\Tamsel";

// The command that Explorer runs for the menu entry: the program and the
// chosen file, each in quotes, so that blanks in either split nothing.
std::wstring ExplorerVerbCommand(std::wstring_view program);

// Writes the command for program as the default value of
// classesRoot\*\Shell\Tamsel\command; true when written.
bool WriteExplorerVerb(HKEY classesRoot, std::wstring_view program);

// Removes classesRoot\*\Shell\Tamsel and what is under it; true when it was
// there and is gone.
bool RemoveExplorerVerb(HKEY classesRoot);

// Opens the file in the Windows folder's Notepad, without waiting for it;
// false when Notepad cannot be started.
bool OpenInNotepad(const std::string& utf8Path);

// A windowed program started from a console has no output of its own: what
// the command line prints goes to the console it was started from, when
// standard output and error lead nowhere else. Console output as UTF-8.
void UseParentConsole();

} // namespace tamsel

#endif
