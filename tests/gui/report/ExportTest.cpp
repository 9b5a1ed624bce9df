/*
 * Drives the dialog's export buttons after a verification and checks the HTML and text reports
 * that land on disk. The fixture swaps the save chooser and the text editor for hooks: a test puts
 * one answer into m_choice, presses a button, then reads the file and the lists of proposed names,
 * questions, errors and opened paths. A run has to finish before an export, because the report
 * tells of the last run and not of what the boxes hold. Some tests also start the command-line
 * program on the same input and compare its report or exit code with the window's.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "core/report/ReportFile.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// Lower case, as the reports print the generated hash. Tests that enter it with toUpper() rely on
// the comparison ignoring case, while the original hash is reported in the case it was entered.
const QString kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"

// Holds the scripted chooser answer and records what the export asked for and opened, so no real
// window or editor takes part.
class Export : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        auto& hooks = platform::CurrentHooks();
        // The exchange empties m_choice as it answers. When the dialog refuses a name and shows
        // the chooser again, the second showing therefore gets nullopt, which counts as a cancel,
        // and the export ends instead of asking forever.
        hooks.chooseSaveFile =
            [this](QWidget*, const QString& initial,
                   const QStringList& filters) -> std::optional<platform::SaveChoice> {
            m_initialNames.append(initial);
            // Overwritten at each showing, so it holds the filters of the latest chooser, whereas
            // the initial names pile up over the whole test.
            m_filters = filters;
            // One answer for each time the chooser is shown.
            return std::exchange(m_choice, std::nullopt);
        };
        // Returning true reports a successful launch; the recorded path is the only trace of it.
        hooks.launchTextEditor = [this](const QString& path) {
            m_edited.append(path);
            return true;
        };
        m_folder = QString::fromStdString(test::TempDir().string());
        m_hello = QString::fromStdString(test::WriteFile("hello.txt", "hello\n").string());
    }
    // Verifies hello.txt against the given hash through the same button a user presses. The button
    // is disabled during the run, so its being enabled again marks the end. A failed ASSERT here
    // returns from Run only, and the calling test goes on.
    void Run(const QString& hash) {
        Edit("IDC_FILE_PATH")->SetText(m_hello);
        Edit("IDC_HASH_TEXT")->SetText(hash);
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }));
    }
    // Exports through the button that offers both formats. The type is the one-based position in
    // the filter list: 1 is HTML, 2 is text. Callers read the file right after this returns, so
    // the whole export must take place within the click.
    void ExportAs(const QString& name, int type) {
        m_choice = platform::SaveChoice{m_folder + "/" + name, type};
        QTest::mouseClick(Find<QPushButton>("IDC_EXPORT"), Qt::LeftButton);
    }
    // Replaces the text by real key events, as a user does, where SetText would set it from the
    // program. The selection makes the first key overwrite the old contents.
    void TypeInto(const char* box, const QString& text) {
        Edit(box)->setFocus();
        Edit(box)->selectAll();
        QTest::keyClicks(Edit(box), text);
    }
    std::string Read(const QString& name) {
        return test::ReadFile((m_folder + "/" + name).toStdString());
    }

    // The answer for the next chooser only; nullopt means that the user cancels.
    std::optional<platform::SaveChoice> m_choice;
    QStringList m_initialNames, m_filters, m_edited;
    QString m_folder, m_hello;
};

// The chosen type, not the typed extension, decides the format and the final name.
TEST_F(Export, ChosenTypeDecidesReportAndExtension) {
    Run(kHelloMd5.toUpper());
    // "report.txt" with type 1 becomes "report.html": the extension that contradicts the type is
    // replaced, not added to.
    ExportAs("report.txt", 1);
    EXPECT_EQ(m_initialNames, QStringList{"Tamsel_Result"});
    EXPECT_EQ(m_filters, (QStringList{"HTML File (*.html)", "Text File (*.txt)"}));
    const std::string html = Read("report.html");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html PUBLIC"));
    EXPECT_NE(html.find("Download File Path = " + m_hello.toStdString() + " "), std::string::npos);
    EXPECT_NE(html.find("<br>Hash Method =  MD5 "), std::string::npos);
    EXPECT_NE(html.find("Successful => Both Hashes are Identical"), std::string::npos);
    // An HTML report is opened as a URL, a text report by the editor hook, so each format leaves
    // its trace in a list of its own.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_folder + "/report.html")});

    // Only the part after the last dot is exchanged: "my.report.v2" gives "my.report.txt", and the
    // earlier dot stays.
    ExportAs("my.report.v2", 2);
    const std::string text = Read("my.report.txt");
    // The text report ends its lines with "\r\n" on this platform too, so the search spells both
    // characters out.
    EXPECT_NE(text.find("\r\n\t Result = Successful => Both Hashes are Identical \r\n"),
              std::string::npos);
    EXPECT_EQ(m_edited, QStringList{m_folder + "/my.report.txt"});

    // A name without a dot simply gains the extension.
    ExportAs("Tamsel_Result", 2);
    EXPECT_FALSE(Read("Tamsel_Result.txt").empty());
}

// Each change alters the boxes after the run has ended. Both reports must still carry the path,
// hash and verdict of the run itself.
TEST_F(Export, TheReportTellsOfTheRunWhateverTheBoxesHoldNow) {
    const QString other = QString::fromStdString(test::WriteFile("other.iso", "other").string());
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // A drop or a browse also clears the result labels, so a report built from the labels would
    // fail here just as one built from the boxes would.
    const Change changes[] = {
        {"typed path", [&] { TypeInto("IDC_FILE_PATH", other); }},
        {"typed hash", [&] { TypeInto("IDC_HASH_TEXT", "  edited <b>"); }},
        {"drop", [&] { test::Drop(&dialog(), {QUrl::fromLocalFile(other)}); }},
        {"browse",
         [&] {
             platform::CurrentHooks().chooseOpenFile = [&](QWidget*) { return other; };
             QTest::mouseClick(Find<QPushButton>("IDC_BROWSE"), Qt::LeftButton);
         }},
    };
    for (const Change& change : changes) {
        // Run sets both boxes again, so no pass inherits the change of the one before. The 32
        // zeros have the length of an MD5 and cannot match hello.txt, which gives a failed verdict
        // with a known method.
        Run(" " + QString(32, '0') + "\n");
        change.make();
        ASSERT_TRUE(Find<QPushButton>("IDC_EXPORT")->isEnabled()) << change.name;
        // From the second pass on both names exist already, so these exports go through the
        // replace question as well.
        ExportAs("after.html", 1);
        ExportAs("after.txt", 2);
        const std::string html = Read("after.html");
        const std::string text = Read("after.txt");
        EXPECT_NE(html.find("Download File Path = " + m_hello.toStdString() + " "),
                  std::string::npos)
            << change.name;
        // The HTML report carries the hash text with the blanks it was entered with: the leading
        // blank makes the second space after the equals sign, and the newline shows up as "\r\n"
        // before the blank that closes the field.
        EXPECT_NE(html.find("Original Hash =  " + std::string(32, '0') + "\r\n "),
                  std::string::npos)
            << change.name;
        EXPECT_NE(html.find("<br>Hash Method =  MD5 "), std::string::npos) << change.name;
        EXPECT_NE(html.find("Generated Hash = " + kHelloMd5.toStdString() + " "),
                  std::string::npos);
        EXPECT_NE(html.find("Failed => Original & Generated File Hashes are Different"),
                  std::string::npos);
        EXPECT_EQ(html.find("other.iso"), std::string::npos) << change.name;
        EXPECT_NE(text.find("\t File Path    = " + m_hello.toStdString() + " \r\n"),
                  std::string::npos)
            << change.name;
        // The two formats word the failure differently: the text says "Original and Generated
        // Hashes", the HTML "Original & Generated File Hashes".
        EXPECT_NE(text.find("Result = Failed => Original and Generated Hashes are Different "),
                  std::string::npos)
            << change.name;
        EXPECT_EQ(text.find("other.iso"), std::string::npos) << change.name;
    }
}

// The existence check has to use the name after the extension was settled. Checking the chosen
// "report.txt", which does not exist, would overwrite "report.html" without a word.
TEST_F(Export, AsksBeforeReplacingTheNameItReallyWrites) {
    Run(kHelloMd5);
    { std::ofstream((m_folder + "/report.html").toStdString()) << "keep me"; }
    // Chosen as "report.txt" with the HTML type: "report.html" is written.
    m_answer = false;
    ExportAs("report.txt", 1);
    EXPECT_EQ(m_questions, QStringList{"report.html already exists.\nDo you want to replace it?"});
    // No: the chooser comes back with that name, and cancelling it keeps the file.
    EXPECT_EQ(m_initialNames, (QStringList{"Tamsel_Result", "report.html"}));
    EXPECT_EQ(Read("report.html"), "keep me");
    // An export that ends in a cancel must not open the old file as if it were new.
    EXPECT_TRUE(m_opened.isEmpty());

    // The same choice again, now with yes as the answer, replaces the contents that survived the
    // first attempt.
    m_answer = true;
    m_choice = platform::SaveChoice{m_folder + "/report.txt", 1};
    QTest::mouseClick(Find<QPushButton>("IDC_EXPORT"), Qt::LeftButton);
    EXPECT_TRUE(Read("report.html").starts_with("<!DOCTYPE html PUBLIC"));

    // A new name asks nothing.
    m_questions.clear();
    ExportAs("fresh", 2);
    EXPECT_TRUE(m_questions.isEmpty());
    EXPECT_FALSE(Read("fresh.txt").empty());
}

TEST_F(Export, AFailedWriteKeepsTheEarlierReport) {
    Run(kHelloMd5);
    ExportAs("kept.txt", 2);
    const std::string before = Read("kept.txt");
    ASSERT_FALSE(before.empty());
    {
        // The files can still be created under this limit, but a report is longer than 100 bytes,
        // so the failure comes while writing. That is why the write message is expected and not
        // the one about creating the file. The braces confine the limit to these two exports.
        test::FileSizeLimit limit(100); // a real write failure, as a full disk gives
        // Type 1 turns the name into "kept.html", which does not exist yet; the next line aims at
        // the existing "kept.txt". So both a new and an earlier file meet the failure.
        ExportAs("kept.txt", 1);
        ExportAs("kept.txt", 2);
    }
    EXPECT_EQ(m_errors, QStringList(2, "Failed to write the hash result into the file.\nMake sure "
                                       "there is enough free space where you save it."));
    // Equal contents show that the failed export did not truncate the old report before its own
    // was complete.
    EXPECT_EQ(Read("kept.txt"), before);
    EXPECT_FALSE(std::filesystem::exists((m_folder + "/kept.html").toStdString()));
    // The one entry left is kept.txt. A partial file or a temporary one left behind would raise
    // the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.toStdString()), {}), 1);
    EXPECT_EQ(m_edited.size(), 1); // only the report that was written was opened
}

// The same run verified in the window and by "tamsel --verify --report"
// gives the same report, byte for byte.
TEST_F(Export, TheWindowAndTheCommandLineWriteTheSameReports) {
    // Makes the two awkward files: a very long path, and a name whose lone byte E9 is not valid
    // UTF-8 and whose "<&>" has to be escaped in HTML.
    const std::string deepFile = test::WriteDeepFile(700, "hello\n").string();
    const std::string latin1 = (test::TempDir() / "caf\xE9 <&>.bin").string();
    std::ofstream(latin1) << "hello\n";
    struct Case {
        // Paths are kept as bytes, since a QString could not carry the invalid one through
        // unchanged.
        std::string path, hash;
        int exitCode;
    };
    // The cases cover the three exit codes: 0 for a match, 1 for different hashes, 2 for a file
    // that cannot be read. Some hashes have blanks around them, which both programs must treat
    // alike.
    const Case cases[] = {
        {m_hello.toStdString(), (" " + kHelloMd5.toUpper() + "\n").toStdString(), 0},
        {m_hello.toStdString(), std::string(40, '0'), 1},
        {"/proc/self/mem", kHelloMd5.toStdString(), 2},
        {deepFile, kHelloMd5.toStdString(), 0},
        {latin1, ("\t" + kHelloMd5).toStdString(), 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Takes the path as bytes, which setting the box's text could not do for the name that is
        // not UTF-8.
        dialog().SetPathFromProgram(c.path);
        Edit("IDC_HASH_TEXT")->SetText(QString::fromStdString(c.hash));
        QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }));
        for (const char* extension : {".html", ".txt"}) {
            // The counter runs on across the cases ("1.html", "2.txt", "3.html"), so each export
            // gets a fresh name and no replace question comes up.
            const QString name = QString::number(++number) + extension;
            ExportAs(name, std::string(extension) == ".html" ? 1 : 2);
            const std::string fromCommandLine = (m_folder + "/cli-" + name).toStdString();
            // The "--" ends the options, so the path and the hash after it are taken as they are.
            EXPECT_EQ(test::RunArgv({TAMSEL_BINARY, "--verify", "--report", fromCommandLine, "--",
                                     c.path, c.hash}),
                      c.exitCode);
            // The two files have different names, so equality also means that a report says
            // nothing about its own name.
            EXPECT_EQ(test::ReadFile(fromCommandLine), Read(name)) << c.path << extension;
        }
    }
    EXPECT_TRUE(m_errors.isEmpty());
}

// The text report of a match, as every window writes it (the Windows
// window's test holds its own to the same file): the same bytes but for
// the path.
TEST_F(Export, TheTextReportIsTheOneEveryWindowWrites) {
    Run(kHelloMd5);
    ExportAs("window.txt", 2);
    std::string expected =
        test::ReadFile(std::string(TAMSEL_TEST_DATA) + "/report/window-match.txt");
    // "@PATH@" is six characters long, hence the 6. Were the marker absent from the data file,
    // find would give npos and replace would throw std::out_of_range.
    expected.replace(expected.find("@PATH@"), 6, m_hello.toStdString());
    EXPECT_EQ(Read("window.txt"), expected);
}

// Named as the report, by its own path, another spelling or a link, the
// download is never replaced: the window asks for another name, the
// command line refuses with a usage error.
TEST_F(Export, TheReportNeverReplacesTheVerifiedFile) {
    Run(kHelloMd5);
    const std::string hello = m_hello.toStdString();
    const std::string link = (test::TempDir() / "link.txt").string();
    std::filesystem::create_symlink(hello, link);
    // For a file in /tmp/x this gives "/tmp/x/./../x/hello.txt": another string for the same file.
    // Comparing path strings would let it through, as it would the link.
    const std::string respelled =
        (std::filesystem::path(hello).parent_path() / "." / ".." /
         std::filesystem::path(hello).parent_path().filename() / "hello.txt")
            .string();
    for (const std::string& report : {hello, link, respelled}) {
        m_choice = platform::SaveChoice{QString::fromStdString(report), 2};
        // This button keeps the chosen name as it is, so the export aims at exactly the path under
        // test. After the refusal the chooser is shown again and finds no answer, which ends the
        // export.
        QTest::mouseClick(Find<QPushButton>("IDC_EXPORT_TEXT"), Qt::LeftButton);
        // Exactly one message for each pass; takeFirst below empties the list again for the next
        // one.
        ASSERT_EQ(m_errors.size(), 1) << report;
        EXPECT_EQ(m_errors.takeFirst(),
                  QFileInfo(QString::fromStdString(report)).fileName() +
                      " is the file that was verified; the report cannot replace it.\n"
                      "Choose another name for the report.");
        // The refusal comes before the replace question, so the user cannot agree to lose the
        // download.
        EXPECT_TRUE(m_questions.isEmpty());
        EXPECT_EQ(test::RunArgv({TAMSEL_BINARY, "--verify", "--report", report, hello,
                                 kHelloMd5.toStdString()}),
                  2);
        EXPECT_EQ(test::ReadFile(hello), "hello\n") << report;
    }
    EXPECT_TRUE(m_edited.isEmpty());
}

// With no digest to compare, neither format may claim that the hashes differ.
TEST_F(Export, UnreadableRunSaysSoInBothReports) {
    // This file passes as a regular one but fails when read from its start, so the run begins and
    // then ends with a read error.
    Edit("IDC_FILE_PATH")->SetText("/proc/self/mem");
    Edit("IDC_HASH_TEXT")->SetText(kHelloMd5);
    QTest::mouseClick(Find<QPushButton>("IDOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("IDOK")->isEnabled(); }));
    ExportAs("r.html", 1);
    ExportAs("r.txt", 2);
    for (const char* name : {"r.html", "r.txt"}) {
        const std::string report = Read(name);
        EXPECT_NE(report.find("Failed => The download file could not be read"), std::string::npos);
        EXPECT_EQ(report.find("Hashes are Different"), std::string::npos) << name;
    }
}

TEST_F(Export, FailuresAndCancel) {
    Run(kHelloMd5);
    // No answer means cancel, which is silent: no error, and nothing opened.
    m_choice.reset();
    QTest::mouseClick(Find<QPushButton>("IDC_EXPORT"), Qt::LeftButton);
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());

    // The folder does not exist, so creating the file fails. Each format has its own wording for
    // this, which the next two checks tell apart.
    ExportAs("missing-folder/r.txt", 1);
    EXPECT_EQ(m_errors, QStringList{"Failed to create file for saving the hash result.\nMake sure "
                                    "you have specified valid output file path."});
    ExportAs("missing-folder/r.txt", 2);
    EXPECT_EQ(m_errors.last(), "Failed to create file for saving the Hash comparison result.\n"
                               "Make sure you have specified valid file path.");
    EXPECT_EQ(m_errors.size(), 2); // one message each, and nothing opened
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_edited.isEmpty());
}

TEST_F(Export, ExportToTextKeepsTheNameAsChosen) {
    Run(kHelloMd5);
    // Type 1 is "*.txt" in this chooser, yet "result.log" is neither renamed nor extended, unlike
    // with the other export button.
    m_choice = platform::SaveChoice{m_folder + "/result.log", 1};
    Find<QPushButton>("IDC_EXPORT_TEXT")->click(); // hidden, but bound to its command
    // The proposed name brings its extension along, as nothing adds one later.
    EXPECT_EQ(m_initialNames, QStringList{"Tamsel_Result.txt"});
    EXPECT_EQ(m_filters, (QStringList{"Text Files (*.txt)", "All Files (*.*)"}));
    EXPECT_FALSE(Read("result.log").empty());
    EXPECT_EQ(m_edited, QStringList{m_folder + "/result.log"});
}

// The banner picture lives in a file apart from the reports. The first export stores it and later
// ones find it there.
TEST_F(Export, BannerIsStoredOncePerVersion) {
    Run(kHelloMd5);
    ExportAs("a.html", 1);
    const std::string banner = BannerPath();
    ASSERT_EQ(std::filesystem::file_size(banner), 334454u);
    // The mask leaves only the read, write and execute bits, which must give access to the owner
    // alone.
    EXPECT_EQ((std::filesystem::status(std::filesystem::path(banner).parent_path()).permissions() &
               std::filesystem::perms::all),
              std::filesystem::perms::owner_all);
    // Cutting the file to 10 bytes marks it: a second export that wrote the banner again would
    // restore the full size.
    std::filesystem::resize_file(banner, 10);
    ExportAs("b.html", 1);
    EXPECT_EQ(std::filesystem::file_size(banner), 10u); // reused, never rewritten
    // Without this, a later export would take up the shortened banner.
    std::filesystem::remove(banner);
}

// Renders a written report in headless Chromium, as the user's browser shows it.
TEST_F(Export, ReportRendersInABrowser) {
    const QString browser = QStandardPaths::findExecutable("chromium");
    if (browser.isEmpty())
        GTEST_SKIP() << "Chromium is not installed (apt-get install chromium); scripts/test "
                        "installs it";
    Run(kHelloMd5.toUpper());
    ExportAs("shown.html", 1);
    const QString page = QUrl::fromLocalFile(m_folder + "/shown.html").toString();
    const QString shot = m_folder + "/shown.png";
    const QStringList common = {"--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--no-first-run",
                                "--allow-file-access-from-files",
                                "--window-size=1000,900"};
    // Each start has a profile of its own: a browser helper of the first
    // that lingers must not keep the second from starting.
    QProcess dom;
    dom.start(browser, common + QStringList{"--user-data-dir=" + m_folder + "/profile-dom",
                                            "--dump-dom", page});
    // Blocks without running the event loop, for up to two minutes, as a cold browser start can be
    // slow.
    ASSERT_TRUE(dom.waitForFinished(120000));
    const QString text = QString::fromUtf8(dom.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Download File Path = " + m_hello)) << text.toStdString();
    EXPECT_TRUE(text.contains("Hash Method =  MD5"));
    EXPECT_TRUE(text.contains("Original Hash = " + kHelloMd5.toUpper()));
    EXPECT_TRUE(text.contains("Generated Hash = " + kHelloMd5));
    // The dumped DOM is serialized again, which writes ">" in text as "&gt;"; the report file
    // itself has a plain "=>".
    EXPECT_TRUE(text.contains("Successful =&gt; Both Hashes are Identical"));

    QProcess picture;
    picture.start(browser, common + QStringList{"--user-data-dir=" + m_folder + "/profile-shot",
                                                "--screenshot=" + shot, page});
    ASSERT_TRUE(picture.waitForFinished(120000));
    // A missing or broken screenshot gives a null image, and the browser's error output then
    // explains why.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << picture.readAllStandardError().toStdString();
    // The banner spans the page's width: its dark green shows near both edges
    // of the first rows, as only a loaded picture can draw it.
    const int width = image.width();
    // With a 1000 pixel wide picture these are columns 20, 500 and 960, all on row 40.
    for (int x : {20, width / 2, width * 96 / 100}) {
        const QColor colour = image.pixelColor(x, 40);
        // Green must lead red and blue by more than 15. A white or grey background has three equal
        // channels, so a banner that did not load fails here.
        EXPECT_GT(colour.green(), colour.red() + 15) << x;
        EXPECT_GT(colour.green(), colour.blue() + 15) << x;
        EXPECT_LT(colour.lightness(), 128) << x;
    }
}

} // namespace
} // namespace tamsel
