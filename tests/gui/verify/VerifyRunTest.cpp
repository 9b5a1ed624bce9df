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
#include <sys/stat.h>

#include "controls/ColourLabel.h"
#include "platform/Workers.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const QString kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"
const QString kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";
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

class VerifyRun : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        m_hello = QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string());
    }
    void SetInputs(const QString& path, const QString& hash) {
        Edit("IDC_FILE_PATH")->SetWindowText(path);
        Edit("IDC_HASH_TEXT")->SetWindowText(hash);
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
};

TEST_F(VerifyRun, InputChecksShowTheirMessageAndStartNothing) {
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

TEST_F(VerifyRun, VerdictsOfTheMainCases) {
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

TEST_F(VerifyRun, UnreadableFileGivesNoVerdictAboutTheHashes) {
    SetInputs("/proc/self/mem", kHelloMd5);
    VerifyAndWait();
    EXPECT_TRUE(Text("IDC_RESULT_GENERATED").isEmpty());
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Failed => The download file could not be read");
    EXPECT_EQ(dialog().VerdictColor(), kStatusRed);
    EXPECT_FALSE(dialog().VerifySucceeded());
}

TEST_F(VerifyRun, LocksTheInputsAndMovesTheBar) {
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

TEST_F(VerifyRun, DisablesInTheRunsOrderOnceExportIsEnabled) {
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

void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(VerifyRun, DropAndBrowseReplaceThePathAndClearTheResult) {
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

TEST_F(VerifyRun, DropDuringARunClearsTheLabelsAndTheRunStillReports) {
    const auto big = SparseFile("big.iso", std::uint64_t{2} << 30);
    SetInputs(QString::fromStdString(big.string()), QString(64, '0'));
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_FALSE(Find<QPushButton>("IDOK")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QProgressBar>("IDC_PROGRESS")->value() > 1; }));
    Drop(&dialog(), {QUrl::fromLocalFile(m_hello)});
    EXPECT_EQ(Edit("IDC_FILE_PATH")->toPlainText(), m_hello);
    EXPECT_TRUE(Text("IDC_RESULT_FILE").isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }, 120000));
    EXPECT_TRUE(Text("IDC_RESULT_FILE").isEmpty());
    EXPECT_EQ(Text("IDC_RESULT_GENERATED").size(), 64); // the big file's digest
    EXPECT_EQ(Text("IDC_RESULT_VERDICT"), "Failed => Original and Generated Hashes are Different");
}

TEST(VerifyRunClosing, ClosingDuringARunEndsTheWorkerAtOnce) {
    platform::RestoreDefaultHooks();
    const auto big = SparseFile("huge.iso", std::uint64_t{16} << 30);
    auto dialog = std::make_unique<CMarrowbyDlg>();
    dialog->Create();
    dialog->show();
    // Let the dialog's update check (which finds nothing listening) end first.
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::RunningWorkers() == 0; }));
    dialog->findChild<CEditBox*>("IDC_FILE_PATH")
        ->SetWindowText(QString::fromStdString(big.string()));
    dialog->findChild<CEditBox*>("IDC_HASH_TEXT")->SetWindowText(QString(64, '0'));
    QTest::mouseClick(dialog->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    auto* bar = dialog->findChild<QProgressBar*>("IDC_PROGRESS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 1 && bar->value() < 50; }));
    ASSERT_EQ(platform::RunningWorkers(), 1);

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QElapsedTimer clock;
    clock.start();
    dialog.reset();
    EXPECT_TRUE(platform::StopAllWorkers(std::chrono::milliseconds(500)));
    EXPECT_LT(clock.elapsed(), 500);
    // Whatever the worker still queued goes nowhere.
    QTest::qWait(50);
}

} // namespace
} // namespace tamsel
