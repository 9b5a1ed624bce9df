// The program's dealings with the Windows shell, free of the toolkit: the
// Explorer command for every file, and Notepad for a text report. Windows
// only.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/DesktopFiles.h"

namespace tamsel {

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

// The command under classesRoot's verb; empty when there is none.
std::wstring ReadExplorerVerb(HKEY classesRoot);

// The classes roots the Explorer entry may be under: the user's own
// (HKEY_CURRENT_USER\Software\Classes, which every user may write and which
// Explorer merges into HKEY_CLASSES_ROOT for them), and the machine's
// (HKEY_LOCAL_MACHINE\Software\Classes, for administrators), with their names
// as --unregister gives them. A root that cannot be opened is null.
struct ClassesRoot {
    HKEY key = nullptr;
    std::string name;
};
struct ClassesRoots {
    ClassesRoot user, machine;
};

// The entry for this user, at each start of the window: written in the
// user's classes; a machine-wide one that Tamsel wrote (an earlier version,
// started as administrator) is removed where this user may, so that
// Explorer does not show two. True when the user's entry is written.
bool RegisterExplorerVerbIn(const ClassesRoots& roots, std::wstring_view program);

// --unregister: the entries Tamsel wrote, in both roots, removed; another
// program's command under the verb is kept, and one this user may not
// remove is named with why.
DesktopRemoval UnregisterExplorerVerbIn(const ClassesRoots& roots);

// The same in this system's registry, for the running program.
bool RegisterExplorerVerb(std::wstring_view program);

// Opens the file in the Windows folder's Notepad, without waiting for it;
// false when Notepad cannot be started.
bool OpenInNotepad(const std::string& utf8Path);

} // namespace tamsel

#endif
