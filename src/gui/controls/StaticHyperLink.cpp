#include "gui/controls/StaticHyperLink.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include "gui/controls/ColourLabel.h"
#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

// What assistive tools see of a link: its role, its text (or the name its
// dialog gave it), its address, and a press that follows it.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(CStaticHyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        auto* link = static_cast<CStaticHyperLink*>(widget());
        if (kind == QAccessible::Name)
            return link->accessibleName().isEmpty() ? link->text() : link->accessibleName();
        if (kind == QAccessible::Value)
            return link->TargetUrl();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<CStaticHyperLink*>(widget())->Activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* LinkAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CStaticHyperLink::staticMetaObject.className()) &&
        object->isWidgetType())
        return new AccessibleLink(static_cast<CStaticHyperLink*>(object));
    return nullptr;
}

} // namespace

CStaticHyperLink::CStaticHyperLink(int controlId, QWidget* parent)
    : QLabel(parent), m_controlId(controlId) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LinkAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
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
    if (click)
        Activate();
}

void CStaticHyperLink::Activate() {
    if (m_notifyParent)
        emit linkClicked(m_controlId);
    else
        platform::OpenAddress(QUrl(m_url));
    update();
}

void CStaticHyperLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void CStaticHyperLink::paintEvent(QPaintEvent* event) {
    SetTextColour(this, m_colourOverride.value_or(CurrentColour()));
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard focus shows as the style's dotted frame around the text.
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = contentsRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

} // namespace tamsel
