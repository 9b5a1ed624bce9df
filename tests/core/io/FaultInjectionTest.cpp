// Failures injected where the system rarely gives them: a read that fails in
// the middle of a file, short reads, a write that fails once the report file
// exists, a failing flush, close or rename. A failed read gives no digest (so
// the run says the file could not be read), and a failed report write gives
// the program's message and leaves the earlier report as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "core/hashing/FileDigest.h"
#include "core/hashing/InputFile.h"
#include "core/report/ReportFile.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// The system's files, with the faults a test arms.
class FaultyFileSystem : public FileSystem {
public:
    std::int64_t failReadAfter = -1;  // bytes read before reads fail
    std::size_t shortReads = 0;       // at most this many bytes a read, when not 0
    std::int64_t failWriteAfter = -1; // bytes written before writes fail
    bool failSync = false, failClose = false, failRename = false;
    std::function<void()> afterFirstRead; // changes the file while it is read

    std::int64_t Read(FileHandle file, void* buffer, std::size_t capacity) override {
        if (failReadAfter >= 0 && m_read >= failReadAfter)
            return -1;
        if (shortReads != 0)
            capacity = std::min(capacity, shortReads);
        const std::int64_t count = FileSystem::Read(file, buffer, capacity);
        m_read += std::max<std::int64_t>(count, 0);
        if (afterFirstRead)
            std::exchange(afterFirstRead, nullptr)();
        return count;
    }
    std::int64_t Write(FileHandle file, const void* data, std::size_t size) override {
        if (failWriteAfter >= 0 && m_written >= failWriteAfter)
            return -1;
        if (failWriteAfter >= 0)
            size = std::min(size, static_cast<std::size_t>(failWriteAfter - m_written));
        const std::int64_t count = FileSystem::Write(file, data, size);
        m_written += std::max<std::int64_t>(count, 0);
        return count;
    }
    bool Sync(FileHandle file) override { return !failSync && FileSystem::Sync(file); }
    bool Close(FileHandle file) override {
        const bool closed = FileSystem::Close(file);
        return closed && !failClose;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !failRename && FileSystem::Rename(from, to);
    }

private:
    std::int64_t m_read = 0;
    std::int64_t m_written = 0;
};

std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

// Each reading test is run through the system's cache and past it.
class ReadFaults : public ::testing::TestWithParam<ReadMode> {
protected:
    void SetUp() override { SetReadMode(GetParam()); }
    void TearDown() override { SetReadMode(ReadMode::Auto); }
};

TEST_P(ReadFaults, AReadThatFailsMidFileGivesNoDigest) {
    const auto path = test::WriteFile("half.iso", Pattern(3'000'000)).string();
    for (Algorithm method : {Algorithm::MD5, Algorithm::SHA1, Algorithm::SHA256}) {
        FaultyFileSystem files;
        files.failReadAfter = 1'600'000;
        std::string hash;
        DigestProgress progress;
        EXPECT_EQ(HashFile(method, path, hash, progress, {}, files), DigestStatus::ReadFailed);
        EXPECT_TRUE(hash.empty());
    }
}

TEST_P(ReadFaults, ShortReadsStillGiveTheWholeDigest) {
    const auto path = test::WriteFile("short.iso", Pattern(300'001)).string();
    for (Algorithm method : {Algorithm::MD5, Algorithm::SHA1, Algorithm::SHA256}) {
        std::string expected, got;
        DigestProgress whole;
        ASSERT_EQ(HashFile(method, path, expected, whole), DigestStatus::Ok);
        FaultyFileSystem files;
        files.shortReads = 4093; // a direct read of that size is refused
        std::vector<int> positions;
        DigestProgress counted([&](int position) { positions.push_back(position); });
        ASSERT_EQ(HashFile(method, path, got, counted, {}, files), DigestStatus::Ok);
        EXPECT_EQ(got, expected);
        // Still the 50000-byte chunks: positions 8, 16, ... as without them.
        EXPECT_EQ(positions.front(), 8);
    }
}

TEST_P(ReadFaults, AFileThatGrowsOrShrinksWhileReadGivesTheDigestOfWhatWasRead) {
    const std::string bytes = Pattern(3 * kReadBlockBytes + 123);
    struct Case {
        const char* name;
        std::size_t sizeAfter; // the file's size after its first block was read
    };
    for (const Case& c : {Case{"shrinks", kReadBlockBytes + kReadBlockBytes / 2 + 7},
                          Case{"grows", 4 * kReadBlockBytes + 4099}}) {
        const auto path = test::WriteFile("changing.iso", bytes);
        const std::string after = Pattern(c.sizeAfter);
        const auto expectedPath = test::WriteFile("expected.iso", after);
        FaultyFileSystem files;
        files.afterFirstRead = [&] { test::WriteFileAt(path, after); };
        std::string got, expected;
        std::vector<int> positions;
        DigestProgress counted([&](int position) { positions.push_back(position); });
        ASSERT_EQ(HashFile(Algorithm::SHA256, path.string(), got, counted, {}, files),
                  DigestStatus::Ok)
            << c.name;
        DigestProgress whole;
        ASSERT_EQ(HashFile(Algorithm::SHA256, expectedPath.string(), expected, whole),
                  DigestStatus::Ok);
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(positions.back(), 50) << c.name;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, ReadFaults,
                         ::testing::Values(ReadMode::Cached, ReadMode::Direct),
                         [](const auto& instance) {
                             return std::string(ReadModeName(instance.param));
                         });

TEST(FaultInjection, AFailedReportWriteKeepsTheOldFile) {
    struct Case {
        const char* name;
        void (*arm)(FaultyFileSystem&);
    };
    const Case cases[] = {
        {"write fails after the file exists", [](FaultyFileSystem& f) { f.failWriteAfter = 500; }},
        {"write fails at once", [](FaultyFileSystem& f) { f.failWriteAfter = 0; }},
        {"flush fails", [](FaultyFileSystem& f) { f.failSync = true; }},
        {"close fails", [](FaultyFileSystem& f) { f.failClose = true; }},
        {"rename fails", [](FaultyFileSystem& f) { f.failRename = true; }},
    };
    ReportValues values;
    values.filePath = "/home/ann/setup.iso";
    values.hashMethod = " MD5";
    values.verdictText = "Successful => Both Hashes are Identical";
    for (const Case& c : cases) {
        for (ReportKind kind : {ReportKind::Html, ReportKind::Text}) {
            const auto folder = test::TempDir();
            const auto path = folder / "report";
            { std::ofstream(path) << "the earlier report"; }
            FaultyFileSystem files;
            c.arm(files);
            const ReportWrite result = WriteReportFile(path.string(), kind, values,
                                                       (folder / "banner.bmp").string(), "", files);
            EXPECT_EQ(result, ReportWrite::NotWritten) << c.name;
            EXPECT_STREQ(ReportFailureMessage(kind, result),
                         "Failed to write the hash result into the file.\nMake sure there is "
                         "enough free space where you save it.");
            EXPECT_EQ(test::ReadFile(path), "the earlier report") << c.name;
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().extension(), entry.path() == path ? "" : ".bmp")
                    << c.name << ": " << entry.path();
        }
    }
}

} // namespace
} // namespace tamsel
