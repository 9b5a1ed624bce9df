// When a download in a watched folder counts as finished: each browser's
// and downloader's way of writing one, played on a real folder whose real
// inotify events reach the rules; the time a size must stay the same is
// stepped by the test, so nothing here waits on a clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/watch/FinishedDownloads.h"
#include "core/watch/FolderWatch.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;
using Clock = FinishedDownloads::Clock;

TEST(FinishedDownloads, PartialNamesAndTheirCompanions) {
    for (const char* partial : {"x.iso.part", "x.iso.PART", "x.iso.crdownload",
                                "Unconfirmed 81234.crdownload", "x.iso.aria2"})
        EXPECT_TRUE(IsPartialDownloadName(partial)) << partial;
    for (const char* final : {"x.iso", "part", "x.partition", "notes.aria2.txt"})
        EXPECT_FALSE(IsPartialDownloadName(final)) << final;
    EXPECT_EQ(PartialCompanionsOf("x.iso"),
              (std::vector<std::string>{"x.iso.part", "x.iso.crdownload", "x.iso.aria2"}));
}

// A folder, its real inotify watch, and the rules fed from it.
class WatchedFolder : public ::testing::Test {
protected:
    WatchedFolder()
        : m_folder(test::TempDir() / "Downloads"), m_created(fs::create_directories(m_folder)),
          m_watch(m_folder.string()), m_downloads(FinishedDownloads::LookIn(m_folder.string())) {}

    void Write(const std::string& name, const std::string& bytes, bool append = false) {
        std::ofstream(m_folder / name, append ? std::ios::app | std::ios::binary : std::ios::binary)
            << bytes;
    }

    // What the folder says now, given to the rules; then the names due after
    // the settling time has passed twice over.
    std::vector<std::string> Settle() {
        Take();
        m_now += std::chrono::seconds(2);
        std::vector<std::string> due = m_downloads.Due(m_now);
        m_now += std::chrono::seconds(2);
        for (std::string& name : m_downloads.Due(m_now))
            due.push_back(std::move(name));
        return due;
    }

    void Take() {
        const FolderNews news = m_watch.Wait(std::chrono::milliseconds(0));
        for (const std::string& name : news.names)
            m_downloads.Touched(name, m_now);
    }

    fs::path m_folder;
    bool m_created;
    FolderWatch m_watch;
    FinishedDownloads m_downloads;
    Clock::time_point m_now = Clock::now();
};

TEST_F(WatchedFolder, EachWayOfWritingADownloadIsDueOnceAndAPartialOneNever) {
    ASSERT_TRUE(m_watch.IsOpen()) << m_watch.Problem();
    const std::string bytes(100000, 'd');

    // Firefox: an empty NAME, the download in NAME.part, renamed at the end.
    Write("firefox.iso", "");
    Write("firefox.iso.part", bytes.substr(0, 50000));
    EXPECT_EQ(Settle(), std::vector<std::string>());
    Write("firefox.iso.part", bytes.substr(50000), true);
    fs::rename(m_folder / "firefox.iso.part", m_folder / "firefox.iso");
    EXPECT_EQ(Settle(), std::vector<std::string>{"firefox.iso"});

    // Chromium: "Unconfirmed N.crdownload", then NAME.crdownload, then NAME.
    Write("Unconfirmed 4242.crdownload", bytes);
    fs::rename(m_folder / "Unconfirmed 4242.crdownload", m_folder / "chromium.iso.crdownload");
    EXPECT_EQ(Settle(), std::vector<std::string>());
    fs::rename(m_folder / "chromium.iso.crdownload", m_folder / "chromium.iso");
    EXPECT_EQ(Settle(), std::vector<std::string>{"chromium.iso"});

    // aria2: NAME written in place beside its control file, which goes at
    // the end.
    Write("aria2.iso.aria2", "control");
    Write("aria2.iso", bytes);
    EXPECT_EQ(Settle(), std::vector<std::string>());
    fs::remove(m_folder / "aria2.iso.aria2");
    EXPECT_EQ(Settle(), std::vector<std::string>{"aria2.iso"});

    // wget: written and closed under its own name.
    Write("wget.iso", bytes);
    EXPECT_EQ(Settle(), std::vector<std::string>{"wget.iso"});

    // Nothing changed since: nothing is due again; a change is.
    Write("note.txt", "a");
    fs::remove(m_folder / "note.txt");
    EXPECT_EQ(Settle(), std::vector<std::string>());
    Write("wget.iso", "more", true);
    EXPECT_EQ(Settle(), std::vector<std::string>{"wget.iso"});
}

// A file still growing is not due until its size has stayed the same for
// the settling time.
TEST_F(WatchedFolder, AFileStillGrowingWaits) {
    ASSERT_TRUE(m_watch.IsOpen()) << m_watch.Problem();
    Write("slow.iso", "first part");
    Take();
    EXPECT_EQ(m_downloads.NextDue(m_now), std::chrono::seconds(1));
    m_now += std::chrono::milliseconds(900);
    EXPECT_EQ(m_downloads.Due(m_now), std::vector<std::string>());
    // Grown without a close (a writer that keeps it open): seen at the
    // look, and it settles from then.
    std::ofstream(m_folder / "slow.iso", std::ios::app) << " and more";
    m_now += std::chrono::milliseconds(200);
    EXPECT_EQ(m_downloads.Due(m_now), std::vector<std::string>());
    EXPECT_EQ(m_downloads.NextDue(m_now), std::chrono::seconds(1));
    m_now += std::chrono::seconds(1);
    EXPECT_EQ(m_downloads.Due(m_now), std::vector<std::string>{"slow.iso"});
    EXPECT_EQ(m_downloads.NextDue(m_now), std::nullopt);
}

// Waiting costs nothing: a Wait with no news and no time sleeps until
// another thread wakes it; a folder removed ends the watch.
TEST_F(WatchedFolder, AWaitEndsByNewsByWakingOrWithTheFolder) {
    ASSERT_TRUE(m_watch.IsOpen()) << m_watch.Problem();
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_watch.Wake();
    });
    const FolderNews woken = m_watch.Wait(std::nullopt);
    waker.join();
    EXPECT_TRUE(woken.woken);
    EXPECT_TRUE(woken.names.empty());

    Write("a.iso", "a");
    const FolderNews news = m_watch.Wait(std::nullopt);
    EXPECT_EQ(news.names, std::vector<std::string>{"a.iso"});
    fs::remove_all(m_folder);
    bool gone = false;
    for (int i = 0; i < 10 && !gone; ++i)
        gone = m_watch.Wait(std::chrono::milliseconds(1000)).folderGone;
    EXPECT_TRUE(gone);

    const FolderWatch missing((m_folder / "none").string());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Problem().empty());
}

} // namespace
} // namespace tamsel
