/*
 * Runs the dialog's update check against a local HTTP server and looks at the requests it sends
 * and the notice it shows. A test sets the server's reply and the feed address, then creates the
 * dialog, whose check runs on a worker; once no worker is left and queued events are handled, the
 * notice label can be read. The feed address and the publisher table key are set through free
 * functions and outlast a dialog, so they must be in place before it is created and put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include "core/io/FileSystem.h"
#include "core/signature/PublisherTable.h"
#include "core/update/FeedScan.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/ValueText.h"
#include "gui/platform/Workers.h"
#include "gui/update/UpdateCheck.h"
#include "support/SigningBench.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace tamsel {
namespace {

using test::TestHttpServer;

// The version goes in unescaped, so a case can place raw bytes, line breaks or nothing at all
// between the tags.
QByteArray Feed(const QByteArray& version) {
    return "<?xml version=\"1.0\"?>\n<products>\n <product>\n  <name>Tamsel</name>\n  <version>" +
           version + "</version>\n </product>\n</products>\n";
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // The dialog goes first, so that no new check can start from it while the workers are being
    // stopped. The feed address is then moved off the test's server, which is destroyed with the
    // fixture.
    void TearDown() override {
        m_dialog.reset();
        platform::StopAllWorkers(std::chrono::milliseconds(2000));
        SetFeedUrlForTests(QUrl("http://127.0.0.1:9/product_versions.xml"));
    }
    // Starts the dialog against the server and waits for its check to end.
    QString NoticeFor(int status, const QByteArray& body) {
        m_server.Respond(status, body);
        SetFeedUrlForTests(m_server.Url());
        m_dialog = std::make_unique<CMarrowbyDlg>();
        m_dialog->Create();
        m_dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([] { return platform::RunningWorkers() == 0; }, 20000));
        // A worker count of zero only says that the fetch is over; its result may still be queued
        // for this thread, and the label would be read too early without this.
        QCoreApplication::processEvents();
        return m_dialog->findChild<QLabel*>("IDC_UPDATE_LINK")->text();
    }

    // Declared before the dialog, so it is destroyed after it.
    TestHttpServer m_server;
    std::unique_ptr<CMarrowbyDlg> m_dialog;
};

TEST_F(UpdateCheckTest, SendsOneGetWithItsUserAgentAndNoCache) {
    EXPECT_EQ(NoticeFor(200, Feed("7.0")), "New Version 7.0 is Available, Download Now");
    ASSERT_EQ(m_server.requests.size(), 1);
    const QByteArray head = m_server.requests.front();
    EXPECT_TRUE(head.startsWith("GET /product_versions.xml HTTP/1.1\r\n")) << head.toStdString();
    EXPECT_EQ(test::HeaderValue(head, "Host"),
              "127.0.0.1:" + QByteArray::number(m_server.Url().port()));
    EXPECT_EQ(test::HeaderValue(head, "User-Agent"), "Software Verion Checker");
    EXPECT_EQ(test::HeaderValue(head, "Cache-Control"), "no-cache");
    EXPECT_EQ(test::HeaderValue(head, "Pragma"), "no-cache");
}

TEST_F(UpdateCheckTest, FeedsAndTheNoticeTheyBring) {
    struct Case {
        int status;
        QByteArray body;
        QString notice;
    };
    // Versions are compared for difference, not order: 6.0 brings no notice, while 5.2 and even an
    // empty version do. The name has to come before the version, a nine-character version is
    // ignored, and the HTTP status plays no part, as the 500 case shows. Blanks around the version
    // are kept in the notice, hence the double spaces.
    const Case cases[] = {
        {200, Feed("6.0"), ""},
        {200, "<name>Tamsel</name><version>6.0</version>", ""},
        {200, Feed("5.2"), "New Version 5.2 is Available, Download Now"},
        {200, Feed(""), "New Version  is Available, Download Now"},
        {200, Feed("123456789"), ""},
        {200, Feed(" 7.0 "), "New Version  7.0  is Available, Download Now"},
        {200, "<version>7.0</version><name>Tamsel</name>", ""},
        {500, Feed("7.1"), "New Version 7.1 is Available, Download Now"},
        {200, QByteArray(200000, ' ') + Feed("7.2"), ""}, // past what is kept
        {200, "", ""},
        // A right-to-left override would show "9.9" reversed, an escape
        // sequence or a line break would reshape the notice: each is shown
        // by its code point instead.
        {200,
         Feed("\xE2\x80\xAE"
              "9.9"),
         "New Version U+202E9.9 is Available, Download Now"},
        {200, Feed("7\x1B\n\xE2\x81\xA6"),
         "New Version 7U+001BU+000AU+2066 is Available, Download Now"},
        {200, Feed("8\xFF"), "New Version 8\uFFFD is Available, Download Now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoticeFor(c.status, c.body), c.notice) << c.body.left(80).toStdString();
        // Without this, the next pass would construct its dialog before the assignment destroyed
        // the old one, and two would exist at once.
        m_dialog.reset();
    }
}

TEST_F(UpdateCheckTest, KeepsAtMostTheFeedBuffer) {
    m_server.Respond(200, QByteArray(300000, 'x'));
    QByteArray body;
    // The worker writes into a local of this test, which is read only after the worker count is
    // back at zero.
    platform::StartWorker(
        [&](std::stop_token stop) { body = FetchVersionFeed(m_server.Url(), stop); });
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::RunningWorkers() == 0; }, 20000));
    // An exact size shows that an overlong reply is cut at the limit, neither dropped whole nor
    // kept whole.
    EXPECT_EQ(body.size(), static_cast<qsizetype>(kFeedBufferBytes));
}

TEST_F(UpdateCheckTest, NothingListeningEndsAtOnceWithoutANotice) {
    QElapsedTimer clock;
    clock.start();
    SetFeedUrlForTests(QUrl("http://127.0.0.1:9/product_versions.xml"));
    m_dialog = std::make_unique<CMarrowbyDlg>();
    m_dialog->Create();
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::RunningWorkers() == 0; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->findChild<QLabel*>("IDC_UPDATE_LINK")->text().isEmpty());
}

TEST_F(UpdateCheckTest, ASilentServerNeitherBlocksTheDialogNorItsClosing) {
    m_server.StaySilent();
    SetFeedUrlForTests(m_server.Url());
    m_dialog = std::make_unique<CMarrowbyDlg>();
    m_dialog->Create();
    m_dialog->show();
    // The request's arrival proves that the check is under way and now waiting for a reply; the
    // steps below mean nothing before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests.size() == 1; }, 5000));
    // The dialog answers while the check waits.
    tamsel::SetValueText(m_dialog->findChild<QWidget*>("IDC_RESULT_FILE"), "still here");
    QCoreApplication::processEvents();
    // Still one worker, so the text above was set during the wait and not after the check had
    // given up.
    EXPECT_EQ(platform::RunningWorkers(), 1);

    QElapsedTimer clock;
    // Started before the dialog is destroyed, so a destructor that waited for the silent server
    // would use up the same 500 ms.
    clock.start();
    m_dialog.reset();
    EXPECT_TRUE(platform::StopAllWorkers(std::chrono::milliseconds(500)));
    EXPECT_LT(clock.elapsed(), 500);
}

// A newer publisher table beside the feed, signed by the program's table
// key (a test's own here), is fetched after the feed and taken; one signed
// by another key, one no newer, one dated ahead and one cut short are each
// fetched and refused with a note, the table in use as it was. With no
// table key, nothing but the feed is asked for (SendsOneGet... above).
TEST_F(UpdateCheckTest, ANewerPublisherTableIsTakenOnlyWhenTheTableKeySignedIt) {
    if (!test::SigningBench::ToolsInstalled())
        GTEST_SKIP() << "minisign is not installed";
    test::SigningBench bench;
    ASSERT_TRUE(bench.Shell("", "minisign -G -W -p table.pub -s table.sec && "
                                "minisign -G -W -p other.pub -s other.sec"));
    const std::string keyFile = test::ReadFile(bench.At("table.pub"));
    // A minisign public key file has a comment line, then the key: 42 bytes, which make 56 base64
    // characters. Only that second line is passed on.
    SetPublisherTableKeyForTests(keyFile.substr(keyFile.find('\n') + 1, 56));
    const int before = PublisherTableInUse()->version;
    // For example, version 7 and date 2026-12-01 give {"version": 7, "date": "2026-12-01",
    // "publishers": []}.
    const auto table = [](int version, const char* date) {
        return R"({"version": )" + std::to_string(version) + R"(, "date": ")" + date +
               R"(", "publishers": []})";
    };
    // The table served, and its signature by secret over signed.
    const auto serve = [&](const std::string& served, const std::string& signedText,
                           const char* secret) {
        // What is signed is passed apart from what is served, so that a table can be sent with a
        // signature made over other bytes.
        test::WriteFileAt(bench.At("t.json"), signedText);
        ASSERT_TRUE(bench.Shell("", std::string("rm -f t.json.minisig && minisign -S -s ") +
                                        secret + " -m t.json"));
        m_server.RespondAt("/publishers.json", 200, QByteArray::fromStdString(served));
        m_server.RespondAt("/publishers.json.minisig", 200,
                           QByteArray::fromStdString(test::ReadFile(bench.At("t.json.minisig"))));
    };
    const std::string newer = table(before + 1, "2026-12-01");
    const struct {
        const char* what;
        std::string served;
        std::string signedText;
        const char* secret;
        const char* note;
    } refused[] = {
        {"signed by another key", newer, newer, "other.sec", "not signed by Tamsel's table key"},
        {"no newer", table(before, "2026-12-01"), table(before, "2026-12-01"), "table.sec",
         "the one in use is version"},
        {"dated ahead", table(before + 1, "2999-01-01"), table(before + 1, "2999-01-01"),
         "table.sec", "in the future"},
        {"cut short", newer.substr(0, 20), newer, "table.sec", "not signed by Tamsel's table key"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        serve(c.served, c.signedText, c.secret);
        const qsizetype asked = m_server.requests.size();
        NoticeFor(200, Feed("6.0"));
        // The server's list of requests grows over the whole test, so the count is relative: the
        // feed, the table and its signature make three more per pass, even when the table is
        // refused.
        EXPECT_EQ(m_server.requests.size(), asked + 3);
        EXPECT_EQ(PublisherTableInUse()->version, before);
        EXPECT_NE(PublisherTableNote().find(c.note), std::string::npos) << PublisherTableNote();
        m_dialog.reset();
    }

    // Same table as in the first refused row, now signed with the expected key: the signature
    // alone makes the difference.
    serve(newer, newer, "table.sec");
    NoticeFor(200, Feed("6.0"));
    EXPECT_EQ(PublisherTableInUse()->version, before + 1);
    // The signature being the last request shows that it is asked for after the table.
    EXPECT_TRUE(m_server.requests.back().startsWith("GET /publishers.json.minisig HTTP/1.1"));

    m_dialog.reset();
    // The table taken outlives the dialog, so its two files are removed and the key reset; the
    // last check makes sure that later tests start from the earlier version again.
    std::filesystem::remove(std::filesystem::path(ProgramDataFolder()) / "publishers.json");
    std::filesystem::remove(std::filesystem::path(ProgramDataFolder()) / "publishers.json.minisig");
    SetPublisherTableKeyForTests("");
    ASSERT_EQ(PublisherTableInUse()->version, before);
}

} // namespace
} // namespace tamsel
