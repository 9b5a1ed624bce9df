// A static text whose colour its dialog chooses each time it is painted, over
// the dialog's own background (no fill of its own).
#pragma once

#include <functional>

#include <QLabel>

#include "core/paint/ColorRef.h"

namespace tamsel {

class CColourLabel : public QLabel {
    Q_OBJECT
public:
    using ColourQuery = std::function<COLORREF()>;

    explicit CColourLabel(QWidget* parent = nullptr);
    void SetColourQuery(ColourQuery query) { m_colourQuery = std::move(query); }
    // The colour the label was last painted in.
    COLORREF PaintedColour() const { return m_paintedColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColourQuery m_colourQuery;
    COLORREF m_paintedColour = kBlack;
};

QColor ToQColor(COLORREF color);
COLORREF ToColorRef(const QColor& color);

// Makes label draw its text in color from its next paint on; called from a
// paint handler, it changes nothing when the colour is already right.
void SetTextColour(QLabel* label, COLORREF color);

} // namespace tamsel
