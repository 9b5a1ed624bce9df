#pragma once

namespace tamsel {

// Registers the images and icons that are linked into the program. Safe to
// call more than once; the dialogs call it before they load anything.
void EnsureResources();

} // namespace tamsel
