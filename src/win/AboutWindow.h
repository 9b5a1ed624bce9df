// The About box of the Windows window: the program's icon, its name and
// version, and the link to the maker's site, over the shaded face, laid out
// from the About template. Modal: it returns when the box is closed.
#pragma once

#include <windows.h>

namespace tamsel::win {

void ShowAboutBox(HINSTANCE instance, HWND owner, UINT dpi);

} // namespace tamsel::win
