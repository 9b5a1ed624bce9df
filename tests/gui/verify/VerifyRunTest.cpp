#include <gtest/gtest.h>

#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

#include "core/verify/VerifyRules.h"
#include "gui/app/WindowStartup.h"
#include "gui/controls/ColourLabel.h"
#include "gui/platform/Workers.h"
#include "support/Backends.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const QString kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"
const QString kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";
const QString kHelloSha512 = "e7c22b994c59d9cf2b48e549b1e24666636045930d3da7c1acb299d1c3b7f931"
                             "f94aae41edda2c2b207a36e10f8bcb8d45223e54878f5b316e7ce3b6bc019629";
const QString kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// Records the order in which the watched controls change their enabled state.
class EnableRecorder : public QObject {
public:
    QStringList changes;
    void Watch(QWidget* widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            changes.append((widget->isEnabled() ? "+" : "-") + widget->objectName());
        }
        return false;
    }
};

std::filesystem::path SparseFile(const char* name, std::uint64_t size) {
    const auto path = test::TempDir() / name;
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    return path;
}

// Every run test runs once on each SHA-256 backend, the backend chosen for
// the dialog.
class VerifyRun : public test::DialogFixture, public ::testing::WithParamInterface<Sha256Backend> {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The tests below count the workers they start: the dialog's update
        // check and the worker of an earlier run, which may still be ending
        // after its verdict was shown, are let finish first.
        ASSERT_TRUE(QTest::qWaitFor([] { return platform::RunningWorkers() == 0; }, 20000));
        m_backend.emplace(GetParam());
        m_hello = QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string());
    }
    void SetInputs(const QString& path, const QString& hash) {
        Edit("IDC_FILE_PATH")->SetText(path);
        Edit("IDC_HASH_TEXT")->SetText(hash);
    }
    // Presses "Verify Hash" and waits until the run has given its verdict.
    void VerifyAndWait() {
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 60000));
    }
    QColor PaintedVerdictColour() {
        return ToQColor(Find<CColourLabel>("IDC_RESULT_VERDICT")->PaintedColour());
    }

    QString m_hello;
    std::optional<test::UsingSha256Backend> m_backend;
};

TEST_P(VerifyRun, InputChecksShowTheirMessageAndStartNothing) {
    const auto folder = test::TempDir();
    const auto fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const QString pathPlaceholder = Edit("IDC_FILE_PATH")->toPlainText();
    const QString hashPlaceholder = Edit("IDC_HASH_TEXT")->toPlainText();
    const QString tooShort = "Please enter the full path for the download file";
    const QString missing = "Download file you have specified does not exist.\n\nMake sure that "
                            "file exists and you have entered full path of the file.";
    const QString noHash =
        "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.";
    const QString badHash = "Input hash text is Invalid. Please enter the valid MD5/SHA1/SHA256 "
                            "hash for the above download file.";
    struct Case {
        QString path, hash, message;
    };
    const Case cases[] = {
        {"", kHelloMd5, tooShort},
        {"C:", "", tooShort}, // both wrong: only the path's message
        {pathPlaceholder, kHelloMd5, missing},
        {QString::fromStdString(folder.string()), kHelloMd5, missing},
        {m_hello + ".gone", kHelloMd5, missing},
        {m_hello, "  \n ", noHash},
        {m_hello, hashPlaceholder, badHash},
        {m_hello, QString(33, 'a'), badHash},
    };
    for (const Case& c : cases) {
        SetInputs(c.path, c.hash);
        m_errors.clear();
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        EXPECT_EQ(m_errors, QStringList{c.message}) << c.path.toStdString();
        EXPECT_TRUE(Find<QPushButton>("IDOK")->isEnabled());
        EXPECT_TRUE(Text("IDC_RESULT_METHOD").isEmpty());
        EXPECT_EQ(platform::RunningWorkers(), 0);
        // The inputs keep their contents.
        EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), c.hash);
    }
    // Pipes and devices are refused before a run, with a message of their own.
    for (const QString& path : {QString::fromStdString(fifo.string()), QString("/dev/zero")}) {
        SetInputs(path, kHelloMd5);
        m_errors.clear();
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        ASSERT_EQ(m_errors.size(), 1);
        EXPECT_TRUE(m_errors.front().startsWith("Download file you have specified is not a "
                                                "regular file."));
    }
    // Enter right after start-up runs the command on the placeholders.
    SetInputs(pathPlaceholder, hashPlaceholder);
    m_errors.clear();
    Find<QWidget>("IDOK")->setFocus();
    QTest::keyClick(&dialog(), Qt::Key_Return);
    EXPECT_EQ(m_errors, QStringList{missing});
}

TEST_P(VerifyRun, VerdictsOfTheMainCases) {
    struct Case {
        QString hash, method, original, generated, verdict;
        COLORREF colour;
        bool succeeded;
    };
    const Case cases[] = {
        {kHelloMd5.toUpper(), " MD5", kHelloMd5.toUpper(), kHelloMd5,
         "Successful => Both Hashes are Identical", kStatusGreen, true},
        {"  " + kHelloSha1 + " \r\n", " SHA1", kHelloSha1, kHelloSha1,
         "Successful => Both Hashes are Identical", kStatusGreen, true},
        {QString(64, 'x'), " SHA256", QString(64, 'x'), kHelloSha256,
         "Failed => Original and Generated Hashes are Different", kStatusRed, false},
        {" " + kHelloSha512.toUpper() + "\n", " SHA512", kHelloSha512.toUpper(), kHelloSha512,
         "Successful => Both Hashes are Identical", kStatusGreen, true},
        {QString(128, '0'), " SHA512", QString(128, '0'), kHelloSha512,
         "Failed => Original and Generated Hashes are Different", kStatusRed, false},
        {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", " SHA256",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", kHelloSha256,
         "Failed => Original and Generated Hashes are Different", kStatusRed, false},
    };
    for (const Case& c : cases) {
        SetInputs(m_hello, c.hash);
        VerifyAndWait();
        EXPECT_EQ(Text("IDC_RESULT_FILE"), " hello.txt");
        EXPECT_EQ(Text("IDC_RESULT_METHOD"), c.method);
        EXPECT_EQ(Text("IDC_RESULT_ORIGINAL"), c.original);
        EXPECT_EQ(Text("IDC_RESULT_GENERATED"), c.generated);
        EXPECT_EQ(Text("IDC_RESULT_VERDICT"), c.verdict);
        EXPECT_EQ(dialog().VerdictColor(), c.colour);
        EXPECT_EQ(dialog().VerifySucceeded(), c.succeeded);
        QTest::qWait(0);
        EXPECT_EQ(PaintedVerdictColour(), ToQColor(c.colour));
        EXPECT_TRUE(Find<QPushButton>("IDC_EXPORT")->isEnabled());
    }
}

TEST_P(VerifyRun, UnreadableFileGivesNoVerdictAboutTheHashes) {
    SetInputs("/proc/self/mem", kHelloMd5);
    VerifyAndWait();
    EXPECT_TRUE(Text("IDC_RESULT_GENERATED").isEmpty());
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Failed => The download file could not be read");
    EXPECT_EQ(dialog().VerdictColor(), kStatusRed);
    EXPECT_FALSE(dialog().VerifySucceeded());
}

TEST_P(VerifyRun, LocksTheInputsAndMovesTheBar) {
    const auto path = test::WriteFile("data.bin", std::string(100001, 'x'));
    SetInputs(QString::fromStdString(path.string()), QString(64, '0'));
    EnableRecorder recorder;
    const char* controls[] = {"IDOK",       "IDC_EXPORT_TEXT", "IDC_EXPORT",
                              "IDC_BROWSE", "IDC_FILE_PATH",   "IDC_HASH_TEXT"};
    for (const char* name : controls)
        recorder.Watch(Find<QWidget>(name));
    QSignalSpy positions(Find<QProgressBar>("IDC_PROGRESS"), &QProgressBar::valueChanged);
    VerifyAndWait();
    EXPECT_EQ(recorder.changes,
              (QStringList{"-IDOK", "-IDC_BROWSE", "-IDC_FILE_PATH", "-IDC_HASH_TEXT",
                           "+IDC_BROWSE", "+IDC_FILE_PATH", "+IDC_HASH_TEXT", "+IDC_EXPORT_TEXT",
                           "+IDC_EXPORT", "+IDOK"}))
        << "the export buttons are still disabled from the start-up";
    QList<int> values;
    for (const auto& arguments : positions)
        values.append(arguments.at(0).toInt());
    EXPECT_EQ(values, (QList<int>{20, 24, 49, 50, 100}));
}

TEST_P(VerifyRun, DisablesInTheRunsOrderOnceExportIsEnabled) {
    SetInputs(m_hello, kHelloMd5);
    VerifyAndWait(); // enables the export buttons
    EnableRecorder recorder;
    for (const char* name :
         {"IDOK", "IDC_EXPORT_TEXT", "IDC_EXPORT", "IDC_BROWSE", "IDC_FILE_PATH", "IDC_HASH_TEXT"})
        recorder.Watch(Find<QWidget>(name));
    VerifyAndWait();
    EXPECT_EQ(recorder.changes,
              (QStringList{"-IDOK", "-IDC_EXPORT_TEXT", "-IDC_EXPORT", "-IDC_BROWSE",
                           "-IDC_FILE_PATH", "-IDC_HASH_TEXT", "+IDC_BROWSE", "+IDC_FILE_PATH",
                           "+IDC_HASH_TEXT", "+IDC_EXPORT_TEXT", "+IDC_EXPORT", "+IDOK"}));
}

using test::Drop;

TEST_P(VerifyRun, DropAndBrowseReplaceThePathAndClearTheResult) {
    SetInputs(m_hello, kHelloMd5);
    VerifyAndWait();
    const auto other = test::WriteFile("other.iso", "other");
    const QString otherPath = QString::fromStdString(other.string());

    // A folder, a missing path and a remote address change nothing.
    for (const QUrl& url : {QUrl::fromLocalFile(QString::fromStdString(test::TempDir().string())),
                            QUrl::fromLocalFile(otherPath + ".gone"), QUrl("https://x.test/a")}) {
        Drop(&dialog(), {url});
        EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
        EXPECT_FALSE(Text("IDC_RESULT_VERDICT").isEmpty());
    }

    // Of several files, the first; the hash box and hint stay.
    const QString hint = Text("IDC_HASH_HINT");
    Drop(&dialog(), {QUrl::fromLocalFile(otherPath), QUrl::fromLocalFile(m_hello)});
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), otherPath);
    for (const char* name : {"IDC_RESULT_VERDICT", "IDC_RESULT_METHOD", "IDC_RESULT_FILE",
                             "IDC_RESULT_GENERATED", "IDC_RESULT_ORIGINAL"})
        EXPECT_TRUE(Text(name).isEmpty()) << name;
    EXPECT_LT(Find<QProgressBar>("IDC_PROGRESS")->value(), 1);
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kHelloMd5);
    EXPECT_EQ(Text("IDC_HASH_HINT"), hint);
    EXPECT_TRUE(dialog().VerifySucceeded()); // the flag outlives the labels

    // Typing a path by hand clears nothing.
    VerifyAndWait();
    Edit("IDC_FILE_PATH")->setFocus();
    QTest::keyClicks(Edit("IDC_FILE_PATH"), "x");
    EXPECT_FALSE(Text("IDC_RESULT_VERDICT").isEmpty());

    // Browse: the chosen file as a drop; cancel changes nothing.
    QString chosen = m_hello;
    platform::CurrentHooks().chooseOpenFile = [&](QWidget*) { return chosen; };
    QTest::mouseClick(Find<QPushButton>("IDC_BROWSE"), Qt::LeftButton);
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
    EXPECT_TRUE(Text("IDC_RESULT_VERDICT").isEmpty());
    chosen.clear();
    QTest::mouseClick(Find<QPushButton>("IDC_BROWSE"), Qt::LeftButton);
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
}

TEST_P(VerifyRun, ADropDuringARunIsRefused) {
    const auto big = SparseFile("big.iso", std::uint64_t{2} << 30);
    const QString bigPath = QString::fromStdString(big.string());
    SetInputs(bigPath, QString(64, '0'));
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_FALSE(Find<QPushButton>("IDOK")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QProgressBar>("IDC_PROGRESS")->value() > 1; }));
    Drop(&dialog(), {QUrl::fromLocalFile(m_hello)});
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), bigPath);
    EXPECT_EQ(Text("IDC_RESULT_FILE"), " big.iso");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 120000));
    EXPECT_EQ(Text("IDC_RESULT_FILE"), " big.iso");
    EXPECT_EQ(Text("IDC_RESULT_GENERATED").size(), 64); // the big file's digest
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Failed => Original and Generated Hashes are Different");
    // Once the run is over, drops are welcome again.
    Drop(&dialog(), {QUrl::fromLocalFile(m_hello)});
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
}

TEST_P(VerifyRun, TheClipboardNeverReplacesTheHashBeingVerified) {
    // The user clicks into the box, which takes the clipboard's hash, then
    // types the published one over it and presses Verify Hash.
    test::SetClipboard(kHelloSha256.toUpper().replace('5', '6'));
    Edit("IDC_FILE_PATH")->SetText(m_hello);
    QTest::mouseClick(Edit("IDC_HASH_TEXT")->viewport(), Qt::LeftButton);
    ASSERT_EQ(Edit("IDC_HASH_TEXT")->toPlainText().size(), 64);
    Edit("IDC_HASH_TEXT")->selectAll();
    QTest::keyClicks(Edit("IDC_HASH_TEXT"), kHelloMd5);
    VerifyAndWait();
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kHelloMd5);
    EXPECT_EQ(Text("IDC_RESULT_ORIGINAL"), kHelloMd5);
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");
    // The focus is back where the user had it.
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("IDOK"));

    // A box the clipboard filled, and another hash copied before Verify is
    // pressed from the keyboard: the run checks the box's hash and the box
    // keeps it.
    Edit("IDC_HASH_TEXT")->SetText("");
    test::SetClipboard(kHelloSha1);
    test::SetClipboard(kHelloSha256);
    QTest::mouseClick(Edit("IDC_HASH_TEXT")->viewport(), Qt::LeftButton);
    ASSERT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kHelloSha256);
    test::SetClipboard(QString(32, 'a'));
    Find<QWidget>("IDOK")->setFocus();
    QTest::keyClick(Find<QWidget>("IDOK"), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 60000));
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), kHelloSha256);
    EXPECT_EQ(Text("IDC_RESULT_ORIGINAL"), kHelloSha256);
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("IDOK"));
}

TEST_P(VerifyRun, APastedPathWithBlanksAroundItIsVerified) {
    SetInputs(" " + m_hello + "\n", kHelloMd5);
    VerifyAndWait();
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");
}

// A file 700 characters deep, and one whose name is not UTF-8: the dialog
// verifies whatever the command line can.
std::vector<std::string> AwkwardPaths() {
    const std::string deep = test::WriteDeepFile(700, "hello\n").string();
    std::string latin1 = (test::TempDir() / "caf\xE9.bin").string();
    std::ofstream(latin1) << "hello\n";
    return {deep, latin1};
}

TEST_P(VerifyRun, LongAndNonUtf8PathsByDropAndCommandLine) {
    for (const std::string& path : AwkwardPaths()) {
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::string name = std::filesystem::path(path).filename().string();
        const QString shown = QString::fromStdString(ToValidUtf8(path));

        test::DropUriList(&dialog(), test::FileUri(path) + "\r\n");
        EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), shown);
        Edit("IDC_HASH_TEXT")->SetText(kHelloMd5);
        VerifyAndWait();
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
        EXPECT_EQ(Text("IDC_RESULT_FILE"), " " + QString::fromStdString(ToValidUtf8(name)));
        EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");
        EXPECT_EQ(dialog().LastRun().path, path);

        SetStartupFile(path);
        Edit("IDC_FILE_PATH")->SetText("");
        dialog().LoadCommandLineFile();
        SetStartupFile({});
        EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), shown);
        Edit("IDC_HASH_TEXT")->SetText(kHelloSha1);
        VerifyAndWait();
        EXPECT_TRUE(m_errors.isEmpty());
        EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");

        // Edited by hand, the box names what it says (a path over the
        // limit can be shortened, not lengthened).
        Edit("IDC_FILE_PATH")->setFocus();
        Edit("IDC_FILE_PATH")->moveCursor(QTextCursor::End);
        QTest::keyClick(Edit("IDC_FILE_PATH"), Qt::Key_Backspace);
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        EXPECT_EQ(m_errors.size(), 1);
        m_errors.clear();
    }
}

// A second file dropped on the hash box: the hint says that Verify compares
// the two, the result shows both digests, green for the same bytes and red
// for others, and the report names the second file.
TEST_P(VerifyRun, ASecondFileDroppedOnTheHashBoxIsComparedWithTheDownload) {
    const std::filesystem::path copy = test::WriteFile("copy of hello.txt", "hello\n");
    const std::filesystem::path other = test::WriteFile("other.txt", "hellO\n");
    test::DropUriList(Edit("IDC_FILE_PATH")->viewport(), test::FileUri(m_hello.toStdString()));
    test::DropUriList(Edit("IDC_HASH_TEXT")->viewport(), test::FileUri(copy.string()));
    EXPECT_EQ(Edit("IDC_HASH_TEXT")->toPlainText(), QString::fromStdString(copy.string()));
    EXPECT_EQ(Text("IDC_HASH_HINT"), "Verify will compare the download file with copy of "
                                     "hello.txt: both are hashed with SHA256");
    VerifyAndWait();
    EXPECT_EQ(Text("IDC_RESULT_FILE"), " hello.txt, compared with copy of hello.txt");
    EXPECT_EQ(Text("IDC_RESULT_ORIGINAL"), kHelloSha256);
    EXPECT_EQ(Text("IDC_RESULT_GENERATED"), kHelloSha256);
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Files are Identical");
    EXPECT_EQ(dialog().VerdictColor(), kStatusGreen);

    const QString report = QString::fromStdString((test::TempDir() / "compared.txt").string());
    platform::CurrentHooks().chooseSaveFile = [&](QWidget*, const QString&, const QStringList&) {
        return std::optional<platform::SaveChoice>({report, 2});
    };
    QTest::mouseClick(Find<QPushButton>("IDC_EXPORT"), Qt::LeftButton);
    const std::string written = test::ReadFile(report.toStdString());
    EXPECT_NE(written.find("Compared With  = " + copy.string() + " \r\n"), std::string::npos);
    EXPECT_NE(written.find("Result = Successful => Both Files are Identical"), std::string::npos);

    test::DropUriList(Edit("IDC_HASH_TEXT")->viewport(), test::FileUri(other.string()));
    VerifyAndWait();
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Failed => The Two Files are Different");
    EXPECT_EQ(dialog().VerdictColor(), kStatusRed);

    // Typed over, the box holds a hash again.
    Edit("IDC_HASH_TEXT")->selectAll();
    QTest::keyClicks(Edit("IDC_HASH_TEXT"), kHelloMd5);
    VerifyAndWait();
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Successful => Both Hashes are Identical");
}

INSTANTIATE_TEST_SUITE_P(Sha256, VerifyRun, test::AvailableBackends(), test::BackendName);

} // namespace
} // namespace tamsel
