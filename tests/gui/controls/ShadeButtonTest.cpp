#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>
#include <memory>

#include "gui/controls/ColourLabel.h"
#include "gui/controls/ShadeButton.h"
#include "support/GuiTestSupport.h"

namespace tamsel {
namespace {

const FaceColors kGreys{MakeColorRef(160, 160, 160), MakeColorRef(240, 240, 240),
                        MakeColorRef(255, 255, 255)};

// The colour a face puts at (x, y) of the button, (x, y) counted from the top.
QRgb FaceColour(const CDibSurface& face, int x, int y) {
    const unsigned char* row =
        face.PixelData() + static_cast<std::size_t>(face.Height() - 1 - y) * face.RowBytes();
    const unsigned char* entry = face.PaletteEntry(row[x]);
    return qRgb(entry[2], entry[1], entry[0]);
}

class ShadeButton : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        m_window->show();
    }
    CxShadeButton* Make(CxShadeButton::Kind kind = CxShadeButton::KIND_PUSH, int look = 0,
                        QRect place = QRect(10, 10, 100, 30)) {
        auto* button = new CxShadeButton(QStringLiteral("Go"), m_window.get(), kind, look);
        button->setGeometry(place);
        button->show();
        button->BuildFaces(kGreys);
        button->m_captionColor = kBlack;
        button->m_hotCaptionColor = MakeColorRef(255, 0, 0);
        return button;
    }
    static QImage Render(CxShadeButton* button) { return button->grab().toImage(); }
    static void Enter(CxShadeButton* button) {
        QEnterEvent enter(QPointF(50, 15), QPointF(50, 15), QPointF(50, 15));
        QApplication::sendEvent(button, &enter);
    }
    static void Leave(CxShadeButton* button) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(ShadeButton, EachStateShowsItsFace) {
    CxShadeButton* button = Make();
    const QPoint p(20, 24); // bare face: below the caption, inside the borders
    const QImage normal = Render(button);
    EXPECT_EQ(normal.pixel(p), FaceColour(button->FaceNormal(), p.x(), p.y()));
    EXPECT_EQ(button->PaintedCaptionColor(), kBlack);
    // Raised edge: highlight inside the top-left, dark shadow outside the bottom-right.
    EXPECT_EQ(normal.pixel(1, 15), qRgb(255, 255, 255));
    EXPECT_EQ(normal.pixel(99, 15), qRgb(105, 105, 105));

    // Hot: the pointer over it; the lighter face and the hot caption colour.
    Enter(button);
    ASSERT_TRUE(button->IsHot());
    const QImage hot = Render(button);
    EXPECT_EQ(hot.pixel(p), FaceColour(button->FaceHot(), p.x(), p.y()));
    EXPECT_GT(qGray(hot.pixel(p)), qGray(normal.pixel(p)));
    EXPECT_EQ(button->PaintedCaptionColor(), MakeColorRef(255, 0, 0));
    Leave(button);
    EXPECT_FALSE(button->IsHot());

    // Pressed: the hot face one pixel right and down, a sunken edge.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    ASSERT_TRUE(button->isDown());
    EXPECT_FALSE(button->IsHot());
    const QImage pressed = Render(button);
    EXPECT_EQ(pressed.pixel(p), FaceColour(button->FacePressed(), p.x() - 1, p.y() - 1));
    EXPECT_EQ(pressed.pixel(0, 15), qRgb(160, 160, 160)); // shadow outside the top-left
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 15));

    // Disabled: the normal picture, the caption embossed in grey. A button
    // disabled under the pointer is hot again when it comes back only if
    // the pointer is still there.
    Enter(button);
    button->setEnabled(false);
    EXPECT_FALSE(button->IsHot());
    const QImage disabled = Render(button);
    EXPECT_EQ(disabled.pixel(p), FaceColour(button->FaceNormal(), p.x(), p.y()));
    EXPECT_EQ(button->PaintedCaptionColor(), MakeColorRef(109, 109, 109));
    button->setEnabled(true);
    EXPECT_TRUE(button->IsHot());
    button->setEnabled(false);
    Leave(button);
    button->setEnabled(true);
    EXPECT_FALSE(button->IsHot());
    Render(button);
    EXPECT_EQ(button->PaintedCaptionColor(), kBlack);
}

TEST_F(ShadeButton, AFlatButtonShowsBordersOnlyUnderThePointer) {
    CxShadeButton* button = Make(CxShadeButton::KIND_PUSH, CxShadeButton::Flat);
    ASSERT_TRUE(button->IsFlat());
    const QPoint edge(0, 15);
    EXPECT_EQ(Render(button).pixel(edge), FaceColour(button->FaceNormal(), 0, 15));
    Enter(button);
    EXPECT_EQ(Render(button).pixel(edge), qRgb(255, 255, 255)); // one-pixel raised frame
    EXPECT_EQ(Render(button).pixel(1, 15), FaceColour(button->FaceHot(), 1, 15));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(Render(button).pixel(edge), qRgb(160, 160, 160)); // sunken
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 15));
}

TEST_F(ShadeButton, FocusDrawsDottedLinesButNeverMakesItHot) {
    CxShadeButton* button = Make();
    EXPECT_EQ(button->FocusLineH().Width(), 100 - 9);
    EXPECT_EQ(button->FocusLineV().Height(), 30 - 8);
    QApplication::setActiveWindow(m_window.get());
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->IsHot());
    const QImage focused = Render(button);
    const QRgb shadow = qRgb(160, 160, 160), highlight = qRgb(255, 255, 255);
    // Four pixels in: the top line from its left end, the left line from
    // its bottom end, each starting with shadow.
    EXPECT_EQ(focused.pixel(5, 4), shadow);
    EXPECT_EQ(focused.pixel(6, 4), highlight);
    EXPECT_EQ(focused.pixel(5, 26), shadow);
    EXPECT_EQ(focused.pixel(4, 26), shadow);
    EXPECT_EQ(focused.pixel(4, 25), highlight);
    EXPECT_EQ(focused.pixel(96, 26), shadow);
    EXPECT_EQ(button->PaintedCaptionColor(), kBlack);
}

TEST_F(ShadeButton, TheHotIconOnlyUnderThePointer) {
    CxShadeButton* button = Make();
    button->LoadIcons(141, CxShadeButton::ICON_LEFT, 160, 144, 8);
    // 24 pixels, four in from the edge plus the indent, centred in height.
    EXPECT_EQ(button->IconRect(), QRect(12, 3, 24, 24));
    // Rows 5 to 25: the icons, between the focus lines.
    auto iconArea = [&](const QImage& image) { return image.copy(QRect(12, 5, 27, 21)); };
    const QImage normal = iconArea(Render(button));
    QApplication::setActiveWindow(m_window.get());
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(iconArea(Render(button)), normal);
    Enter(button);
    EXPECT_NE(iconArea(Render(button)), normal);

    // Without a disabled icon the normal one is drawn greyed: the green
    // shield turns grey.
    CxShadeButton* plain = Make(CxShadeButton::KIND_PUSH, 0, QRect(10, 60, 100, 30));
    plain->LoadIcons(141, CxShadeButton::ICON_CENTRE, 0, 0, 0);
    EXPECT_EQ(plain->IconRect(), QRect(38, 3, 24, 24));
    const QPoint shield(50, 10);
    const QRgb green = Render(plain).pixel(shield);
    EXPECT_GT(qGreen(green), qRed(green) + 40);
    plain->setEnabled(false);
    const QRgb grey = Render(plain).pixel(shield);
    EXPECT_LT(std::abs(qGreen(grey) - qRed(grey)), 20);
}

TEST_F(ShadeButton, CheckBoxesToggleAndRadioButtonsUncheckTheirGroup) {
    CxShadeButton* push = Make();
    push->setChecked(true);
    EXPECT_FALSE(push->isChecked());
    EXPECT_TRUE(push->IsBordered() && push->IsPushLook());

    CxShadeButton* box = Make(CxShadeButton::KIND_CHECKBOX, 0, QRect(10, 60, 100, 30));
    EXPECT_FALSE(box->IsBordered());
    box->SetTips(QStringLiteral("off"), QStringLiteral("on"));
    EXPECT_EQ(box->toolTip(), "off");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->toolTip(), "on");
    // Pressed inside, released outside: no change.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(50, 15));
    QMouseEvent away(QEvent::MouseMove, QPointF(300, 150), box->mapToGlobal(QPointF(300, 150)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &away);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_TRUE(box->isChecked());
    // The space bar toggles it.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());

    QWidget* group = new QWidget(m_window.get());
    group->setGeometry(120, 0, 280, 200);
    group->show();
    std::vector<CxShadeButton*> radios;
    for (int i = 0; i < 3; ++i) {
        radios.push_back(new CxShadeButton(QString::number(i), group, CxShadeButton::KIND_RADIO));
        radios.back()->setGeometry(0, i * 40, 100, 30);
        radios.back()->show();
        radios.back()->BuildFaces(kGreys);
    }
    QTest::mouseClick(radios[1], Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseClick(radios[2], Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());
    EXPECT_TRUE(radios[2]->isChecked());
    // Checked, a radio button shows the pressed face (not moved: it has no
    // borders); unchecked, the normal one.
    const QPoint p(20, 24);
    EXPECT_EQ(Render(radios[2]).pixel(p), FaceColour(radios[2]->FacePressed(), p.x(), p.y()));
    EXPECT_EQ(Render(radios[0]).pixel(p), FaceColour(radios[0]->FaceNormal(), p.x(), p.y()));
}

class DialogButtons : public test::DialogFixture {};

TEST_F(DialogButtons, TheFourButtonsAreSetUpAsShadeButtons) {
    for (const char* name : {"IDOK", "IDC_BROWSE", "IDC_EXPORT"}) {
        auto* button = Find<CxShadeButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->FaceNormal().IsEmpty()) << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
        EXPECT_EQ(button->m_hotCaptionColor, MakeColorRef(255, 0, 0));
    }
    EXPECT_EQ(Find<CxShadeButton>("IDOK")->IconRect().left(), 12);
    // "Export to TEXT" keeps the plain face and has no focus lines.
    auto* text = Find<CxShadeButton>("IDC_EXPORT_TEXT");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->FaceNormal().IsEmpty());
    EXPECT_TRUE(text->FocusLineH().IsEmpty());
    EXPECT_FALSE(text->grab().isNull());
}

} // namespace
} // namespace tamsel
