/*
 * Hashes files through HashFile and HashFileSha256 and checks the status, the digest and the exact
 * sequence of progress positions. The parameterised tests put a SHA-256 backend and a read mode in
 * force through the fixture, and most of them then call its Hash helper, which gathers one run's
 * results in a DigestRun. One hashing step covers the positions 0 to 50; the last test drives
 * DigestProgress by itself through a second step, up to 100. The expected positions depend on the
 * 50000-byte chunks in which progress is counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/InputFile.h"
#include "support/Backends.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// What one HashFile call left behind; positions holds the reported values in the order they
// arrived, repeats included.
struct DigestRun {
    DigestStatus status;
    std::string hash;
    std::vector<int> positions;
};

// Every test of the file routine runs once on each SHA-256 backend this
// machine has, chosen through the engine, and once for each way of reading
// a file: through the system's cache, and past it.
class FileDigest : public ::testing::TestWithParam<std::tuple<Sha256Backend, ReadMode>> {
protected:
    // The read mode is set outside the fixture object, so TearDown puts Auto back for the tests
    // that follow. The backend is chosen earlier, while the fixture is being constructed, and
    // m_backend lives as long as the fixture.
    void SetUp() override { SetReadMode(std::get<1>(GetParam())); }
    void TearDown() override { SetReadMode(ReadMode::Auto); }
    test::UsingSha256Backend m_backend{std::get<0>(GetParam())};
    DigestRun Hash(Algorithm method, const std::filesystem::path& path) {
        DigestRun run;
        // The callback writes into run by reference, so run is declared first and outlives
        // progress.
        DigestProgress progress([&](int position) { run.positions.push_back(position); });
        run.status = HashFile(method, path.string(), run.hash, progress, {});
        return run;
    }
};

// The expected digests below are those of exactly these bytes, so changing the formula invalidates
// them. It starts 7, 138, 13, and because 131 is odd, 256 bytes in a row hold each byte value
// once.
std::string PatternBytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

// The order must match the digests array of the table below, which is indexed by the position in
// this list.
const std::pair<Algorithm, const char*> kMethods[] = {
    {Algorithm::MD5, "MD5"}, {Algorithm::SHA1, "SHA1"}, {Algorithm::SHA256, "SHA256"}};

TEST_P(FileDigest, GivesTheKnownDigestsAndMovesTheBar) {
    struct Case {
        std::size_t size;
        std::vector<int> positions;
        // What md5sum, sha1sum and sha256sum print for the file.
        const char* digests[3];
    };
    // A position is bytes done * 50 / size, rounded down: for 100001 bytes the chunks give 50000 *
    // 50 / 100001 = 24, then 49, then 50. The end of the step sends 50 once more even if it was
    // just sent. In the largest case the chunks are less than one position apart, and a chunk that
    // does not move the position sends nothing.
    const Case cases[] = {
        {0,
         {50}, // no chunk: only the end of the step
         {"d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {1,
         {50, 50}, // one chunk, then the end of the step
         {"89e74e640b8c46257a29de0616794d5d", "5d1be7e9dda1ee8896be5b7e34a85ee16452a7b4",
          "ca358758f6d27e6cf45272937977a748fd88391db679ceda7dc7bf1f005ee879"}},
        {50000,
         {50, 50}, // exactly one chunk; the second read finds the end
         {"76a71bb43be09c29d3edb27ccd6ba074", "0f0ac8c5190d54d0ee759f5b8699e890cce1e7fa",
          "6dba2043b9efb9269a4a52301ad6ed615e936af84cb8c6eec6f1db03ed347b3a"}},
        {100001,
         {24, 49, 50, 50}, // quotients are truncated
         {"3c5a2c86d30d2ac6750b3c08f1f77259", "acade117d0cb508671a1632e63bd51906a74dbbe",
          "4c684a1fcb380ed587fcf3b613a247ea52c6d0d506319aa09f2f356c0b26f887"}},
        // Chunks that straddle the 1 MiB reads, and a last chunk that ends
        // one byte into a read.
        {3 * kReadBlockBytes + 1,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
          36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 50},
         {"95d15a72167930911b5ce3d785c32c1f", "bd0a7fa80f68083959ae1a06a4e5872718dd01a9",
          "e276908983c4f6f53308a6df14fd232bf5618546ad3270dbb44bcd45868fb6d7"}},
    };
    for (const auto& c : cases) {
        const auto path = test::WriteFile("data.bin", PatternBytes(c.size));
        for (std::size_t m = 0; m < std::size(kMethods); ++m) {
            const auto& [method, name] = kMethods[m];
            const DigestRun run = Hash(method, path);
            ASSERT_EQ(run.status, DigestStatus::Ok);
            EXPECT_EQ(run.hash, c.digests[m]) << name << " " << c.size;
            EXPECT_EQ(run.positions, c.positions) << name << " " << c.size;
        }
    }
}

TEST_P(FileDigest, SparseFileOver4GiB) {
    const auto path = test::TempDir() / "sparse.iso";
    // A size or byte count cut to 32 bits would come out as 4097. Growing an empty file leaves a
    // hole, so where the file system supports sparse files this takes hardly any disk space.
    const std::uint64_t size = (std::uint64_t{4} << 30) + 4097;
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    // What md5sum, sha1sum and sha256sum print for 4 GiB and 4097 zero bytes.
    const std::pair<Algorithm, const char*> expected[] = {
        {Algorithm::MD5, "fa97b817f0731586e69634ab4da6cc03"},
        {Algorithm::SHA1, "becf9cc34d1f89cd05e5f7c15ed0c9f063de2647"},
        {Algorithm::SHA256, "6b8faa741a4eb698ed13c7031c4b96beaed9febbe5616929f9f55b716af55829"},
    };
    for (const auto& [method, digest] : expected) {
        const DigestRun run = Hash(method, path);
        ASSERT_EQ(run.status, DigestStatus::Ok);
        EXPECT_EQ(run.hash, digest);
        // Positions rise evenly and each is sent once.
        ASSERT_EQ(run.positions.size(), 52u) << digest;
        // 0 to 50 make 51 entries, and the 52nd is the 50 sent by the end of the step. The size
        // assertion above keeps these indexes in range.
        for (std::size_t i = 0; i < 51; ++i)
            EXPECT_EQ(run.positions[i], static_cast<int>(i));
        EXPECT_EQ(run.positions.back(), 50);
    }
}

TEST_P(FileDigest, FailuresOfEveryMethod) {
    const auto folder = test::TempDir();
    std::vector<std::pair<std::filesystem::path, DigestStatus>> cases = {
        {folder / "missing", DigestStatus::OpenFailed},
        {folder, DigestStatus::OpenFailed},
    };
    // Declared outside the loop so that the pipe still exists while each method tries to open it.
    const test::NamedPipe pipe;
    cases.push_back({pipe.Path(), DigestStatus::OpenFailed}); // never waited on
#if defined(_WIN32)
    cases.push_back({"NUL", DigestStatus::OpenFailed});
#else
    cases.insert(cases.end(), {
                                  {"/dev/zero", DigestStatus::OpenFailed},      // would never end
                                  {"/proc/self/mem", DigestStatus::ReadFailed}, // EIO at once
                              });
#endif
    for (const auto& [path, status] : cases) {
        for (const auto& [method, name] : kMethods) {
            const DigestRun run = Hash(method, path);
            EXPECT_EQ(run.status, status) << path << " " << name;
            // A failed run must leave no digest, not even after an open that worked and a read
            // that failed.
            EXPECT_TRUE(run.hash.empty()) << path << " " << name;
        }
    }
}

TEST_P(FileDigest, StopsWhenAskedTo) {
    const auto path = test::WriteFile("data.bin", PatternBytes(300000));
    std::stop_source stop;
    int reports = 0;
    // The stop is requested from inside the second report, while HashFileSha256 is still running.
    // The 300000 bytes make six chunks, and the first two report 8 and 16. A count of exactly 2
    // therefore shows that the third chunk reported nothing and that a cancelled run skips the
    // closing 50.
    DigestProgress progress([&](int) {
        if (++reports == 2)
            stop.request_stop();
    });
    std::string hash;
    EXPECT_EQ(HashFileSha256(path.string(), hash, progress, stop.get_token()),
              DigestStatus::Cancelled);
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(hash.empty());
}

INSTANTIATE_TEST_SUITE_P(Sha256, FileDigest,
                         ::testing::Combine(test::AvailableBackends(),
                                            ::testing::Values(ReadMode::Cached, ReadMode::Direct)),
                         [](const auto& instance) {
                             // The suffix tells apart the two read modes of one backend, since
                             // test names within a suite must be unique.
                             return test::BackendName(
                                        {std::get<0>(instance.param), instance.index}) +
                                    (std::get<1>(instance.param) == ReadMode::Direct ? "Direct"
                                                                                     : "Cached");
                         });

TEST(DigestProgress, GrowingFileNeverDividesByZeroNorRunsPastItsStep) {
    std::vector<int> positions;
    DigestProgress progress([&](int position) { positions.push_back(position); });
    progress.BeginStep(0); // empty when its size was taken
    progress.AddBytes(10);
    progress.AddBytes(10);
    progress.EndStep();
    progress.BeginStep(100); // second step: positions 50 to 100
    progress.AddBytes(50);
    progress.AddBytes(500); // grew past its size
    progress.EndStep();
    // The second step starts at 50, so 50 of 100 bytes give 50 + 25 = 75, and 550 of 100 are held
    // at 100. In the empty step the second AddBytes adds no further 50.
    EXPECT_EQ(positions, (std::vector<int>{50, 50, 75, 100, 100}));
    EXPECT_EQ(progress.m_progressStep, 2);
}

} // namespace
} // namespace tamsel
