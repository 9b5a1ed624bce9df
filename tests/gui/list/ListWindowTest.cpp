// The list window on the real dialog, offscreen: a list with OK, FAILED,
// missing and malformed lines (counts, statuses read from the model, both
// exports read back), Stop and close in the middle of a run, and a long
// list whose rows reach the model in batches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/report/ListReport.h"
#include "gui/list/ListDlg.h"
#include "gui/platform/Platform.h"
#include "gui/platform/Workers.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const std::string kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

class ListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RestoreDefaultHooks();
        platform::CurrentHooks().showError = [this](QWidget*, const QString& text) {
            m_errors.append(text);
        };
        m_folder = test::TempDir();
    }
    void TearDown() override {
        platform::StopAllWorkers(std::chrono::seconds(10));
        platform::RestoreDefaultHooks();
    }
    std::string Put(const std::string& name, const std::string& bytes) {
        test::WriteFileAt(m_folder / name, bytes);
        return (m_folder / name).string();
    }
    static bool Finished(CListDlg& window) {
        return QTest::qWaitFor([&] { return !window.Running(); }, 60000);
    }
    static std::vector<CheckStatus> Statuses(CListDlg& window) {
        std::vector<CheckStatus> statuses;
        for (std::size_t row = 0; row < window.Model().RowTotal(); ++row)
            statuses.push_back(window.Model().Row(row).status);
        return statuses;
    }
    // A sparse file, quick to make, slow enough to hash for a run to be
    // stopped in its middle: forty lines naming it take seconds even where
    // the window's thread is slowed many times (a thread-sanitizer build).
    std::string Sparse(const std::string& name) {
        const std::string path = (m_folder / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
        return path;
    }

    std::filesystem::path m_folder;
    QStringList m_errors;
};

TEST_F(ListWindow, EachStatusCountedShownAndExported) {
    Put("hello.txt", "hello\n");
    Put("changed.txt", "changed\n");
    const std::string list =
        Put("SHA256SUMS", kHelloSha256 + "  hello.txt\n" + kHelloSha256 + "  changed.txt\n" +
                              kHelloSha256 + "  gone.iso\nnot a checksum line\n");
    CListDlg window(list);
    window.show();
    ASSERT_TRUE(Finished(window));
    EXPECT_EQ(Statuses(window), (std::vector{CheckStatus::Ok, CheckStatus::Failed,
                                             CheckStatus::Missing, CheckStatus::Malformed}));
    EXPECT_EQ(window.SummaryText(), "1 OK, 1 FAILED, 1 missing, 1 improperly formatted of 4");
    // Colour and icon, not colour alone.
    const QModelIndex failed = window.Model().index(1, CheckResultsModel::Status);
    EXPECT_EQ(window.Model().data(failed, Qt::DisplayRole).toString(), "FAILED");
    EXPECT_FALSE(window.Model().data(failed, Qt::DecorationRole).isNull());
    EXPECT_EQ(window.Model().data(failed, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    // Only the problems, when asked.
    auto* table = window.findChild<QTableView*>();
    window.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_EQ(table->model()->rowCount(), 3);
    // Ctrl+C copies the rows selected through the filter, marked as the
    // program's own output (a computed hash is no published one).
    table->setFocus();
    table->selectAll();
    QTest::keySequence(table, QKeySequence::Copy);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(platform::IsProgramOutput(*copied));
    EXPECT_EQ(copied->text().count('\n'), 3);
    EXPECT_TRUE(copied->text().startsWith("changed.txt\tFAILED\t")) << copied->text().toStdString();

    const std::string csv = (m_folder / "result.csv").string();
    const std::string html = (m_folder / "result.html").string();
    ASSERT_EQ(window.ExportCsv(QString::fromStdString(csv)), 1);
    ASSERT_EQ(window.ExportHtml(QString::fromStdString(html)), 1);
    const std::string csvText = test::ReadFile(csv);
    EXPECT_NE(csvText.find("2,\"changed.txt\",\"FAILED\",\"SHA256\",\"" + kHelloSha256 + "\""),
              std::string::npos)
        << csvText;
    EXPECT_NE(csvText.find("3,\"gone.iso\",\"missing\""), std::string::npos);
    EXPECT_NE(test::ReadFile(html).find("1 OK, 1 FAILED, 1 missing, 1 improperly formatted of 4"),
              std::string::npos);
}

// The files beside the list that it does not name are rows of their own,
// after its lines, counted apart and exported; another list and the list's
// signature are not among them.
TEST_F(ListWindow, FilesBesideTheListThatItDoesNotNameAreShown) {
    Put("hello.txt", "hello\n");
    Put("forgotten.iso", "an image\n");
    Put("SHA512SUMS", "another list\n");
    const std::string list = Put("SHA256SUMS", kHelloSha256 + "  hello.txt\n");
    CListDlg window(list);
    window.show();
    ASSERT_TRUE(Finished(window));
    EXPECT_EQ(Statuses(window), (std::vector{CheckStatus::Ok, CheckStatus::Unlisted}));
    EXPECT_EQ(window.Model().Row(1).Name(), "forgotten.iso");
    EXPECT_EQ(window.SummaryText(), "1 OK of 1; 1 file beside the list is not in it");
    EXPECT_EQ(window.Model()
                  .data(window.Model().index(1, CheckResultsModel::Status), Qt::DisplayRole)
                  .toString(),
              "not in the list");
    const std::string csv = (m_folder / "result.csv").string();
    ASSERT_EQ(window.ExportCsv(QString::fromStdString(csv)), 1);
    EXPECT_NE(test::ReadFile(csv).find("\r\n,\"forgotten.iso\",\"not in the list\",\"\","),
              std::string::npos)
        << test::ReadFile(csv);
}

// Making a list in the window: each file below the folder is a row as it is
// hashed; "Save list..." proposes SHA256SUMS beside them, asks before it
// replaces a file, and writes what sha256sum writes; "Sign..." signs it
// with the tool and key chosen, checked back.
TEST_F(ListWindow, AListIsMadeSavedAndSignedInTheWindow) {
    std::filesystem::create_directories(m_folder / "release" / "sub");
    const std::filesystem::path release = m_folder / "release";
    test::WriteFileAt(release / "a.iso", "a\n");
    test::WriteFileAt(release / "sub" / "b.iso", "b\n");
    CListDlg window(StartListMaking({release.string()}));
    window.show();
    ASSERT_TRUE(Finished(window));
    EXPECT_EQ(Statuses(window), (std::vector{CheckStatus::Hashed, CheckStatus::Hashed}));
    EXPECT_EQ(window.SummaryText(), "2 hashed of 2");

    auto& hooks = platform::CurrentHooks();
    QString proposed;
    hooks.chooseSaveFile = [&](QWidget*, const QString& initial, const QStringList&) {
        proposed = initial;
        return std::optional<platform::SaveChoice>({initial, 1});
    };
    QStringList asked;
    hooks.askYesNo = [&](QWidget*, const QString& text) {
        asked.append(text);
        return false;
    };
    window.OnSaveList();
    EXPECT_EQ(proposed.toStdString(), (release / "SHA256SUMS").string());
    EXPECT_EQ(window.SavedList(), (release / "SHA256SUMS").string());
    const std::string peer = (m_folder / "peer.txt").string();
    ASSERT_EQ(
        std::system(("cd '" + release.string() + "' && sha256sum a.iso sub/b.iso > '" + peer + "'")
                        .c_str()),
        0);
    EXPECT_EQ(test::ReadFile(release / "SHA256SUMS"), test::ReadFile(peer));
    // Saved again over it: asked first, and a no keeps it.
    test::WriteFileAt(release / "SHA256SUMS", "kept\n");
    window.OnSaveList();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(test::ReadFile(release / "SHA256SUMS"), "kept\n");
    ASSERT_EQ(window.SaveList(QString::fromStdString((release / "SHA256SUMS").string()), true), 1);
    EXPECT_EQ(test::ReadFile(release / "SHA256SUMS").rfind("SHA256 (a.iso) = ", 0), 0u);

    if (std::system("command -v minisign >/dev/null") != 0)
        GTEST_SKIP() << "minisign is not installed";
    ASSERT_EQ(std::system(("cd '" + m_folder.string() +
                           "' && minisign -G -W -p k.pub -s k.key >/dev/null 2>&1")
                              .c_str()),
              0);
    hooks.chooseOne = [](QWidget*, const QString&, const QStringList&) {
        return std::optional<int>(0);
    };
    hooks.chooseOpenFile = [this](QWidget*) {
        return QString::fromStdString((m_folder / "k.key").string());
    };
    QStringList told;
    hooks.showInformation = [&](QWidget*, const QString& text) { told.append(text); };
    bool good = false, ended = false;
    QObject::connect(&window, &CListDlg::signingEnded, [&](bool signedGood) {
        good = signedGood;
        ended = true;
    });
    window.OnSign();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    EXPECT_TRUE(good) << m_errors.join("\n").toStdString();
    EXPECT_TRUE(std::filesystem::exists(release / "SHA256SUMS.minisig"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_NE(told[0].indexOf("good minisign signature"), -1) << told[0].toStdString();
}

// Another algorithm chosen in the window, even while the files are being
// hashed, hashes them all again: the rows are the new run's alone, and the
// list saved is what b3sum writes, under the name b3sum's lists have.
TEST_F(ListWindow, AnotherAlgorithmChosenHashesTheFilesAgain) {
    const std::filesystem::path release = m_folder / "release";
    std::filesystem::create_directories(release);
    test::WriteFileAt(release / "a.iso", "a\n");
    std::filesystem::rename(Sparse("big.bin"), release / "big.bin");
    CListDlg window(StartListMaking({release.string()}));
    window.show();
    auto* box = window.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "SHA256");
    box->setCurrentIndex(box->findText("BLAKE3"));
    ASSERT_TRUE(Finished(window));
    EXPECT_EQ(Statuses(window), (std::vector{CheckStatus::Hashed, CheckStatus::Hashed}));
    EXPECT_EQ(window.SummaryText(), "2 hashed of 2");

    QString proposed;
    platform::CurrentHooks().chooseSaveFile = [&](QWidget*, const QString& initial,
                                                  const QStringList&) {
        proposed = initial;
        return std::optional<platform::SaveChoice>({initial, 1});
    };
    window.OnSaveList();
    EXPECT_EQ(proposed.toStdString(), (release / "B3SUMS").string());
    if (std::system("command -v b3sum >/dev/null") != 0)
        GTEST_SKIP() << "b3sum is not installed";
    const std::string peer = (m_folder / "peer.txt").string();
    ASSERT_EQ(
        std::system(
            ("cd '" + release.string() + "' && b3sum a.iso big.bin > '" + peer + "'").c_str()),
        0);
    EXPECT_EQ(test::ReadFile(release / "B3SUMS"), test::ReadFile(peer));

    // A CRC-32 list is an SFV list, and not offered for signing.
    std::filesystem::remove(release / "B3SUMS");
    box->setCurrentIndex(box->findText("CRC32 (SFV)"));
    ASSERT_TRUE(Finished(window));
    window.OnSaveList();
    EXPECT_EQ(proposed.toStdString(), (release / "CHECKSUMS.sfv").string());
    EXPECT_EQ(window.SavedList(), (release / "CHECKSUMS.sfv").string());
    EXPECT_EQ(test::ReadFile(release / "CHECKSUMS.sfv").rfind("a.iso ", 0), 0u);
    QPushButton* sign = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        sign = button->text() == "S&ign..." ? button : sign;
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isEnabled());
}

// A listed name is shown as what it is: a right-to-left override cannot
// turn "rtl\u202Egpj.exe" into "rtlexe.jpg", nor a new line hide the rest.
TEST_F(ListWindow, NamesAreShownWithTheirHiddenCharactersMadeVisible) {
    const std::string list = Put("SHA256SUMS", kHelloSha256 + "  rtl\xE2\x80\xAEgpj.exe\n" + "\\" +
                                                   kHelloSha256 + "  new\\nline.iso\n");
    CListDlg window(list);
    window.show();
    ASSERT_TRUE(Finished(window));
    const auto name = [&](int row) {
        return window.Model()
            .data(window.Model().index(row, CheckResultsModel::File), Qt::DisplayRole)
            .toString()
            .toStdString();
    };
    EXPECT_EQ(name(0), "rtlU+202Egpj.exe");
    EXPECT_EQ(name(1), "newU+000Aline.iso");
}

TEST_F(ListWindow, StopAndCloseInTheMiddleOfARun) {
    Sparse("big.bin");
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += std::string(64, '0') + "  big.bin\n";
    const std::string list = Put("SHA256SUMS", lines);
    {
        // Stopped once the run is going, long before forty lines of 1 GiB
        // can be hashed (rows come in batches: waiting for the first could
        // be waiting for the end where the window's thread is slowed).
        CListDlg window(list);
        window.show();
        QTest::qWait(50);
        ASSERT_TRUE(window.Running());
        window.Stop();
        ASSERT_TRUE(Finished(window));
        // Every line has its row: those not hashed come as skipped.
        EXPECT_EQ(window.Counts().Lines(), 40u);
        EXPECT_GT(window.Counts().skipped, 0u);
        EXPECT_NE(window.SummaryText().indexOf("skipped"), -1);
    }
    {
        // Closed while it runs: the window goes at once, and the run after it.
        auto window = std::make_unique<CListDlg>(list);
        window->show();
        QTest::qWait(50);
        ASSERT_TRUE(window->Running());
        window->close();
        window.reset();
        EXPECT_TRUE(platform::StopAllWorkers(std::chrono::seconds(30)));
    }
}

// A list through a pipe is read once, by the run (counting its lines first
// would drain it), and a list that never ends is left as soon as the user
// stops.
TEST_F(ListWindow, APipeIsReadOnceAndAnEndlessListStops) {
    const std::string hello = Put("hello.txt", "hello\n");
    const std::string fifo = (m_folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        if (std::FILE* out = std::fopen(fifo.c_str(), "w")) {
            const std::string line = kHelloSha256 + "  " + hello + "\n";
            std::fwrite(line.data(), 1, line.size(), out);
            std::fclose(out);
        }
    });
    {
        CListDlg window(fifo);
        window.show();
        const bool finished = Finished(window);
        writer.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(window.SummaryText(), "1 OK of 1");
    }
    CListDlg endless("/dev/zero");
    endless.show();
    QTest::qWait(100);
    endless.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !endless.Running(); }, 3000));
}

TEST_F(ListWindow, ALongListReachesTheModelInBatches) {
    Put("hello.txt", "hello\n");
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += kHelloSha256 + "  hello.txt\n";
    const std::string list = Put("SHA256SUMS", lines);
    CListDlg window(list);
    int batches = 0;
    QObject::connect(&window.Model(), &CheckResultsModel::batchAppended, [&](int) { ++batches; });
    window.show();
    ASSERT_TRUE(Finished(window));
    EXPECT_EQ(window.Model().rowCount(), 100000);
    EXPECT_EQ(window.Counts().ok, 100000u);
    EXPECT_LT(batches, 1000); // never a row at a time
}

// The ways in from the main dialog: a list dropped on the hash box while the
// path box names no file, and a list named in the path box, offered on the
// hint line.
class ListFromMainDialog : public test::DialogFixture {};

TEST_F(ListFromMainDialog, ADroppedListOrAListInThePathBoxOpensTheListWindow) {
    const auto folder = test::TempDir();
    test::WriteFileAt(folder / "hello.txt", "hello\n");
    test::WriteFileAt(folder / "SHA256SUMS",
                      kHelloSha256 + "  hello.txt\n" + kHelloSha256 + "  hello.txt\n");
    const QByteArray uri = test::FileUri((folder / "SHA256SUMS").string()) + "\r\n";
    const auto windows = [&] { return dialog().findChildren<CListDlg*>(); };

    test::DropUriList(Edit("IDC_HASH_TEXT")->viewport(), uri);
    ASSERT_EQ(windows().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows().front()->Running(); }, 60000));
    EXPECT_EQ(windows().front()->SummaryText(), "2 OK of 2");
    windows().front()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows().isEmpty(); }, 10000));

    // Dropped on the path box, the list is the file in the path box, and
    // the hint line offers its files.
    test::DropUriList(Edit("IDC_FILE_PATH")->viewport(), uri);
    EXPECT_EQ(Text("IDC_HASH_HINT"),
              "SHA256SUMS is a checksum list: click here to check the files it names");
    EXPECT_TRUE(windows().isEmpty());
    QTest::mouseClick(Find<QLabel>("IDC_HASH_HINT"), Qt::LeftButton);
    ASSERT_EQ(windows().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows().front()->Running(); }, 60000));
}

} // namespace
} // namespace tamsel
