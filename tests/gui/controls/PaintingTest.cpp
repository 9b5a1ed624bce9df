/*
 * Renders the dialogs into images and judges the pixels: text contrast, the slope and tint of the
 * background, the extent of a partial repaint and the scaling of the banner. The Painting tests
 * run twice, under the application's own palette and a dark one, which is set before the fixture
 * builds the dialog and undone after the fixture's clean-up. Luminance maps a pixel to a
 * brightness from 0 to 1, on which the contrast and slope checks rest.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <vector>

#include "gui/app/AboutDlg.h"
#include "support/GuiTestSupport.h"

namespace tamsel {
namespace {

double Luminance(QRgb pixel) {
    // Undoes the sRGB curve so that the channels can be added as linear light. The weights sum to
    // 1, so a grey keeps its channel's linear value: 53 gives about 0.036 and 230 about 0.79.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
           0.0722 * linear(qBlue(pixel));
}

// The contrast of a text against what it stands on, as a screenshot shows
// it: the face is the median of the area, the text its pixel farthest from
// the face.
double TextContrast(const QImage& shot, const QRect& area) {
    std::vector<double> values;
    // QRect's right and bottom are its last pixels, hence <=. The area must not be empty and must
    // lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            values.push_back(Luminance(shot.pixel(x, y)));
    }
    std::sort(values.begin(), values.end());
    // The median is the face as long as the text covers less than half of the area.
    const double face = values[values.size() / 2];
    const double text = std::abs(values.front() - face) > std::abs(values.back() - face)
                            ? values.front()
                            : values.back();
    // This is the WCAG contrast ratio, from 1 for equal colours to 21 for black on white. The dark
    // palette's 230 on 53 gives 0.84 / 0.086, about 9.8.
    return (std::max(face, text) + 0.05) / (std::min(face, text) + 0.05);
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    return dark;
}

// The dialogs under the desktop's palette, light or dark.
class Painting : public test::DialogFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        m_saved = QApplication::palette();
        if (GetParam())
            QApplication::setPalette(DarkPalette());
        DialogFixture::SetUp();
        dialog().show();
    }
    void TearDown() override {
        DialogFixture::TearDown();
        QApplication::setPalette(m_saved);
    }
    QImage Shot(QWidget* widget) {
        QImage image(widget->size(), QImage::Format_ARGB32);
        widget->render(&image);
        return image;
    }
    QPalette m_saved;
};

TEST_P(Painting, EveryTextStandsOutFromTheFace) {
    const QImage shot = Shot(&dialog());
    for (const char* name : {"IDC_PATH_LABEL", "IDC_HASH_LABEL", "IDC_FILE_NAME_LABEL",
                             "IDC_GENERATED_LABEL", "IDC_METHOD_LABEL", "IDC_ORIGINAL_LABEL",
                             "IDC_VERDICT_LABEL", "IDC_HASH_HINT", "IDC_TOOLS_LINK"}) {
        QLabel* label = Find<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        // geometry() is relative to the parent, so a label must be a direct child of the dialog
        // for it to fit the shot.
        EXPECT_GE(TextContrast(shot, label->geometry()), 4.5) << name;
    }
    CAboutDlg about(&dialog());
    about.show();
    const QImage aboutShot = Shot(&about);
    for (const char* name : {"IDC_ABOUT_TITLE", "IDC_ABOUT_SITE_LINK"}) {
        QWidget* label = about.findChild<QWidget*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GE(TextContrast(aboutShot, label->geometry()), 4.5) << name;
    }
}

TEST_P(Painting, TheFaceRunsFromLightAtTheTopLeftToDarkAtTheBottomRight) {
    const QImage shot = Shot(&dialog());
    const int w = shot.width(), h = shot.height();
    // Corners below the banner and away from the controls.
    const double topLeft = Luminance(shot.pixel(3, 120));
    const double bottomRight = Luminance(shot.pixel(w - 3, h - 3));
    EXPECT_GT(topLeft, bottomRight + 0.2);
    // Tinted toward green.
    const QRgb middle = shot.pixel(w / 2, h - 3);
    EXPECT_GT(qGreen(middle), qRed(middle));
    EXPECT_GT(qGreen(middle), qBlue(middle));
}

// The test names end in Light for false and Dark for true instead of an index.
INSTANTIATE_TEST_SUITE_P(Palette, Painting, ::testing::Values(false, true),
                         [](const auto& palette) { return palette.param ? "Dark" : "Light"; });

class Background : public test::DialogFixture {};

TEST_F(Background, APartialRepaintRenewsTheNoiseOnlyInsideItsRegion) {
    dialog().show();
    QImage before(dialog().size(), QImage::Format_ARGB32);
    dialog().render(&before);
    // QImage copies on write, so the second render leaves before untouched.
    QImage after = before;
    const QRect region(20, 215, 140, 20); // bare face left of the hint line
    // The offset puts the region at its own place in the image; without it the piece would land in
    // the top left corner.
    dialog().render(&after, region.topLeft(), QRegion(region));
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const bool changed = before.pixel(x, y) != after.pixel(x, y);
            (region.contains(x, y) ? changedInside : changedOutside) += changed ? 1 : 0;
        }
    }
    EXPECT_EQ(changedOutside, 0);
    // Fresh noise may repeat a pixel's old value, so only more than half of the 2800 pixels must
    // differ.
    EXPECT_GT(changedInside, region.width() * region.height() / 2);
}

TEST_F(Background, TheBannerFollowsTheClientWidth) {
    QLabel* banner = Find<QLabel>("IDC_BANNER");
    const QSize first = banner->size();
    const int width = dialog().width();
    ASSERT_EQ(first.width(), width);
    dialog().setFixedSize(2 * width, dialog().height());
    EXPECT_EQ(banner->width(), 2 * width);
    EXPECT_EQ(banner->height(), first.height() * 2);
    dialog().setFixedSize(width + 7, dialog().height());
    // With a first banner of 760 by 110, a width of 767 gives 110 * 767 / 760 = 111.01, so 111.
    // Multiplying first matters, as 767 / 760 alone would be cut to 1.
    EXPECT_EQ(banner->height(), first.height() * (width + 7) / width); // fractions dropped
    // A minimised dialog leaves it as it is.
    dialog().setWindowState(Qt::WindowMinimized);
    dialog().setFixedSize(width, dialog().height());
    // Had the banner followed, it would be 760 wide again, not 767.
    EXPECT_EQ(banner->width(), width + 7);
}

TEST(BackgroundBeforeInitialisation, ASizeChangeIsIgnored) {
    CMarrowbyDlg dialog; // never created: no controls, no banner
    dialog.setFixedSize(300, 200);
    dialog.setFixedSize(600, 200);
    QImage image(dialog.size(), QImage::Format_ARGB32);
    dialog.render(&image);
    // The background is painted even without controls, and its slope makes opposite corners
    // differ.
    EXPECT_NE(image.pixel(5, 5), image.pixel(595, 195));
}

} // namespace
} // namespace tamsel
