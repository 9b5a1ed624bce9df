#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "gui/controls/ColourLabel.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const QString kMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const QString kSha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const QString kSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QString kInvalid = "Invalid hash detected !";

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class HashText : public test::DialogFixture {
protected:
    // Gives the box the focus the way the user does, by clicking into it.
    void FocusBox() {
        Find<QWidget>("IDOK")->setFocus();
        QTest::mouseClick(Edit("IDC_HASH_TEXT")->viewport(), Qt::LeftButton);
        ASSERT_TRUE(Edit("IDC_HASH_TEXT")->hasFocus());
    }
    void TypeInto(const QString& text) {
        CEditBox* box = Edit("IDC_HASH_TEXT");
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QString Hint() { return Text("IDC_HASH_HINT"); }
    void ClassifyBox() { dialog().ClassifyHashText(Edit("IDC_HASH_TEXT")->toPlainText()); }
};

TEST_F(HashText, TypingAnMd5HashCharacterByCharacter) {
    FocusBox();
    CEditBox* box = Edit("IDC_HASH_TEXT");
    box->selectAll();
    auto* hint = Find<CColourLabel>("IDC_HASH_HINT");
    PaintCounter paints(hint);
    for (int i = 0; i < 32; ++i) {
        QTest::keyClick(box, kMd5.at(i).toLatin1());
        if (i == 0)
            paints.count = 0;
        // Eight digits on the way are a CRC-32, as an SFV tool shows it.
        const bool known = i == 7 || i == 31;
        EXPECT_EQ(Hint(), i == 7    ? "CRC32 hash detected !"
                          : i == 31 ? "MD5 hash detected !"
                                    : kInvalid)
            << i;
        EXPECT_EQ(dialog().HintColor(), known ? kStatusGreen : kStatusRed) << i;
    }
    // Only the changes of message repainted the hint.
    EXPECT_GE(paints.count, 1);
    const int afterMd5 = paints.count;
    QTest::keyClick(box, 'a');
    EXPECT_EQ(Hint(), kInvalid);
    EXPECT_GT(paints.count, afterMd5);
    EXPECT_EQ(hint->PaintedColour(), kStatusRed);
}

TEST_F(HashText, ClassifiesWhatIsTypedOrPasted) {
    const std::pair<QString, const char*> cases[] = {
        {kMd5.toUpper(), "MD5 hash detected !"},
        {kSha1, "SHA1 hash detected !"},
        {" \t" + kSha256 + "\n\t ", "SHA256 hash detected !"},
        {kSha1.left(39) + "g", "Invalid hash detected !"},
        {kSha1.left(20) + " " + kSha1.mid(21), "Invalid hash detected !"},
        {kMd5.left(31), "Invalid hash detected !"},
        {kMd5 + "0", "Invalid hash detected !"},
    };
    FocusBox();
    for (const auto& [text, hint] : cases) {
        Edit("IDC_HASH_TEXT")->selectAll();
        QApplication::clipboard()->setText(text);
        Edit("IDC_HASH_TEXT")->paste();
        EXPECT_EQ(Hint(), hint) << text.toStdString();
        EXPECT_EQ(dialog().HintColor(), QString(hint) == kInvalid ? kStatusRed : kStatusGreen);
    }
    // The box keeps the text as it was written.
    Edit("IDC_HASH_TEXT")->selectAll();
    QApplication::clipboard()->setText(kMd5.toUpper());
    Edit("IDC_HASH_TEXT")->paste();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kMd5.toUpper());
}

TEST_F(HashText, EmptyingTheBoxKeepsTheHint) {
    FocusBox();
    TypeInto(kSha1);
    ASSERT_EQ(Hint(), "SHA1 hash detected !");
    TypeInto("   ");
    EXPECT_EQ(Hint(), "SHA1 hash detected !");
    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_Delete);
    EXPECT_TRUE(Edit("IDC_HASH_TEXT")->toPlainText().isEmpty());
    EXPECT_EQ(Hint(), "SHA1 hash detected !");
    EXPECT_EQ(dialog().HintColor(), kStatusGreen);
}

TEST_F(HashText, FocusTakesAnMd5OrSha256HashFromTheClipboard) {
    struct Case {
        QString clipboard;
        QString boxAfter; // empty: the box keeps the placeholder
        QString hint;
    };
    const QString placeholder = Edit("IDC_HASH_TEXT")->toPlainText();
    const Case cases[] = {
        {kSha256 + "\r\n", kSha256, "SHA256 hash detected !"},
        {" " + kMd5.toUpper(), kMd5.toUpper(), "MD5 hash detected !"},
        {kSha1, "", ""},
        // Of hash size but no hash: a passphrase stays on the clipboard.
        {"abcdefghijklmnopqrstuvwxyzabcdef", "", ""},
        {"short", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        Edit("IDC_HASH_TEXT")->SetText(placeholder);
        const QString hintBefore = Hint();
        test::SetClipboard(c.clipboard);
        FocusBox();
        EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(),
                  c.boxAfter.isEmpty() ? placeholder : c.boxAfter)
            << c.clipboard.toStdString();
        EXPECT_EQ(Hint(), c.hint.isEmpty() ? hintBefore : c.hint) << c.clipboard.toStdString();
    }
}

TEST_F(HashText, FocusNeverReplacesWhatTheUserTypedOrPasted) {
    test::SetClipboard(kMd5);
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kMd5);
    // An earlier auto-fill may be replaced by a newer one...
    test::SetClipboard(kSha256);
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
    // ...but not what the user typed,
    TypeInto("my own edit");
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), "my own edit");
    // nor what the user pasted, even a hash.
    test::SetClipboard(kMd5.toUpper());
    Edit("IDC_HASH_TEXT")->selectAll();
    Edit("IDC_HASH_TEXT")->paste();
    test::SetClipboard(kSha256);
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kMd5.toUpper());
    EXPECT_EQ(Hint(), "MD5 hash detected !");
    // A box the user emptied is free again.
    Edit("IDC_HASH_TEXT")->selectAll();
    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_Delete);
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
}

TEST_F(HashText, FocusBackFromTheContextMenuDoesNotRefillTheBox) {
    test::SetClipboard(kMd5);
    FocusBox();
    TypeInto("typed");
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(Edit("IDC_HASH_TEXT"), &back);
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), "typed");
}

// The hash a failed run generated, copied from the result area as the user
// copies it, never comes back as the expected hash: not by the clipboard's
// auto-fill, not pasted, not dragged back. Fed back, it would turn a red
// verdict green for a file that is not the one published.
TEST_F(HashText, TheGeneratedHashOfAFailedRunNeverBecomesTheExpectedHash) {
    const QString helloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    const QString failed = "Failed => Original and Generated Hashes are Different";
    const QString refused =
        "That is the hash Tamsel generated, not the one published for the download";
    Edit("IDC_FILE_PATH")
        ->SetText(QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string()));
    auto verify = [&] {
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }));
    };
    test::SetClipboard(kSha256); // a hash that hello.txt does not have
    FocusBox();
    ASSERT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
    verify();
    ASSERT_EQ(Text("IDC_RESULT_VERDICT"), failed);

    auto* generated = Find<QLineEdit>("IDC_RESULT_GENERATED");
    generated->setFocus(Qt::TabFocusReason);
    QTest::keyClick(generated, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(generated, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(QApplication::clipboard()->text(), helloSha256);

    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
    verify();
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), failed);

    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
    EXPECT_EQ(Hint(), refused);
    EXPECT_EQ(dialog().HintColor(), kStatusRed);

    // Dragged from the result area (no clipboard involved), or pasted as a
    // checksum line, it is refused all the same.
    Edit("IDC_HASH_TEXT")->SetText(kSha256);
    ClassifyBox();
    test::DropText(Edit("IDC_HASH_TEXT"), helloSha256.toUpper());
    test::SetClipboard(helloSha256 + "  hello.txt");
    Edit("IDC_HASH_TEXT")->selectAll();
    Edit("IDC_HASH_TEXT")->paste();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kSha256);
    EXPECT_EQ(Hint(), refused);
}

TEST_F(HashText, AHashARunUsedIsTheUsersAndStaysWhenTheBoxIsClickedAgain) {
    Edit("IDC_FILE_PATH")
        ->SetText(QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string()));
    test::SetClipboard(kMd5);
    FocusBox();
    ASSERT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kMd5);
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }));
    test::SetClipboard(kSha256);
    FocusBox();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kMd5);
}

TEST_F(HashText, PlaceholderIsNeverClassified) {
    EXPECT_EQ(Hint(), "You will generally find MD5/SHA1/SHA256 hash on the website where you "
                      "have downloaded above file");
    EXPECT_EQ(Find<CColourLabel>("IDC_HASH_HINT")->PaintedColour(), kBlack);
}

} // namespace
} // namespace tamsel
