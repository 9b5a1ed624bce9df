// A static text that acts as a link: hand cursor, a hover colour, an optional
// tooltip, and a click that opens its address or tells its dialog. From the
// keyboard it is a tab stop that Enter or Space follows, and assistive tools
// see a link that can be pressed.
#pragma once

#include <optional>

#include <QLabel>
#include <QString>

#include "core/paint/ColorRef.h"

namespace tamsel {

class CStaticHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CStaticHyperLink(int controlId, QWidget* parent = nullptr);

    void SetTargetUrl(const QString& url) { m_url = url; }
    QString TargetUrl() const { return m_url; }
    // Acts only while m_tipEnabled is set.
    void SetTipText(const QString& text);
    bool IsHovering() const { return m_hovering; }
    // The colour the text takes now; a dialog may override it.
    COLORREF CurrentColour() const { return m_hovering ? m_hoverColor : m_normalColor; }
    void SetColourOverride(std::optional<COLORREF> colour);
    // Follows the link, as a click does.
    void Activate();

    bool m_notifyParent = false;
    bool m_tipEnabled = false;
    COLORREF m_hoverColor = MakeColorRef(255, 0, 0);
    COLORREF m_normalColor = MakeColorRef(220, 220, 220);

signals:
    // A click in notify mode, with the control's dialog id.
    void linkClicked(int controlId);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetHovering(bool hovering);

    int m_controlId;
    bool m_hovering = false;
    bool m_pressed = false;
    QString m_url;
    std::optional<COLORREF> m_colourOverride;
};

} // namespace tamsel
