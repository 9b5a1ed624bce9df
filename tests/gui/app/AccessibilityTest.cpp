#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/app/AboutDlg.h"
#include "gui/controls/StaticHyperLink.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const QString kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"

struct Expected {
    const char* name;
    QAccessible::Role role;
    QString accessibleName;
};

void ExpectNamesAndRoles(QWidget* dialog, const std::vector<Expected>& table) {
    for (const Expected& row : table) {
        auto* widget = dialog->findChild<QWidget*>(row.name);
        ASSERT_NE(widget, nullptr) << row.name;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->role(), row.role) << row.name;
        EXPECT_EQ(control->text(QAccessible::Name), row.accessibleName) << row.name;
    }
    // Nothing that the user can see is left without a name.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // The etched lines are decoration only.
        if (widget->objectName().startsWith("ID") && !widget->objectName().contains("_LINE_") &&
            widget->isVisibleTo(dialog)) {
            EXPECT_FALSE(
                QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                << widget->objectName().toStdString();
        }
    }
}

// Every accessibility event that the program hands to the screen reader.
// (Qt passes them on only while one listens, which no test platform can
// pretend.)
struct AccessibleEvent {
    QAccessible::Event type;
    QObject* object;
    QString description;
};
// Runs check on the modal dialog or menu that the next step opens, then
// closes it.
void OnNextPopup(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            popup = QApplication::activeModalWidget();
        ASSERT_NE(popup, nullptr);
        check(popup);
        popup->close();
    });
}

class Accessibility : public test::DialogFixture {
protected:
    void Tab(int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QString FocusName() { return QApplication::focusWidget()->objectName(); }
};

TEST_F(Accessibility, EveryControlOfBothDialogsHasItsNameAndRole) {
    using enum QAccessible::Role;
    ExpectNamesAndRoles(
        &dialog(), {
                       {"IDOK", Button, "Verify Hash"},
                       {"IDC_EXPORT", Button, "Export..."},
                       {"IDC_BROWSE", Button, "Browse for the download file"},
                       {"IDC_FILE_PATH", EditableText, "Download File Path"},
                       {"IDC_HASH_TEXT", EditableText, "Hash Text"},
                       {"IDC_PATH_LABEL", StaticText, "Download File Path:"},
                       {"IDC_HASH_HINT", StaticText,
                        "You will generally find MD5/SHA1/SHA256 hash on the website where you "
                        "have downloaded above file"},
                       {"IDC_HELP_LINK", Link, "Show Help"},
                       {"IDC_ABOUT_LINK", Link, "About"},
                       {"IDC_UPDATE_LINK", Link, "Update notice"},
                       {"IDC_TOOLS_LINK", Link, "Download 100+ Free Security Tools from Fenwold"},
                       {"IDC_PROGRESS", ProgressBar, "Progress"},
                       {"IDC_BANNER", Graphic, "Tamsel banner"},
                       {"IDC_INPUT_GROUP", Grouping, "Input"},
                       {"IDC_RESULT_GROUP", Grouping, "Result"},
                       {"IDC_RESULT_FILE", EditableText, "File name"},
                       {"IDC_RESULT_METHOD", EditableText, "Hash Method"},
                       {"IDC_RESULT_ORIGINAL", EditableText, "Original Hash"},
                       {"IDC_RESULT_GENERATED", EditableText, "Generated Hash"},
                       {"IDC_RESULT_VERDICT", StaticText, "Result of Verification"},
                   });
    // The labels name the boxes and values beside them.
    for (const auto& [label, control] : {std::pair{"IDC_PATH_LABEL", "IDC_FILE_PATH"},
                                         {"IDC_HASH_LABEL", "IDC_HASH_TEXT"},
                                         {"IDC_ORIGINAL_LABEL", "IDC_RESULT_ORIGINAL"},
                                         {"IDC_VERDICT_LABEL", "IDC_RESULT_VERDICT"}}) {
        const auto relations = QAccessible::queryAccessibleInterface(Find<QWidget>(control))
                                   ->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1) << control;
        EXPECT_EQ(relations[0].first->object(), Find<QWidget>(label)) << control;
    }
    // A link can be pressed, as a click does.
    QAccessibleInterface* help =
        QAccessible::queryAccessibleInterface(Find<QWidget>("IDC_HELP_LINK"));
    EXPECT_EQ(help->text(QAccessible::Value), "https://tamsel.example.org/");
    EXPECT_TRUE(help->state().linked);
    ASSERT_TRUE(
        help->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl("https://tamsel.example.org/")});

    CAboutDlg about(&dialog());
    ExpectNamesAndRoles(&about, {
                                    {"IDC_ABOUT_TITLE", StaticText, "Tamsel v6.0"},
                                    {"IDC_ABOUT_SITE_LINK", Link, "Product page"},
                                    {"IDC_ABOUT_PICTURE", Graphic, "Tamsel"},
                                });
}

TEST_F(Accessibility, TheVerdictIsAnnouncedAndEveryCommandWorksFromTheKeyboard) {
    const QString hello = QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string());
    const QString folder = QString::fromStdString(test::TempDir().string());
    auto& hooks = platform::CurrentHooks();
    hooks.chooseSaveFile = [&](QWidget*, const QString&, const QStringList&) {
        return std::optional<platform::SaveChoice>({folder + "/keyboard.html", 1});
    };
    ASSERT_EQ(FocusName(), "IDOK");
    Tab();
    ASSERT_EQ(FocusName(), "IDC_FILE_PATH");
    QTest::keyClicks(QApplication::focusWidget(), hello);
    Tab(2);
    ASSERT_EQ(FocusName(), "IDC_HASH_TEXT");
    QTest::keyClicks(QApplication::focusWidget(), kHelloMd5);
    Tab(4);
    ASSERT_EQ(FocusName(), "IDOK");

    std::vector<AccessibleEvent> events;
    platform::CurrentHooks().sendAccessibleEvent = [&](QAccessibleEvent* event) {
        events.push_back({event->type(), event->object(),
                          event->accessibleInterface()->text(QAccessible::Description)});
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 60000));
    const QString verdict = "Successful => Both Hashes are Identical";
    ASSERT_EQ(m_errors, QStringList());
    ASSERT_EQ(Text("IDC_RESULT_VERDICT"), verdict);
    const auto announced = std::find_if(events.begin(), events.end(), [&](auto& event) {
        return event.type == QAccessible::Alert &&
               event.object == Find<QObject>("IDC_RESULT_VERDICT");
    });
    ASSERT_NE(announced, events.end());
    EXPECT_EQ(announced->description, verdict);

    // Export is the next stop now that there is a run to write.
    Tab();
    ASSERT_EQ(FocusName(), "IDC_EXPORT");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(
        test::ReadFile((folder + "/keyboard.html").toStdString()).find(kHelloMd5.toStdString()),
        std::string::npos);

    // The results are stops of their own; the Tab key selects one whole, and
    // Ctrl+C copies it.
    Tab(4);
    ASSERT_EQ(FocusName(), "IDC_RESULT_FILE");
    Tab(2);
    ASSERT_EQ(FocusName(), "IDC_RESULT_ORIGINAL");
    EXPECT_EQ(Find<QLineEdit>("IDC_RESULT_ORIGINAL")->selectedText(), kHelloMd5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kHelloMd5);
    Tab(2);
    ASSERT_EQ(FocusName(), "IDC_RESULT_VERDICT");
    Tab(2);
    ASSERT_EQ(FocusName(), "IDC_ABOUT_LINK");
    QString opened;
    OnNextPopup([&](QWidget* popup) { opened = popup->objectName(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, "IDD_ABOUTBOX");
}

TEST_F(Accessibility, AResultsContextMenuCopiesItWhole) {
    auto* value = Find<QLineEdit>("IDC_RESULT_GENERATED");
    SetValueText(value, kHelloMd5);
    QStringList actions;
    OnNextPopup([&](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            actions << action->text();
        menu->actions().front()->trigger();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            value->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(value, &click);
    EXPECT_EQ(actions, (QStringList{"&Copy", "Select &All"}));
    EXPECT_EQ(QApplication::clipboard()->text(), kHelloMd5);
}

TEST_F(Accessibility, ASha512DigestScrollsInItsBoxAndIsReadWhole) {
    // 128 digits are wider than the box: its start shows, the keyboard
    // brings its end into view, and a screen reader and a copy get it whole.
    const QString digest = QString("0123456789abcdef").repeated(8);
    auto* value = Find<QLineEdit>("IDC_RESULT_GENERATED");
    SetValueText(value, digest);
    ASSERT_GT(value->fontMetrics().horizontalAdvance(digest), value->width());
    EXPECT_TRUE(value->isReadOnly());
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(value);
    EXPECT_TRUE(box->state().readOnly);
    EXPECT_EQ(box->text(QAccessible::Value), digest);

    value->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(value->selectedText(), digest);
    QTest::keyClick(value, Qt::Key_End);
    EXPECT_EQ(value->cursorPosition(), digest.size());
    value->repaint(); // a box scrolls as it paints
    EXPECT_TRUE(
        value->rect().contains(value->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), digest);
    // Typing changes nothing.
    QTest::keyClicks(value, "x");
    EXPECT_EQ(value->text(), digest);
}

} // namespace
} // namespace tamsel
