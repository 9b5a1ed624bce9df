// A shown value (a result of a run) that the user can select and copy with
// the mouse or the keyboard, and that assistive tools read out.
#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;

namespace tamsel {

// A result value's box: one line in a thin frame over the dialog's face,
// read-only, scrolled by the keyboard or a drag when the value is longer
// than the box (a 128-digit SHA-512 digest), never cut.
class CValueBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CValueBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes a value selectable (a CValueBox or a QLabel): the Tab key stops at
// it while it holds a value, and selects it whole; Ctrl+C copies the
// selection, or the whole value when nothing is selected; its context menu
// offers Copy and Select All.
void MakeValueCopyable(QWidget* value);

// Shows text in value (from its start) and gives it to assistive tools as
// its description (its name says which value it is).
void SetValueText(QWidget* value, const QString& text);

// The text value shows.
QString ValueText(const QWidget* value);

// Tells assistive tools that value's text is news to be read out now.
void AnnounceValue(QWidget* value);

} // namespace tamsel
