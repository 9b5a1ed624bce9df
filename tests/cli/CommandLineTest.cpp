// The command line end to end, with faults injected through the file-system
// seam: what the user sees when a list cannot be read or a report cannot be
// written, and the exit status a script gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "cli/CheckCommand.h"
#include "cli/CommandLine.h"
#include "cli/TerminalRun.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// The system's files, with reads or writes failing on cue.
class FailingFileSystem : public FileSystem {
public:
    bool failReads = false;
    bool failWrites = false;

    std::int64_t Read(FileHandle file, void* buffer, std::size_t capacity) override {
        return failReads ? -1 : FileSystem::Read(file, buffer, capacity);
    }
    std::int64_t Write(FileHandle file, const void* data, std::size_t size) override {
        return failWrites ? -1 : FileSystem::Write(file, data, size);
    }
};

const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"

TEST(CommandLine, AListThatCannotBeReadIsAReadErrorAndFails) {
    const auto hello = test::WriteFile("hello.txt", "hello\n");
    const std::string list = (hello.parent_path() / "SUMS").string();
    test::WriteFileAt(list, kHelloMd5 + "  hello.txt\n");
    FailingFileSystem files;
    files.failReads = true;
    const test::TerminalRun ran = test::RunTerminal({"--check", list}, files);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "tamsel: " + QuoteForMessage(list) + ": read error\n");

    files.failReads = false;
    const test::TerminalRun good = test::RunTerminal({"--check", list}, files);
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.out, "hello.txt: OK\n");
}

TEST(CommandLine, AReportThatCannotBeWrittenSaysSoAndExitsWithTwo) {
    const std::string hello = test::WriteFile("hello.txt", "hello\n").string();
    const std::string report = (test::TempDir() / "report.txt").string();
    FailingFileSystem files;
    files.failWrites = true;
    const test::TerminalRun ran =
        test::RunTerminal({"--verify", "--report", report, hello, kHelloMd5}, files);
    EXPECT_EQ(ran.code, 2);
    EXPECT_NE(ran.out.find("Result: Successful => Both Hashes are Identical\n"), std::string::npos);
    EXPECT_EQ(ran.err, "Failed to write the hash result into the file.\nMake sure there is enough "
                       "free space where you save it.\n");

    files.failWrites = false;
    EXPECT_EQ(test::RunTerminal({"--verify", "--report", report, hello, kHelloMd5}, files).code, 0);
    EXPECT_NE(test::ReadFile(report).find("Successful"), std::string::npos);
}

} // namespace
} // namespace tamsel
