// The clipboard of the Windows window: text read as Unicode, and the
// program's own output written with a mark of its own, so that a hash
// copied from the result area never comes back as a published one.
#pragma once

#include <windows.h>

#include <string>

namespace tamsel::win {

// The registered format that marks text Tamsel itself put there.
UINT ProgramOutputFormat();

// The clipboard's Unicode text; empty when there is none or the clipboard
// cannot be opened.
std::wstring ClipboardUnicodeText(HWND owner);

// Puts text on the clipboard, marked as the program's own output; nothing
// for an empty text.
void CopyProgramOutput(HWND owner, const std::wstring& text);

} // namespace tamsel::win
