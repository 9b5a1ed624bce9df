#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const QString kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"
const QString kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";
const QString kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
const QString kOtherSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QString kNoLine = "No line of the checksum list is for the download file above";

class ChecksumPaste : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        m_hello = test::WriteFile("hello.txt", "hello\n");
    }
    // Pastes the way the user does: the text on the clipboard, the box
    // clicked into, everything selected and Ctrl+V.
    void Paste(const QString& text) {
        CEditBox* box = Edit("IDC_HASH_TEXT");
        test::SetClipboard(text);
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QString Box() { return Edit("IDC_HASH_TEXT")->toPlainText(); }
    QString Hint() { return Text("IDC_HASH_HINT"); }
    void ChooseHello() { Edit("IDC_FILE_PATH")->SetText(QString::fromStdString(m_hello.string())); }

    std::filesystem::path m_hello;
};

TEST_F(ChecksumPaste, EachPublishedFormLeavesTheBareHash) {
    const QString nbsp = QChar(0x00A0), zwsp = QChar(0x200B);
    const QString longName = QString(120, 'n') + ".iso";
    const struct {
        QString text;
        QString hash;
        const char* hint;
    } cases[] = {
        {kHelloSha256 + "  hello.txt", kHelloSha256, "SHA256 hash detected !"},
        {kHelloMd5 + " *hello.txt\r\n", kHelloMd5, "MD5 hash detected !"},
        {"SHA256 (hello.txt) = " + kHelloSha256, kHelloSha256, "SHA256 hash detected !"},
        {"SHA1(hello.txt)= " + kHelloSha1, kHelloSha1, "SHA1 hash detected !"},
        {"SHA2-256(hello.txt)= " + kHelloSha256, kHelloSha256, "SHA256 hash detected !"},
        {"sha256:" + kHelloSha256, kHelloSha256, "SHA256 hash detected !"},
        {nbsp + kHelloMd5 + zwsp + nbsp, kHelloMd5, "MD5 hash detected !"},
        // Far longer than the box takes from the keyboard.
        {kHelloSha256 + "  " + longName, kHelloSha256, "SHA256 hash detected !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Paste(c.text);
        EXPECT_EQ(Box(), c.hash);
        EXPECT_EQ(Hint(), c.hint);
        EXPECT_EQ(dialog().HintColor(), kStatusGreen);
    }
    // The paste is an edit of the user's, and can be undone.
    QTest::keyClick(Edit("IDC_HASH_TEXT"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Box(), kHelloSha256);
}

TEST_F(ChecksumPaste, BareHashesAndOtherTextArePastedAsBefore) {
    Paste("  " + kHelloMd5.toUpper() + "\n");
    EXPECT_EQ(Box(), "  " + kHelloMd5.toUpper() + "\n");
    EXPECT_EQ(Hint(), "MD5 hash detected !");
    // Text that is no checksum line meets the box's limit as always.
    Paste(QString(150, 'q'));
    EXPECT_EQ(Box(), QString(140, 'q'));
    EXPECT_EQ(Hint(), "Invalid hash detected !");
    // A SHA-512 line leaves its hash, and a bare SHA-512 hash with blanks
    // around it fits the box whole.
    Paste(QString(128, 'a') + "  hello.txt");
    EXPECT_EQ(Box(), QString(128, 'a'));
    EXPECT_EQ(Hint(), "SHA512 hash detected !");
    Paste("   " + QString(128, 'b') + "   \n");
    EXPECT_EQ(Box(), "   " + QString(128, 'b') + "   \n");
    EXPECT_EQ(Hint(), "SHA512 hash detected !");
    // A b2sum line is no SHA-512 line: said so, and nothing taken.
    Paste("BLAKE2b (hello.txt) = " + QString(128, 'c'));
    EXPECT_EQ(Box(), "   " + QString(128, 'b') + "   \n");
    EXPECT_EQ(Hint(), "BLAKE2b lines are checked by tamsel --check; this window verifies MD5, "
                      "SHA1, SHA256, SHA512 and CRC32");
}

TEST_F(ChecksumPaste, SeveralLinesGiveTheLineOfThePathBoxsFile) {
    const QString list = "# SHA256SUMS\n" + kOtherSha256 + "  other.iso\n" + kHelloSha256 +
                         " *dl/hello.txt\n" + kHelloMd5 + "  hello.md5\n";
    ChooseHello();
    Paste(list);
    EXPECT_EQ(Box(), kHelloSha256);
    EXPECT_EQ(Hint(), "SHA256 hash detected !");

    // No line for the file: the box keeps its text and the hint says why.
    Edit("IDC_FILE_PATH")->SetText("/downloads/third.iso");
    Paste(kHelloMd5);
    Paste(list);
    EXPECT_EQ(Box(), kHelloMd5);
    EXPECT_EQ(Hint(), kNoLine);
    EXPECT_EQ(dialog().HintColor(), kStatusRed);
}

// One list for two builds: the same file name in two folders. The line for
// the path box's folder is taken, pasted or dropped, and Verify agrees.
TEST_F(ChecksumPaste, TheLineOfTheRightFolderNotTheFirstWithTheSameName) {
    const auto root = test::TempDir();
    std::filesystem::create_directories(root / "amd64");
    std::filesystem::create_directories(root / "arm64");
    test::WriteFileAt(root / "amd64/image.img", "amd64 build\n");
    test::WriteFileAt(root / "arm64/image.img", "hello\n");
    const QString list =
        kOtherSha256 + "  amd64/image.img\n" + kHelloSha256 + "  arm64/image.img\n";
    test::WriteFileAt(root / "SHA256SUMS", list.toStdString());
    Edit("IDC_FILE_PATH")->SetText(QString::fromStdString((root / "arm64/image.img").string()));

    Paste(list);
    EXPECT_EQ(Box(), kHelloSha256);
    Paste(kHelloMd5);
    test::DropUriList(Edit("IDC_HASH_TEXT")->viewport(),
                      test::FileUri((root / "SHA256SUMS").string()) + "\r\n");
    EXPECT_EQ(Box(), kHelloSha256);
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 20000));
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");

    // Pasted for a copy outside both folders, two lines fit as well: the
    // hint says so and the box keeps its text.
    Edit("IDC_FILE_PATH")
        ->SetText(QString::fromStdString(m_hello.parent_path().string()) + "/image.img");
    Paste(kHelloMd5);
    Paste(list);
    EXPECT_EQ(Box(), kHelloMd5);
    EXPECT_EQ(Hint(), "Several lines of the checksum list fit the download file above; none "
                      "was taken");
    EXPECT_EQ(dialog().HintColor(), kStatusRed);
}

TEST_F(ChecksumPaste, ALineForAnotherFileIsNotTakenSilently) {
    Edit("IDC_FILE_PATH")->SetText("/downloads/ubuntu.iso");
    Paste(kHelloMd5);
    Paste(kHelloSha256 + "  debian-12.iso");
    EXPECT_EQ(Box(), kHelloMd5);
    EXPECT_EQ(Hint(), "This line is for debian-12.iso, not for the download file above");
    EXPECT_EQ(dialog().HintColor(), kStatusRed);
    // With no file named yet, the line's hash is taken.
    Edit("IDC_FILE_PATH")->SetText("");
    Paste(kHelloSha256 + "  debian-12.iso");
    EXPECT_EQ(Box(), kHelloSha256);
}

TEST_F(ChecksumPaste, AnAlgorithmThatDisagreesWithTheHashIsSaidPlainly) {
    Paste(kHelloSha1);
    Paste("SHA256 (hello.txt) = " + kHelloMd5);
    EXPECT_EQ(Box(), kHelloSha1);
    EXPECT_EQ(Hint(), "The text says SHA256, but its hash has 32 digits (MD5)");
    EXPECT_EQ(dialog().HintColor(), kStatusRed);
}

TEST_F(ChecksumPaste, ALineDraggedFromAPageIsTakenLikeAPaste) {
    ChooseHello();
    test::DropText(Edit("IDC_HASH_TEXT")->viewport(), "SHA256 (hello.txt) = " + kHelloSha256);
    EXPECT_EQ(Box(), kHelloSha256);
}

TEST_F(ChecksumPaste, AChecksumFileDroppedOnTheHashBoxFillsIt) {
    const auto folder = m_hello.parent_path();
    test::WriteFileAt(
        folder / "SHA256SUMS",
        (kOtherSha256 + "  other.iso\n" + kHelloSha256 + "  hello.txt\n").toStdString());
    test::WriteFileAt(folder / "hello.txt.md5", kHelloMd5.toStdString() + "\n"); // a bare hash
    test::WriteFileAt(folder / "notes.txt", "just some notes\n");
    CEditBox* hashBox = Edit("IDC_HASH_TEXT");
    auto dropOn = [](QWidget* target, const std::filesystem::path& file) {
        test::DropUriList(target, test::FileUri(file.string()) + "\r\n");
    };

    ChooseHello();
    dropOn(hashBox->viewport(), folder / "SHA256SUMS");
    EXPECT_EQ(Box(), kHelloSha256);
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), QString::fromStdString(m_hello.string()));
    // And Verify checks the file against it.
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 20000));
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");

    dropOn(hashBox->viewport(), folder / "hello.txt.md5");
    EXPECT_EQ(Box(), kHelloMd5);

    // Any other file dropped there, beside a download, is one to compare
    // the download with.
    dropOn(hashBox->viewport(), folder / "notes.txt");
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), QString::fromStdString(m_hello.string()));
    EXPECT_EQ(Box(), QString::fromStdString((folder / "notes.txt").string()));
    // A checksum list dropped on the path box is the download file.
    dropOn(Edit("IDC_FILE_PATH")->viewport(), folder / "SHA256SUMS");
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(),
              QString::fromStdString((folder / "SHA256SUMS").string()));
}

} // namespace
} // namespace tamsel
