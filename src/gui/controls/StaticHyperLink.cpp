#include "gui/controls/StaticHyperLink.h"

#include <QMouseEvent>
#include <QUrl>

#include "gui/controls/ColourLabel.h"
#include "gui/platform/Platform.h"

namespace tamsel {

CStaticHyperLink::CStaticHyperLink(int controlId, QWidget* parent)
    : QLabel(parent), m_controlId(controlId) {
    // Until its dialog gives it a font of its own, the link shows underlined.
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void CStaticHyperLink::SetTipText(const QString& text) {
    if (m_tipEnabled)
        setToolTip(text);
}

void CStaticHyperLink::SetColourOverride(std::optional<COLORREF> colour) {
    m_colourOverride = colour;
    update();
}

void CStaticHyperLink::SetHovering(bool hovering) {
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    repaint();
}

void CStaticHyperLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetHovering(true);
}

void CStaticHyperLink::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetHovering(false);
}

void CStaticHyperLink::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CStaticHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!click)
        return;
    if (m_notifyParent)
        emit linkClicked(m_controlId);
    else
        platform::OpenAddress(QUrl(m_url));
    update();
}

void CStaticHyperLink::paintEvent(QPaintEvent* event) {
    SetTextColour(this, m_colourOverride.value_or(CurrentColour()));
    QLabel::paintEvent(event);
}

} // namespace tamsel
