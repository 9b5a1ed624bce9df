#pragma once

#include <QIcon>

namespace tamsel {

// Registers the images and icons that are linked into the program. Safe to
// call more than once; the dialogs call it before they load anything.
void EnsureResources();

// The application icon, in all its sizes.
QIcon AppIcon();

} // namespace tamsel
