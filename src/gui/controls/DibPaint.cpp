/*
 * Turns 8-bit DIB surfaces into Qt images, draws them, and derives the shaded faces' colours from
 * the palette. One darkness test decides both the face colours and the text colours, which keeps
 * the two in step.
 */
#include "gui/controls/DibPaint.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "gui/controls/ColourLabel.h"

namespace tamsel {
namespace {

// The light palette's button colours, as the desktop's default light theme
// has them.
constexpr FaceColors kLightFace{MakeColorRef(160, 160, 160), MakeColorRef(240, 240, 240),
                                MakeColorRef(255, 255, 255)};

} // namespace

bool IsDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255. The Active group is read so that the answer is the same while
    // the window is inactive or disabled.
    return palette.color(QPalette::Active, QPalette::Button).lightness() < 160;
}

QImage UprightImage(const CDibSurface& surface) {
    if (surface.IsEmpty() || surface.BitsPerPixel() != 8 || surface.Width() <= 0 ||
        surface.Height() <= 0)
        return {};
    QList<QRgb> colours(surface.PaletteCount());
    for (int i = 0; i < surface.PaletteCount(); ++i) {
        const unsigned char* entry = surface.PaletteEntry(i);
        // Colour-table entries hold blue, green, red in that order, while qRgb takes red first.
        colours[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    // The rows are stored bottom row first: the image over them stands on its
    // head and is turned upright.
    QImage stored(surface.PixelData(), surface.Width(), surface.Height(),
                  static_cast<qsizetype>(surface.RowBytes()), QImage::Format_Indexed8);
    stored.setColorTable(colours);
    return stored.mirrored(false, true);
}

bool PaintTo(const CDibSurface& surface, QPainter& painter, int x, int y) {
    if (surface.IsEmpty() || !painter.isActive() || surface.BitsPerPixel() != 8)
        return false;
    // A surface without width or height still counts as painted; there is just nothing to draw.
    if (surface.Width() > 0 && surface.Height() > 0)
        painter.drawImage(x, y, UprightImage(surface));
    return true;
}

FaceColors FaceColorsOf(const QPalette& palette) {
    if (IsDarkPalette(palette))
        return kLightFace;
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    return {ToColorRef(palette.color(QPalette::Active, QPalette::Dark)), ToColorRef(face),
            ToColorRef(palette.color(QPalette::Active, QPalette::Light))};
}

void KeepTextsLegibleOnFace(QWidget* dialog) {
    QPalette colours = dialog->palette();
    if (!IsDarkPalette(colours))
        return;
    // The Button colour is left dark on purpose: IsDarkPalette and FaceColorsOf must go on
    // choosing the light face for this dialog and the children that inherit its palette.
    colours.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(109, 109, 109));
    dialog->setPalette(colours);
}

void PaintShadedBackground(QWidget* widget, CDibSurface& background) {
    FillShadedFace(background, widget->width(), widget->height(), FaceColorsOf(widget->palette()));
    // Qt allows painting on a widget only during its paint event, so the caller has to be a paint
    // handler.
    QPainter painter(widget);
    PaintTo(background, painter, 0, 0);
}

} // namespace tamsel
