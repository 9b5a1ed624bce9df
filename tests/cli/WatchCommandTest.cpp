// tamsel --watch on a real folder: downloads written as Firefox, Chromium,
// aria2 and wget write them, each checked once against the list beside it
// when it has finished; a download with nothing to check it against says
// nothing; a second watch ends at once; a signal ends the watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/TerminalRun.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kHelloSha256 =
    "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// The lines written to fd until count have come or the time is up.
std::vector<std::string> ReadLines(int fd, std::size_t count, std::string& pending,
                                   std::chrono::milliseconds within) {
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + within;
    while (lines.size() < count) {
        for (std::size_t at; (at = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, at));
            pending.erase(0, at + 1);
        }
        if (lines.size() >= count)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    return lines;
}

TEST(WatchCommand, EachFinishedDownloadIsCheckedOnceAndAPartialOneNever) {
    const fs::path folder = test::TempDir() / "Downloads";
    fs::create_directories(folder);
    test::WriteFileAt(folder / "SHA256SUMS", std::string(kHelloSha256) + "  firefox.iso\n" +
                                                 kHelloSha256 + "  chromium.iso\n" + kHelloSha256 +
                                                 "  aria2.iso\n");
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    Terminal terminal;
    terminal.out = ::fdopen(out[1], "w");
    terminal.err = ::fdopen(err[1], "w");
    int code = -1;
    std::thread watching([&] {
        WindowRequest window;
        code = RunCommandLine({"--watch", folder.string()}, window, terminal).value_or(-1);
        std::fflush(terminal.out);
        std::fflush(terminal.err);
    });
    // However the test ends, the watch is ended and its thread joined.
    struct Ending {
        std::thread& thread;
        ~Ending() {
            if (thread.joinable()) {
                ::pthread_kill(thread.native_handle(), SIGTERM);
                thread.join();
            }
        }
    } ending{watching};
    std::string errPending;
    std::string outPending;
    const std::vector<std::string> started =
        ReadLines(err[0], 1, errPending, std::chrono::seconds(30));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started[0].find("watching"), std::string::npos) << started[0];

    // One watch per user.
    const test::TerminalRun second = test::RunTerminal({"--watch", folder.string()});
    EXPECT_EQ(second.code, 2);
    EXPECT_NE(second.err.find("runs already"), std::string::npos) << second.err;

    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    // Firefox: an empty placeholder, the bytes in NAME.part, renamed.
    write("firefox.iso", "");
    write("firefox.iso.part", "hello\n");
    fs::rename(folder / "firefox.iso.part", folder / "firefox.iso");
    // Chromium: an unconfirmed name, then NAME.crdownload, then NAME; not
    // the file its list names.
    write("Unconfirmed 5150.crdownload", "evil\n");
    fs::rename(folder / "Unconfirmed 5150.crdownload", folder / "chromium.iso.crdownload");
    fs::rename(folder / "chromium.iso.crdownload", folder / "chromium.iso");
    // aria2: written in place beside its control file, which goes.
    write("aria2.iso.aria2", "control");
    write("aria2.iso", "hello\n");
    // Where it came from, as a browser records it (an escape in it shown
    // made visible, never sent to the terminal).
    const std::string origin = "https://example.org/aria2.iso\x1b[31m";
    // (A file system without user attributes records none.)
    const bool recorded = ::setxattr((folder / "aria2.iso").c_str(), "user.xdg.origin.url",
                                     origin.data(), origin.size(), 0) == 0;
    fs::remove(folder / "aria2.iso.aria2");
    // wget: a file no list names, left alone.
    write("unlisted.bin", "anything\n");

    std::vector<std::string> lines = ReadLines(out[0], 3, outPending, std::chrono::seconds(60));
    // Nothing more comes, once each has settled.
    for (const std::string& more : ReadLines(out[0], 1, outPending, std::chrono::seconds(3)))
        lines.push_back(more);
    ::pthread_kill(watching.native_handle(), SIGTERM);
    watching.join();
    std::fclose(terminal.out);
    std::fclose(terminal.err);
    ::close(out[0]);
    ::close(err[0]);
    EXPECT_EQ(code, 0);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "aria2.iso: OK, the file SHA256SUMS names (not signed)"s +
                             (recorded ? "; from https://example.org/aria2.isoU+001B[31m" : ""),
                         "chromium.iso: FAILED, it does NOT match SHA256SUMS: do not open it",
                         "firefox.iso: OK, the file SHA256SUMS names (not signed)",
                     }));
}

TEST(WatchCommand, WhatCannotBeWatchedIsSaid) {
    const test::TerminalRun missing =
        test::RunTerminal({"--watch", (test::TempDir() / "none").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot be watched"), std::string::npos) << missing.err;
    const test::TerminalRun extra = test::RunTerminal({"--watch", "a", "b"});
    EXPECT_EQ(extra.code, 2);
    EXPECT_NE(extra.err.find("--watch takes the folder"), std::string::npos) << extra.err;
}

} // namespace
} // namespace tamsel
