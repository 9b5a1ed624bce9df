/*
 * Converts colours between COLORREF and QColor and lets a label ask for its colour at paint time.
 * The paint handler calls the query, remembers the answer, puts it into the palette and only then
 * lets QLabel draw the text.
 */
#include "gui/controls/ColourLabel.h"

namespace tamsel {

QColor ToQColor(COLORREF color) {
    return QColor(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                  static_cast<int>(BlueOf(color)));
}

COLORREF ToColorRef(const QColor& color) {
    return MakeColorRef(static_cast<unsigned>(color.red()), static_cast<unsigned>(color.green()),
                        static_cast<unsigned>(color.blue()));
}

CColourLabel::CColourLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void SetTextColour(QLabel* label, COLORREF color) {
    const QColor wanted = ToQColor(color);
    QPalette colours = label->palette();
    // Setting a palette schedules another paint, so without this return a label coloured from its
    // paint handler would keep repainting itself.
    if (colours.color(QPalette::WindowText) == wanted)
        return;
    colours.setColor(QPalette::WindowText, wanted);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, wanted);
    label->setPalette(colours);
}

void CColourLabel::paintEvent(QPaintEvent* event) {
    if (m_colourQuery) {
        m_paintedColour = m_colourQuery();
        SetTextColour(this, m_paintedColour);
    }
    QLabel::paintEvent(event);
}

} // namespace tamsel
