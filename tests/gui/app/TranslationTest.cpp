/*
 * Checks that the texts a user sees pass through Qt's translation, by installing a translator that
 * brackets Tamsel's own texts and looking for texts without brackets. The test builds its dialogs
 * after the fixture has installed the translator, so their texts are fetched through it, and
 * ExpectAllTranslated walks their widgets. A refused path and a matching file then bring up the
 * messages that appear only during use.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "gui/app/AboutDlg.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/StaticHyperLink.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// A translation of every text of Tamsel's own: the English in brackets. A
// text that shows without them was never offered to a translation.
class BracketingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        const QByteArray name(context);
        // An empty source must stay empty, or it would show as "[]". Other contexts, such as Qt's
        // own, get a null string, on which Qt falls back to the source text.
        if (source == nullptr || *source == '\0' ||
            (!name.startsWith("tamsel::") && name != "Core"))
            return {};
        return '[' + QString::fromUtf8(source) + ']';
    }
    // No file is loaded, so the base class would report itself empty.
    bool isEmpty() const override { return false; }
};

// An empty text fails this, so texts that may be empty have to be skipped beforehand.
bool Bracketed(const QString& text) {
    return text.startsWith('[') && text.endsWith(']');
}

// Every text, tip and accessible name that dialog shows, but for the ones
// that come from elsewhere (a host name, a file name, a hash).
void ExpectAllTranslated(QWidget* dialog, const QStringList& untranslated = {}) {
    EXPECT_TRUE(Bracketed(dialog->windowTitle())) << dialog->windowTitle().toStdString();
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QStringList texts{widget->toolTip(), widget->accessibleName()};
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        if (auto* box = qobject_cast<CEditBox*>(widget))
            texts << box->toPlainText();
        for (const QString& text : texts) {
            if (!text.isEmpty() && !untranslated.contains(text)) {
                EXPECT_TRUE(Bracketed(text))
                    << widget->objectName().toStdString() << ": " << text.toStdString();
            }
        }
    }
}

class Translation : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // Qt keeps only the pointer, so m_translator must live until TearDown has removed it.
        QCoreApplication::installTranslator(&m_translator);
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&m_translator);
        DialogFixture::TearDown();
    }
    BracketingTranslator m_translator;
};

TEST_F(Translation, EveryTextOfTheWindowsGoesThroughTheTranslation) {
    CMarrowbyDlg dialog;
    dialog.Create();
    ExpectAllTranslated(&dialog);
    CAboutDlg about(&dialog);
    ExpectAllTranslated(&about, {"tamsel.example.org"});

    // The texts of a run: the hint, a refusal, a verdict.
    auto* path = dialog.findChild<CEditBox*>("IDC_FILE_PATH");
    auto* hash = dialog.findChild<CEditBox*>("IDC_HASH_TEXT");
    // This is the MD5 of "hello\n", the content of the file written below, so the later run ends
    // in a match.
    hash->ReplaceTextAsUser("b1946ac92492d2347c6235b4d2611184");
    EXPECT_EQ(dialog.findChild<QLabel*>("IDC_HASH_HINT")->text(), "[MD5 hash detected !]");
    path->SetText("/nowhere/at/all");
    QTest::mouseClick(dialog.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    // An assertion, because the next line indexes the list.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(Bracketed(m_errors[0])) << m_errors[0].toStdString();

    path->SetText(QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string()));
    QTest::mouseClick(dialog.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    // OK being enabled again counts as the end of the run, so the wait relies on the button being
    // disabled meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<QPushButton*>("IDOK")->isEnabled(); },
                                60000));
    EXPECT_EQ(dialog.findChild<QLabel*>("IDC_RESULT_VERDICT")->text(),
              "[Successful => Both Hashes are Identical]");
}

} // namespace
} // namespace tamsel
