// Puts a DIB surface on a Qt paint device, and the desktop's colours that the
// shaded faces are built from.
#pragma once

#include "core/paint/DibSurface.h"

#include <QImage>

class QPainter;
class QPalette;
class QWidget;

namespace tamsel {

// Draws the whole picture unscaled with its top-left corner at (x, y), each
// index replaced by its colour-table entry. False for an empty surface or a
// painter that is not active.
bool PaintTo(const CDibSurface& surface, QPainter& painter, int x, int y);

// The picture as an upright image in its colours, to keep where the same
// picture is drawn often; a null image for an empty surface.
QImage UprightImage(const CDibSurface& surface);

// The button colours of the palette: shadow = Dark, face = Button,
// highlight = Light. A dark palette's colours would put the dialogs' fixed
// black texts on a dark face, so where the palette's button colour is dark
// the light palette's colours are taken instead.
FaceColors FaceColorsOf(const QPalette& palette);
// The palette's buttons are dark.
bool IsDarkPalette(const QPalette& palette);

// Texts drawn straight onto the face (labels, group titles, result values)
// take the palette's window text colour; on a dark palette that is light, and
// the face is light whatever the palette: those texts are then drawn black.
void KeepTextsLegibleOnFace(QWidget* dialog);

// A dialog's paint: background becomes a new shaded face of the widget's
// whole size, with fresh noise, and is drawn through the area being painted.
void PaintShadedBackground(QWidget* widget, CDibSurface& background);

} // namespace tamsel
