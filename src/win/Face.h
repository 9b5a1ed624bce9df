// The shaded face the Windows windows paint, from the core's bitmap code:
// the desktop's button colours it is built from, and a surface drawn.
#pragma once

#include <windows.h>

#include "core/paint/DibSurface.h"

namespace tamsel::win {

FaceColors DesktopFace();

// Draws an 8-bit surface with its top left corner at x, y.
void DrawSurface(HDC dc, const CDibSurface& surface, int x, int y);

} // namespace tamsel::win
