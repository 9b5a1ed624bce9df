// A shown value (a result of a run) that the user can select and copy with
// the mouse or the keyboard, and that assistive tools read out.
#pragma once

#include <QString>

class QLabel;

namespace tamsel {

// Makes label's text selectable: the Tab key stops at it while it holds a
// value, and selects it whole; Ctrl+C copies the selection, or the whole value when nothing is
// selected; its context menu offers Copy and Select All.
void MakeValueCopyable(QLabel* label);

// Shows text in label and gives it to assistive tools as the label's
// description (its name says which value it is).
void SetValueText(QLabel* label, const QString& text);

// Tells assistive tools that label's value is news to be read out now.
void AnnounceValue(QLabel* label);

} // namespace tamsel
