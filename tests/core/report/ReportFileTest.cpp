/*
 * Writes reports to real folders and checks the result code, the bytes and what else is left in
 * the folder. A report must replace the old file whole or leave it as it was, with no partial file
 * beside it. Paths that cannot hold a report are refused, and a symbolic link is replaced while
 * its target stays untouched. The tests compare with BuildTextReport on the same values, so they
 * check the writing and not the wording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/report/ReportFile.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// Built afresh on each call with the same values, so a test can write one copy and build the
// expected text from another.
ReportValues SomeValues() {
    ReportValues values;
    values.filePath = "/home/ann/Downloads/setup.iso";
    values.hashMethod = " MD5";
    values.originalHash = "d41d8cd98f00b204e9800998ecf8427e";
    values.generatedHash = "d41d8cd98f00b204e9800998ecf8427e";
    values.succeeded = true;
    values.verdictText = "Successful => Both Hashes are Identical";
    return values;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no set order, so they are sorted before a comparison
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReportFile, ReplacesTheFileWholeAndLeavesNothingElse) {
    const auto folder = test::TempDir();
    const std::string path = (folder / "Tamsel_Result.txt").string();
    { std::ofstream(path) << "an older report"; }
    EXPECT_EQ(WriteReportFile(path, ReportKind::Text, SomeValues(), "", ""), ReportWrite::Written);
    EXPECT_EQ(test::ReadFile(path), BuildTextReport(SomeValues()));
    // A temporary file used for the replacement would show up here if it were not renamed or
    // removed.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Tamsel_Result.txt"});
}

TEST(ReportFile, AFailedWriteKeepsTheOldFileAndLeavesNoPart) {
#if defined(_WIN32)
    GTEST_SKIP() << "no file size limit to make a write fail on Windows; the fault "
                    "injection tests cover it";
#endif
    const auto folder = test::TempDir();
    const auto path = folder / "report.html";
    // 50 bytes, so the old file fits under the limit of 100 set below and only the new page goes
    // past it.
    const std::string old(50, 'o');
    { std::ofstream(path) << old; }
    const std::string banner = (folder / "banner.bmp").string();
    ReportWrite result;
    {
        // The inner block ends the limit before the checks, which would otherwise run under it
        // too.
        test::FileSizeLimit limit(100); // the page is some 2,000 bytes
        result = WriteReportFile(path.string(), ReportKind::Html, SomeValues(), banner, "");
    }
    EXPECT_EQ(result, ReportWrite::NotWritten);
    EXPECT_EQ(test::ReadFile(path), old);
    // The banner was to go into this same folder, so the list also shows that a failed report
    // leaves no banner.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"report.html"});
    EXPECT_STREQ(ReportFailureMessage(ReportKind::Html, result),
                 "Failed to write the hash result into the file.\nMake sure there is enough free "
                 "space where you save it.");
}

TEST(ReportFile, NamesThatCannotBeAReportAreLeftAlone) {
#if defined(_WIN32)
    GTEST_SKIP() << "named pipes are made otherwise on Windows";
#else
    const auto folder = test::TempDir();
    const auto fifo = folder / "pipe";
    // Opening a pipe for writing waits until a reader comes, and here none does. The writer must
    // find out what the path is without such an open, or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    const std::string banner = (folder / "banner.bmp").string();
    // Three ways to fail: a pipe, a folder, and a file whose parent folder does not exist.
    for (const fs::path& path : {fifo, folder / "folder", folder / "missing" / "r.html"}) {
        const ReportWrite result =
            WriteReportFile(path.string(), ReportKind::Html, SomeValues(), banner, "");
        EXPECT_EQ(result, ReportWrite::NotCreated) << path;
        EXPECT_STREQ(ReportFailureMessage(ReportKind::Html, result),
                     "Failed to create file for saving the hash result.\nMake sure you have "
                     "specified valid output file path.");
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // No report, so no banner either.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"folder", "pipe"}));
#endif
}

TEST(ReportFile, ALinkIsReplacedNotWrittenThrough) {
#if defined(_WIN32)
    GTEST_SKIP() << "Wine cannot make symbolic links";
#endif
    const auto folder = test::TempDir();
    const auto target = test::WriteFile("target.txt", "keep");
    const auto link = folder / "link.txt";
    // Opening link.txt for writing would follow the link and overwrite target.txt. Renaming a
    // finished file over it replaces the link itself.
    fs::create_symlink(target, link);
    EXPECT_EQ(WriteReportFile(link.string(), ReportKind::Text, SomeValues(), "", ""),
              ReportWrite::Written);
    EXPECT_EQ(test::ReadFile(target), "keep");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadFile(link), BuildTextReport(SomeValues()));
}

} // namespace
} // namespace tamsel
