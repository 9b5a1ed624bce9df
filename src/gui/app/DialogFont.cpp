/*
 * Picks the dialogs' fonts and widens labels that these fonts would clip. FitLabelToText measures
 * with the label's current font and text, so both must be set before it is called.
 */
#include "gui/app/DialogFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace tamsel {

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families;
    families << QStringLiteral("Segoe UI") << QStringLiteral("Tahoma")
             << QStringLiteral("Liberation Sans") << QStringLiteral("Arimo")
             << QStringLiteral("Arial") << QStringLiteral("Nimbus Sans") << font.family();
    // The system's own face comes last, as the fallback.
    font.setFamilies(families);
    font.setPixelSize(11);
    return font;
}

QFont FontWithCellHeight(const QFont& base, int cellHeight, QFont::Weight weight) {
    QFont font = base;
    font.setWeight(weight);
    font.setUnderline(false);
    int pixelSize = cellHeight;
    font.setPixelSize(pixelSize);
    // Shrinks one pixel at a time until ascent plus descent fit the cell, stopping at size 1 even
    // if they still do not.
    while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight)
        font.setPixelSize(--pixelSize);
    return font;
}

void FitLabelToText(QLabel* label) {
    if (label->text().isEmpty() || label->parentWidget() == nullptr)
        return;
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text()) +
                       2 * label->frameWidth() + 2 * std::max(label->indent(), 0) + 2;
    if (needed <= label->width())
        return;
    QRect area = label->geometry();
    const int parentWidth = label->parentWidget()->width();
    // QRect::right() is the last pixel inside: with right() at 199 and needed 80, the left edge
    // moves to 120.
    if (label->alignment() & Qt::AlignRight)
        area.setLeft(std::max(0, area.right() + 1 - needed));
    else
        area.setWidth(std::min(needed, parentWidth - area.left()));
    label->setGeometry(area);
}

} // namespace tamsel
