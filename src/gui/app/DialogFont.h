#pragma once

#include <QFont>

class QLabel;
class QWidget;

namespace tamsel {

// The dialogs' 8-point font: the platform's sans-serif UI face, preferring
// faces with the narrow metrics the layout was drawn for.
QFont DialogFont();

// A copy of base whose character cell (ascent plus descent) is at most
// cellHeight pixels, as the dialogs' fonts are specified by cell height.
QFont FontWithCellHeight(const QFont& base, int cellHeight, QFont::Weight weight);

// Widens a one-line static text that its font would clip, towards the side
// its alignment leaves free, never past its parent's edges.
void FitLabelToText(QLabel* label);

} // namespace tamsel
