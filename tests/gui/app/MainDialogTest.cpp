/*
 * Opens the main dialog through the shared fixture and checks its layout, first state, fonts,
 * links, tab order, text limits, keys and About box. The tests find widgets by object name, send
 * them key, mouse and context menu events, and read the outcome from the widgets themselves.
 * Whatever runs its own event loop, be it a menu, the About box or the file chooser, holds up the
 * step that opens it. Its checks are therefore put on a timer before that step.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/StaticHyperLink.h"
#include "support/GuiTestSupport.h"

namespace tamsel {
namespace {

using test::DialogFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MainDialog : public DialogFixture {};

TEST_F(MainDialog, ControlsStandWhereTheTemplatePutsThem) {
    // Dialog units converted by hand: x * 6 / 4 and y * 13 / 8, rounded to the
    // nearest pixel, halves to even.
    struct Place {
        const char* name;
        int x, y, width, height;
    };
    // Pixels are written out, so the test does not repeat the program's own arithmetic. The top of
    // IDC_EXPORT shows the rounding: 340 units give 340 * 13 / 8 = 552.5, and the half goes to the
    // even 552, where plain rounding up would give 553.
    const Place places[] = {
        {"IDOK", 608, 229, 129, 36},
        {"IDC_BANNER", 0, 0, 760, 110},
        {"IDC_EXPORT", 660, 552, 88, 29},
        {"IDC_EXPORT_TEXT", 490, 552, 111, 29},
        {"IDC_HELP_LINK", 644, 93, 72, 13},
        {"IDC_ABOUT_LINK", 720, 93, 34, 13},
        {"IDC_UPDATE_LINK", 10, 93, 350, 16},
        {"IDC_INPUT_GROUP", 10, 109, 736, 166},
        {"IDC_PATH_LABEL", 21, 133, 150, 18},
        {"IDC_FILE_PATH", 182, 130, 512, 23},
        {"IDC_BROWSE", 705, 130, 32, 23},
        {"IDC_PROGRESS", 21, 299, 716, 29},
        {"IDC_BADGE", 21, 228, 100, 20}, // the badge keeps its bitmap's size
        {"IDC_HASH_LABEL", 20, 171, 152, 18},
        {"IDC_HASH_TEXT", 182, 169, 512, 23},
        {"IDC_RESULT_GROUP", 10, 278, 736, 265},
        {"IDC_FILE_NAME_LABEL", 10, 343, 140, 18},
        {"IDC_GENERATED_LABEL", 10, 453, 140, 18},
        {"IDC_METHOD_LABEL", 12, 380, 140, 18},
        {"IDC_RESULT_METHOD", 182, 377, 555, 23},
        {"IDC_RESULT_FILE", 182, 340, 555, 23},
        {"IDC_RESULT_GENERATED", 182, 450, 555, 23},
        {"IDC_RESULT_VERDICT", 182, 486, 555, 36},
        {"IDC_VERDICT_LABEL", 10, 497, 140, 18},
        {"IDC_HASH_HINT", 182, 197, 512, 18},
        {"IDC_ORIGINAL_LABEL", 10, 418, 140, 18},
        {"IDC_RESULT_ORIGINAL", 182, 414, 555, 23},
        {"IDC_TOOLS_LINK", 10, 561, 394, 18},
    };
    EXPECT_EQ(dialog().size(), QSize(760, 590));
    for (const Place& place : places) {
        QWidget* widget = Find<QWidget>(place.name);
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->pos(), QPoint(place.x, place.y)) << place.name;
        EXPECT_EQ(widget->height(), place.height) << place.name;
        // A link whose bold text is wider than its place grows to the right.
        if (std::string(place.name) == "IDC_ABOUT_LINK")
            EXPECT_GE(widget->width(), place.width) << place.name;
        else
            EXPECT_EQ(widget->width(), place.width) << place.name;
        // Holds for hidden and still empty controls too, as this loop does not ask what is
        // visible.
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << place.name;
    }
}

TEST(RepaintBehindArea, WidensTheLabelRelativeToTheFrameCorner) {
    struct Case {
        QRect label;
        // Subtracted from the label's position, so the area comes out relative to this corner.
        QPoint frame;
        int margin;
        QRect area;
    };
    // In the first case the left edge is 100 - 10 - 50 = 40 and the top 200 - 5 - 50 = 145. The
    // label ends at 149 and 219, both inclusive, which gives 149 - 10 + 50 = 189 and 219 - 5 =
    // 214. The second case doubles the margin and only the top moves, to 95: the sides keep a
    // fixed 50 and the bottom gets nothing. The third shows that the edges may go below zero.
    const Case cases[] = {
        {QRect(100, 200, 50, 20), QPoint(10, 5), 50, QRect(QPoint(40, 145), QPoint(189, 214))},
        {QRect(100, 200, 50, 20), QPoint(10, 5), 100, QRect(QPoint(40, 95), QPoint(189, 214))},
        {QRect(0, 0, 10, 10), QPoint(0, 0), 50, QRect(QPoint(-50, -50), QPoint(59, 9))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepaintBehindArea(c.label, c.frame, c.margin), c.area);
}

TEST_F(MainDialog, StartsInItsInitialState) {
    EXPECT_EQ(dialog().windowTitle(), QString("Tamsel - tamsel.example.org"));
    // Equal bounds leave the user nothing to resize, and the missing maximize button below goes
    // with that.
    EXPECT_EQ(dialog().minimumSize(), dialog().maximumSize()); // fixed size
    EXPECT_FALSE(dialog().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog().windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), "<Drag & Drop your downloaded file here>");
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(),
              "<Enter MD5 or SHA1 or SHA256 hash for the above download file>");
    EXPECT_EQ(Text("IDC_HASH_HINT"), "You will generally find MD5/SHA1/SHA256 hash on the "
                                     "website where you have downloaded above file");
    EXPECT_EQ(dialog().HintColor(), 0u);
    for (const char* name : {"IDC_RESULT_VERDICT", "IDC_RESULT_METHOD", "IDC_RESULT_FILE",
                             "IDC_RESULT_GENERATED", "IDC_RESULT_ORIGINAL", "IDC_UPDATE_LINK"})
        EXPECT_TRUE(Text(name).isEmpty()) << name;

    auto* bar = Find<QProgressBar>("IDC_PROGRESS");
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100);
    // A progress bar one below its minimum counts as reset, so with a minimum of 1 a value of 0
    // fills no part of it.
    EXPECT_LT(bar->value(), bar->minimum()); // shows empty

    EXPECT_FALSE(Find<QPushButton>("IDC_EXPORT")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("IDC_EXPORT_TEXT")->isEnabled());
    // isHidden reads the widget's own hidden state, so it does not depend on whether the dialog is
    // on the screen.
    EXPECT_TRUE(Find<QPushButton>("IDC_EXPORT_TEXT")->isHidden());
    EXPECT_TRUE(Find<QLabel>("IDC_BADGE")->isHidden());
    EXPECT_TRUE(Find<QPushButton>("IDOK")->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("IDOK"));
    // The labels whose colours the dialog chooses are found by their class.
    EXPECT_EQ(dialog().findChildren<CColourLabel*>().size(), 9);
}

TEST_F(MainDialog, FontsAndTooltips) {
    for (const char* name :
         {"IDC_HELP_LINK", "IDC_ABOUT_LINK", "IDC_UPDATE_LINK", "IDC_TOOLS_LINK"}) {
        const QFont font = Find<QWidget>(name)->font();
        EXPECT_TRUE(font.bold()) << name;
        EXPECT_FALSE(font.underline()) << name;
        // A range and not one height, because the font that the system supplies decides the exact
        // figure.
        EXPECT_LE(QFontMetrics(font).height(), 14) << name; // a 14-pixel cell
        EXPECT_GE(QFontMetrics(font).height(), 12) << name;
    }
    EXPECT_LE(QFontMetrics(Find<QWidget>("IDC_RESULT_VERDICT")->font()).height(), 24);
    EXPECT_GE(QFontMetrics(Find<QWidget>("IDC_RESULT_VERDICT")->font()).height(), 21);
    EXPECT_TRUE(Find<QWidget>("IDC_RESULT_VERDICT")->font().bold());

    // The empty tip is a check as well: the About link must have none.
    const std::pair<const char*, const char*> tips[] = {
        {"IDC_FILE_PATH", "You can also Drag and Drop your file here"},
        {"IDC_HASH_TEXT", "Enter MD5 or SHA1 or SHA256 hash for the above download file"},
        {"IDC_HELP_LINK", "Get More Help on Tamsel"},
        {"IDC_ABOUT_LINK", ""},
        {"IDC_UPDATE_LINK", "Download New Version of Tamsel"},
        {"IDC_TOOLS_LINK", "Click here to download more Free Tools from Fenwold"},
        {"IDOK", "Click here to start the File Hash Comparison operation"},
        {"IDC_BROWSE", "Select a First File for Hash comparison"},
        {"IDC_EXPORT", "Save file hash comparison result to HTML/Text file"},
    };
    for (const auto& [name, tip] : tips)
        EXPECT_EQ(Find<QWidget>(name)->toolTip(), QString(tip)) << name;
}

TEST_F(MainDialog, LinkColoursAndTargets) {
    struct LinkCase {
        const char* name;
        COLORREF normal, hover;
        // True only for the About link, which has no address to open; a click on it brings up the
        // About box.
        bool notify;
        QString url;
    };
    const LinkCase links[] = {
        {"IDC_HELP_LINK", MakeColorRef(220, 220, 220), MakeColorRef(255, 0, 0), false,
         "https://tamsel.example.org/"},
        {"IDC_ABOUT_LINK", MakeColorRef(220, 220, 220), MakeColorRef(255, 0, 0), true, ""},
        {"IDC_UPDATE_LINK", MakeColorRef(255, 255, 255), MakeColorRef(255, 0, 0), false,
         "https://tamsel.example.org/"},
        {"IDC_TOOLS_LINK", MakeColorRef(0, 0, 0), MakeColorRef(255, 0, 0), false,
         "https://tamsel.example.org/tools/"},
    };
    for (const LinkCase& link : links) {
        auto* control = Find<CStaticHyperLink>(link.name);
        EXPECT_EQ(control->m_normalColor, link.normal) << link.name;
        EXPECT_EQ(control->m_hoverColor, link.hover) << link.name;
        EXPECT_EQ(control->m_notifyParent, link.notify) << link.name;
        EXPECT_EQ(control->TargetUrl(), link.url) << link.name;
    }
}

TEST_F(MainDialog, TabOrderFollowsTheTemplate) {
    // "Export..." is disabled and "Export to TEXT" hidden: Tab passes them by,
    // as it passes the empty results and the update link without a notice.
    const char* expected[] = {"IDC_FILE_PATH",  "IDC_BROWSE",     "IDC_HASH_TEXT", "IDC_HELP_LINK",
                              "IDC_ABOUT_LINK", "IDC_TOOLS_LINK", "IDOK"};
    // The focus starts on IDOK and the seventh key brings it back there, so the loop covers the
    // whole round. A control that became enabled or visible would add a stop and fail here.
    for (const char* name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString(name));
    }
}

TEST_F(MainDialog, LengthLimitsHoldForTypingAndPasting) {
    struct LimitCase {
        const char* name;
        // Counted in characters, the same for typed and pasted text.
        int limit;
    };
    for (const LimitCase& box :
         {LimitCase{"IDC_FILE_PATH", 520}, LimitCase{"IDC_HASH_TEXT", 140}}) {
        CEditBox* edit = Edit(box.name);
        edit->setFocus();
        edit->selectAll();
        // Types five more than fit: 525 keys leave 520 characters in the path box, and 145 leave
        // 140 in the hash box. Everything was selected first, so the first key replaces the hint
        // text.
        QTest::keyClicks(edit, QString(box.limit + 5, QLatin1Char('a')));
        EXPECT_EQ(edit->toPlainText(), QString(box.limit, QLatin1Char('a'))) << box.name;

        // Pasting into a full box adds nothing; into an empty one, as much as fits.
        QApplication::clipboard()->setText(QString(box.limit * 2, QLatin1Char('b')));
        edit->paste();
        EXPECT_EQ(edit->toPlainText().size(), box.limit) << box.name;
        // The size alone would not show a paste that replaced old text with new; the other letter
        // does.
        EXPECT_FALSE(edit->toPlainText().contains('b')) << box.name;
        edit->selectAll();
        // With everything selected the paste has the whole limit to fill, so 520 of the 1040
        // letters stay in the path box.
        edit->paste();
        EXPECT_EQ(edit->toPlainText(), QString(box.limit, QLatin1Char('b'))) << box.name;
    }
}

TEST_F(MainDialog, TextTheProgramSetsIsKeptWholeBeyondTheLimit) {
    CEditBox* path = Edit("IDC_FILE_PATH");
    const QString longPath = "/" + QString(699, QLatin1Char('p'));
    // The slash and 699 letters make 700 characters, 180 over the 520 that the path box takes from
    // the user.
    path->SetText(longPath);
    EXPECT_EQ(path->toPlainText(), longPath);
    // Over the limit the user can shorten it, not lengthen it.
    path->setFocus();
    path->moveCursor(QTextCursor::End);
    QTest::keyClick(path, Qt::Key_X);
    EXPECT_EQ(path->toPlainText(), longPath);
    QTest::keyClick(path, Qt::Key_Backspace);
    // The 699 characters left are still over the limit; a box that cut its text to the limit on
    // each edit would leave 520.
    EXPECT_EQ(path->toPlainText(), longPath.chopped(1));
}

TEST_F(MainDialog, TheFileChooserLeavesNoSettingsBehind) {
    platform::RestoreDefaultHooks(); // the real file chooser
    bool shown = false;
    QTimer closer;
    // The chooser runs its own event loop inside the click below, so it has to be closed from a
    // timer. The timer repeats because an early tick may come before the chooser is visible.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* chooser = qobject_cast<QFileDialog*>(window);
            if (chooser != nullptr && chooser->isVisible()) {
                shown = true;
                chooser->reject();
            }
        }
    });
    closer.start(20);
    QTest::mouseClick(Find<QPushButton>("IDC_BROWSE"), Qt::LeftButton);
    // Without this the test would also pass if no chooser had come up.
    EXPECT_TRUE(shown);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Qt's file dialog by default keeps its state, such as the last folder, in this file.
    EXPECT_FALSE(QFile::exists(config + "/QtProject.conf"));
}

TEST_F(MainDialog, EnterInsertsALineBreakInABoxAndNeverClosesTheDialog) {
    CEditBox* path = Edit("IDC_FILE_PATH");
    path->setFocus();
    path->moveCursor(QTextCursor::End);
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_TRUE(path->toPlainText().endsWith('\n'));

    Find<QWidget>("IDOK")->setFocus();
    // QDialog answers Return by clicking its default button, here IDOK. That click must not close
    // the dialog, as an ordinary OK button's would.
    QTest::keyClick(&dialog(), Qt::Key_Return);
    EXPECT_TRUE(dialog().isVisible());
    QTest::keyClick(&dialog(), Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
}

TEST_F(MainDialog, ProgramSetTextRaisesNoChangeButTypingDoes) {
    CEditBox* hash = Edit("IDC_HASH_TEXT");
    // Counts from its creation on, so the texts set while the dialog was being opened do not
    // matter.
    QSignalSpy edits(hash, &CEditBox::userEdited);
    hash->SetText("abc");
    EXPECT_EQ(edits.count(), 0);
    hash->setFocus();
    QTest::keyClick(hash, Qt::Key_X);
    EXPECT_EQ(edits.count(), 1);
}

// Runs check on the modal About box once it is up, then closes it with key.
void InspectAboutBox(std::function<void(QDialog*)> check, Qt::Key key) {
    // Has to be queued before the step that opens the box, because that step returns only after
    // the box has closed. The timer keeps its own copy of check, so the caller can pass the same
    // one again.
    QTimer::singleShot(0, [check, key] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        check(box);
        // This key is what closes the box. The callers use Escape once and Return once, so both
        // are shown to work.
        QTest::keyClick(box, key);
    });
}

TEST_F(MainDialog, AboutBoxOpensFromTheLinkAndFromTheMenu) {
    // Counts the boxes that were really inspected: a check that never ran would otherwise pass
    // unnoticed.
    int opened = 0;
    auto check = [&](QDialog* box) {
        ++opened;
        EXPECT_EQ(box->windowTitle(), "About Tamsel");
        auto* title = box->findChild<QLabel*>("IDC_ABOUT_TITLE");
        EXPECT_EQ(title->text(), "Tamsel v6.0");
        EXPECT_TRUE(title->font().bold());
        EXPECT_LE(QFontMetrics(title->font()).height(), 16);
        EXPECT_GT(QFontMetrics(title->font()).height(), QFontMetrics(box->font()).height());
        auto* site = box->findChild<CStaticHyperLink*>("IDC_ABOUT_SITE_LINK");
        EXPECT_EQ(site->text(), "tamsel.example.org");
        EXPECT_EQ(site->toolTip(), "Click here to get the latest version of Tamsel");
        EXPECT_TRUE(site->font().underline());
        EXPECT_TRUE(box->findChild<QLabel*>("IDC_ABOUT_DESCRIPTION")->isHidden());
        EXPECT_EQ(box->findChild<QLabel*>("IDC_ABOUT_PICTURE")->size(), QSize(64, 64));
    };

    auto* about = Find<QWidget>("IDC_ABOUT_LINK");
    InspectAboutBox(check, Qt::Key_Escape);
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // The background's context menu carries the About item, after the
    // trusted keys.
    QTimer::singleShot(0, [&] {
        // Runs inside the menu's own event loop, which the context menu event at the end of the
        // test starts.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu";
            return;
        }
        const QList<QAction*> actions = menu->actions();
        QStringList texts;
        for (const QAction* action : actions)
            texts << action->text();
        EXPECT_EQ(texts, (QStringList{"&Trusted keys and identities...", "&About Tamsel..."}));
        // Queued while the menu is still open, ahead of the key that picks the item, so that it
        // finds the About box once that runs its own loop.
        InspectAboutBox(check, Qt::Key_Return);
        // The last action is the About item, as the list just compared shows; the key below then
        // triggers it.
        menu->setActiveAction(actions.back());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 10),
                            dialog().mapToGlobal(QPoint(300, 10)));
    // Goes straight to the dialog, so the banner that covers this point has no part in it. The
    // call comes back after both the menu and the About box have closed, which lets the count be
    // checked at once.
    QApplication::sendEvent(&dialog(), &event);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(dialog().isVisible());
}

} // namespace
} // namespace tamsel
