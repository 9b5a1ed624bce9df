/*
 * Draws a push, check or radio button from prepared 8-bit faces instead of the desktop style.
 * BuildFaces makes the faces and focus lines, LoadIcons places the icon, and the mouse handlers
 * keep the hot flag that Draw combines with Qt's own down, checked, enabled and focus states. Both
 * preparing calls use the button's size and focus inset as they are at that moment, so they belong
 * after these are set and again after a change. Where a face is still empty, Draw fills the button
 * with the plain face colour.
 */
#include "gui/controls/ShadeButton.h"

#include <QEnterEvent>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "gui/app/DialogFont.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/DibPaint.h"

namespace tamsel {
namespace {

// The edges' darkest colour, below the shadow.
constexpr COLORREF kDarkShadow = MakeColorRef(105, 105, 105);
// Greyed caption text.
constexpr COLORREF kGrayText = MakeColorRef(109, 109, 109);

QPixmap LoadIcon(int id) {
    // Id 0 stands for no icon. A picture that cannot be loaded gives a null pixmap too, so callers
    // test only isNull().
    if (id == 0)
        return {};
    return QPixmap(QStringLiteral(":/icons/%1.png").arg(id));
}

} // namespace

CxShadeButton::CxShadeButton(const QString& caption, QWidget* parent, Kind kind, int look)
    : QPushButton(caption, parent), m_kind(kind) {
    // look is a set of bit flags. If both alignments are given, left wins; with neither, the
    // caption is centred.
    m_pushLook = (look & PushLike) != 0;
    m_flatLook = (look & Flat) != 0;
    m_textFormat = (look & AlignLeft)    ? Qt::AlignLeft
                   : (look & AlignRight) ? Qt::AlignRight
                                         : Qt::AlignHCenter;
    if (m_kind == KIND_PUSH) {
        m_pushLook = true;
    } else {
        setCheckable(true);
        // The radio buttons of one parent uncheck each other.
        setAutoExclusive(m_kind == KIND_RADIO);
    }
    // m_bordered is both the switch for the edge and the offset at which the pressed face is
    // drawn, so without the push look the face stays put.
    if (!m_pushLook)
        m_bordered = 0;
    // The faces are light whatever the palette; so is the caption's ground.
    if (!IsDarkPalette(palette()))
        m_captionColor = ToColorRef(palette().color(QPalette::ButtonText));
    // Set here as well as in BuildFaces, because Draw needs valid colours for its plain fill and
    // edges even before any face exists.
    m_colors = FaceColorsOf(palette());
    setMouseTracking(true); // the move after a release makes the button hot again
    // Qt no longer clears the background first, so each paint has to cover every pixel; paintEvent
    // does so by copying a buffer of the full size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::toggled, this, [this] { UpdateTip(); });
}

bool CxShadeButton::SetCaptionFont(const QString& face, int height, int weight, bool italic,
                                   bool underline) {
    QFont base = font();
    // The dialogs' own face stands for the platform's shell dialog font.
    if (face != QLatin1String("MS Shell Dlg"))
        base.setFamily(face);
    QFont caption = FontWithCellHeight(base, height, static_cast<QFont::Weight>(weight));
    caption.setItalic(italic);
    caption.setUnderline(underline);
    m_captionFont = caption;
    m_hasCaptionFont = true;
    update();
    return true;
}

void CxShadeButton::SetTips(const QString& text, const QString& checkedText) {
    m_tipText = text;
    m_tipTextChecked = checkedText;
    UpdateTip();
}

void CxShadeButton::UpdateTip() {
    // An empty checked text means that one tip serves both states.
    setToolTip(isChecked() && !m_tipTextChecked.isEmpty() ? m_tipTextChecked : m_tipText);
}

void CxShadeButton::BuildFaces(const FaceColors& colors) {
    m_colors = colors;
    const int w = width(), h = height(), m = m_focusInset;
    // The lines fit the rectangle that Draw insets by m. With w = 80, h = 24 and m = 4 the
    // horizontal line is 71 pixels long and the vertical one 16. The lower bound of 1 keeps a very
    // small button from asking for an empty or negative size.
    m_focusLineH.Allocate(std::max(w - 2 * m - 1, 1), 1, 8);
    m_focusLineV.Allocate(1, std::max(h - 2 * m, 1), 8);
    m_faceNormal.Allocate(w, h, 8);
    for (CDibSurface* surface : {&m_focusLineH, &m_focusLineV, &m_faceNormal})
        BuildColorRamp(*surface, colors);
    m_faceNormal.TintPalette(kFaceTint, kFaceTintPercent);
    // Dotted shadow and highlight: 0, 255, 0, ... from the left and the bottom.
    for (CDibSurface* line : {&m_focusLineH, &m_focusLineV}) {
        unsigned char* pixels = line->PixelData();
        const int count = line == &m_focusLineH ? line->Width() : line->Height();
        // In the vertical line each pixel begins a new stored row, so the step is the row's full
        // byte length.
        const std::size_t step = line == &m_focusLineH ? 1 : line->RowBytes();
        for (int i = 0; i < count; ++i)
            pixels[static_cast<std::size_t>(i) * step] = (i % 2 == 0) ? 0 : 255;
    }
    FillBumpNoise(m_faceNormal);
    // The noise is made once and copied, so the grain does not jump when the button changes state.
    // The disabled face is copied before the hot tint is applied.
    m_faceDisabled.CopyFrom(m_faceNormal);
    m_faceHot.CopyFrom(m_faceNormal);
    m_faceHot.TintPalette(colors.highlight, 20);
    m_facePressed.CopyFrom(m_faceHot);
    update();
}

void CxShadeButton::LoadIcons(int normalId, int placement, int disabledId, int hotId, int indent) {
    m_iconNormal = LoadIcon(normalId);
    m_iconHot = {};
    m_iconDisabled = {};
    m_iconRect = {};
    if (m_iconNormal.isNull())
        return;
    // Halving and doubling rounds odd sizes down: a 17-pixel icon gets a 16-pixel rectangle. A
    // 32-pixel icon centred in a width of 80 starts at 40 - 16 = 24; one larger than the button
    // starts at 0.
    const int xh = m_iconNormal.width() / 2, yh = m_iconNormal.height() / 2;
    const int w = width(), h = height();
    int dx = 0;
    if (placement == ICON_LEFT) {
        m_iconPlacement = ICON_LEFT;
        dx = m_focusInset + indent;
    } else {
        m_iconPlacement = ICON_CENTRE;
        dx = std::max(w / 2 - xh, 0);
    }
    const int dy = std::max(h / 2 - yh, 0);
    m_iconRect = QRect(dx, dy, 2 * xh, 2 * yh);
    m_iconHot = LoadIcon(hotId);
    // The hot icon falls back to the normal one here. A missing disabled icon stays null, and Draw
    // then derives a greyed one from the normal icon.
    if (m_iconHot.isNull())
        m_iconHot = m_iconNormal;
    m_iconDisabled = LoadIcon(disabledId);
    update();
}

void CxShadeButton::enterEvent(QEnterEvent* event) {
    // Dragging back onto a button that is held down must not light it up under the pressed look.
    if (!isDown()) {
        m_hot = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void CxShadeButton::leaveEvent(QEvent* event) {
    m_hot = false;
    update();
    QPushButton::leaveEvent(event);
}

void CxShadeButton::mousePressEvent(QMouseEvent* event) {
    // A press ends the hot state; the pressed look takes over.
    m_hot = false;
    QPushButton::mousePressEvent(event);
}

void CxShadeButton::mouseMoveEvent(QMouseEvent* event) {
    // Testing m_hot first spares a repaint on every further move.
    if (event->buttons() == Qt::NoButton && !m_hot &&
        rect().contains(event->position().toPoint())) {
        m_hot = true;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CxShadeButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // A disabled button hears nothing of the pointer: when it comes back,
    // it is hot only if the pointer is over it then (a run disables Verify
    // under the pointer, which may have left by the end).
    if (event->type() == QEvent::EnabledChange)
        m_hot = isEnabled() && underMouse();
}

// The second pair of lines overwrites the two corners it shares with the first. For r from (0, 0)
// to (10, 6) the lines run along columns 0 and 9 and rows 0 and 5.
void CxShadeButton::DrawFrame(QPainter& painter, const QRect& r, COLORREF topLeft,
                              COLORREF bottomRight) const {
    // r in window terms: right and bottom lie just outside.
    painter.setPen(ToQColor(topLeft));
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(ToQColor(bottomRight));
    painter.drawLine(r.left(), r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom() - 1);
}

// Two nested one-pixel frames make the edge; swapping light and dark turns it from raised to
// sunken.
void CxShadeButton::DrawEdge(QPainter& painter, const QRect& r, bool raised) const {
    const QRect inner(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1));
    if (raised) {
        DrawFrame(painter, r, m_colors.face, kDarkShadow);
        DrawFrame(painter, inner, m_colors.highlight, m_colors.shadow);
    } else {
        DrawFrame(painter, r, m_colors.shadow, m_colors.highlight);
        DrawFrame(painter, inner, kDarkShadow, m_colors.face);
    }
}

void CxShadeButton::paintEvent(QPaintEvent*) {
    // Composed off-screen, then copied in one step.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        // The inner block ends this painter before the buffer is copied to the widget.
        QPainter painter(&buffer);
        Draw(painter);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

// Works from back to front: face, icon, edge, focus lines, caption. The disabled branch returns
// early and so shows no focus lines.
void CxShadeButton::Draw(QPainter& painter) {
    // R and T in window terms: right and bottom are the first pixel outside.
    QRect r(QPoint(0, 0), QPoint(width(), height()));
    const int inset = m_focusInset;
    QRect t(QPoint(r.left() + inset + 2, r.top()), QPoint(r.right() - inset - 2, r.bottom()));
    painter.setFont(m_hasCaptionFont ? m_captionFont : font());
    if (!m_iconNormal.isNull()) {
        if (m_iconPlacement == ICON_LEFT) {
            t.setLeft(t.left() + m_iconRect.width());
        } else {
            // A centred icon pushes the caption below it. With height 60, a 32-pixel icon and
            // inset 4, the icon starts at 14 and the caption area runs from 46 to 55.
            t.setTop(t.top() + m_iconRect.top() + m_iconRect.height());
            t.setBottom(t.bottom() - (inset + 1));
        }
    }
    const QRect whole(0, 0, width(), height());
    auto caption = [&](const QRect& area, COLORREF color) {
        m_paintedCaptionColor = color;
        painter.setPen(ToQColor(color));
        painter.drawText(
            area, static_cast<int>(m_textFormat | Qt::AlignVCenter | Qt::TextSingleLine), text());
    };

    if (!isEnabled()) {
        if (m_faceDisabled.IsEmpty())
            painter.fillRect(whole, ToQColor(m_colors.face));
        else
            PaintTo(m_faceDisabled, painter, 0, 0);
        if (!m_iconDisabled.isNull())
            painter.drawPixmap(m_iconRect.topLeft(), m_iconDisabled);
        else if (!m_iconNormal.isNull())
            painter.drawPixmap(m_iconRect.topLeft(),
                               QIcon(m_iconNormal).pixmap(m_iconNormal.size(), QIcon::Disabled));
        if (m_bordered != 0 && !m_flatLook)
            DrawEdge(painter, r, true);
        // The light copy goes first and the grey one a pixel up and left over it, which leaves a
        // light rim that looks engraved. The grey is then also the recorded caption colour.
        caption(t, m_colors.highlight);
        caption(t.translated(-1, -1), kGrayText);
        return;
    }

    // A checked box or radio button keeps the pressed look after the mouse is released.
    if (isDown() || (isCheckable() && isChecked())) {
        if (m_facePressed.IsEmpty())
            painter.fillRect(whole, ToQColor(m_colors.face));
        else
            PaintTo(m_facePressed, painter, m_bordered, m_bordered);
        if (!m_iconNormal.isNull())
            painter.drawPixmap(m_iconRect.topLeft() + (m_pushLook ? QPoint(1, 1) : QPoint()),
                               m_iconNormal);
        if (m_pushLook)
            t.translate(1, 1);
        // The frame also covers the strip at the top and left that the shifted face leaves bare:
        // with an offset of 1, row 0 and column 0.
        if (m_bordered != 0) {
            if (m_flatLook)
                DrawFrame(painter, r, m_colors.shadow, m_colors.highlight);
            else
                DrawEdge(painter, r, false);
        }
    } else {
        if (m_faceNormal.IsEmpty())
            painter.fillRect(whole, ToQColor(m_colors.face));
        else
            PaintTo(m_hot && !m_faceHot.IsEmpty() ? m_faceHot : m_faceNormal, painter, 0, 0);
        // The hot image at its own size, two pixels larger than the normal.
        const QPixmap& icon = m_hot && !m_iconHot.isNull() ? m_iconHot : m_iconNormal;
        if (!icon.isNull())
            painter.drawPixmap(m_iconRect.topLeft(), icon);
        // A flat button shows its edge only while hot.
        if (m_bordered != 0 && (m_hot || !m_flatLook)) {
            if (isDefault()) {
                DrawEdge(painter, r, false);
                // Moved in by one pixel, the raised edge covers the inner ring of the sunken one,
                // so a default button gains a single extra outline.
                r.adjust(1, 1, -1, -1);
                DrawEdge(painter, r, true);
            } else if (m_flatLook) {
                DrawFrame(painter, r, m_colors.highlight, m_colors.shadow);
            } else {
                DrawEdge(painter, r, true);
            }
        }
    }

    if (hasFocus() && inset > 0) {
        // For a plain 80 by 24 button with inset 4, the vertical lines stand at x = 4 and 76 and
        // the horizontal ones fill 5 to 75 between them.
        r.adjust(inset, inset, -inset, -inset);
        PaintTo(m_focusLineH, painter, r.left() + 1, r.top());
        PaintTo(m_focusLineH, painter, r.left() + 1, r.bottom());
        PaintTo(m_focusLineV, painter, r.left(), r.top() + 1);
        PaintTo(m_focusLineV, painter, r.right(), r.top() + 1);
    }
    // A press clears m_hot, but a checked button under the pointer can be hot again and then takes
    // the hot caption colour on its pressed face.
    caption(t, m_hot ? m_hotCaptionColor : m_captionColor);
}

} // namespace tamsel
