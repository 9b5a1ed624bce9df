/*
 * Draws a label that asks for its text colour anew at each paint, or paints as a plain QLabel when
 * no colour query is set.
 */
#include "controls/ColourLabel.h"

namespace tamsel {

QColor ToQColor(COLORREF color) {
    return QColor(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                  static_cast<int>(BlueOf(color)));
}

CColourLabel::CColourLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void CColourLabel::paintEvent(QPaintEvent* event) {
    if (m_colourQuery) {
        m_paintedColour = m_colourQuery();
        QPalette colours = palette();
        const QColor wanted = ToQColor(m_paintedColour);
        // Setting a palette asks for another paint, so an unchanged colour must not set it again.
        if (colours.color(QPalette::WindowText) != wanted) {
            colours.setColor(QPalette::WindowText, wanted);
            colours.setColor(QPalette::Disabled, QPalette::WindowText, wanted);
            setPalette(colours);
        }
    }
    QLabel::paintEvent(event);
}

} // namespace tamsel
