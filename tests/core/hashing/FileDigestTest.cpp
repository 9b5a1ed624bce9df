#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/InputFile.h"
#include "core/hashing/ProviderDigest.h"
#include "support/Backends.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// What the system's tool prints for the file (md5sum, ...); on Windows, which
// has no such tools, the platform's provider over the same bytes.
std::string SystemDigest(const char* tool, const std::filesystem::path& path) {
#if defined(_WIN32)
    const HashMethod method = std::string(tool) == "md5sum"    ? HashMethod::MD5
                              : std::string(tool) == "sha1sum" ? HashMethod::SHA1
                                                               : HashMethod::SHA256;
    ProviderDigest digest(MethodInfo(method).algorithmId);
    const std::string bytes = test::ReadFile(path);
    digest.Update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest.FinalHex();
#else
    return test::RunCommand(std::string(tool) + " '" + path.string() + "'").substr(0, 64);
#endif
}

struct DigestRun {
    DigestStatus status;
    std::string hash;
    std::vector<int> positions;
};

// Every test of the file routine runs once on each SHA-256 backend this
// machine has, the backend passed in, and once for each way of reading a
// file: through the system's cache, and past it.
class FileDigest : public ::testing::TestWithParam<std::tuple<Sha256Backend, ReadMode>> {
protected:
    void SetUp() override { SetReadMode(std::get<1>(GetParam())); }
    void TearDown() override { SetReadMode(ReadMode::Auto); }
    Sha256Backend Backend() const { return std::get<0>(GetParam()); }
    DigestRun Hash(HashMethod method, const std::filesystem::path& path) {
        DigestRun run;
        DigestProgress progress([&](int position) { run.positions.push_back(position); });
        run.status = HashFile(method, path.string(), run.hash, progress, {}, Backend());
        return run;
    }
};

std::string PatternBytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

const std::pair<HashMethod, const char*> kMethods[] = {
    {HashMethod::MD5, "md5sum"}, {HashMethod::SHA1, "sha1sum"}, {HashMethod::SHA256, "sha256sum"}};

TEST_P(FileDigest, AgreesWithTheSystemToolsAndMovesTheBar) {
    struct Case {
        std::size_t size;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {0, {50}},                  // no chunk: only the end of the step
        {1, {50, 50}},              // one chunk, then the end of the step
        {50000, {50, 50}},          // exactly one chunk; the second read finds the end
        {100001, {24, 49, 50, 50}}, // quotients are truncated
        // Chunks that straddle the 1 MiB reads, and a last chunk that ends
        // one byte into a read.
        {3 * kReadBlockBytes + 1,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
          36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 50}},
    };
    for (const auto& c : cases) {
        const auto path = test::WriteFile("data.bin", PatternBytes(c.size));
        for (const auto& [method, tool] : kMethods) {
            const DigestRun run = Hash(method, path);
            ASSERT_EQ(run.status, DigestStatus::Ok);
            const std::string expected = SystemDigest(tool, path);
            EXPECT_EQ(run.hash, expected.substr(0, run.hash.size())) << tool << " " << c.size;
            EXPECT_EQ(run.hash.size(), MethodInfo(method).hexLength);
            EXPECT_EQ(run.positions, c.positions) << tool << " " << c.size;
        }
    }
}

TEST_P(FileDigest, SparseFileOver4GiB) {
    const auto path = test::TempDir() / "sparse.iso";
    const std::uint64_t size = (std::uint64_t{4} << 30) + 4097;
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    // What md5sum, sha1sum and sha256sum print for 4 GiB and 4097 zero bytes.
    const std::pair<HashMethod, const char*> expected[] = {
        {HashMethod::MD5, "fa97b817f0731586e69634ab4da6cc03"},
        {HashMethod::SHA1, "becf9cc34d1f89cd05e5f7c15ed0c9f063de2647"},
        {HashMethod::SHA256, "6b8faa741a4eb698ed13c7031c4b96beaed9febbe5616929f9f55b716af55829"},
    };
    for (const auto& [method, digest] : expected) {
        const DigestRun run = Hash(method, path);
        ASSERT_EQ(run.status, DigestStatus::Ok);
        EXPECT_EQ(run.hash, digest);
        // Positions rise evenly and each is sent once.
        ASSERT_EQ(run.positions.size(), 52u) << digest;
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
        for (const auto& [method, tool] : kMethods) {
            const DigestRun run = Hash(method, path);
            EXPECT_EQ(run.status, status) << path << " " << tool;
            EXPECT_TRUE(run.hash.empty()) << path << " " << tool;
        }
    }
}

TEST_P(FileDigest, StopsWhenAskedTo) {
    const auto path = test::WriteFile("data.bin", PatternBytes(300000));
    std::stop_source stop;
    int reports = 0;
    DigestProgress progress([&](int) {
        if (++reports == 2)
            stop.request_stop();
    });
    std::string hash;
    EXPECT_EQ(HashFileSha256(path.string(), hash, progress, stop.get_token(), Backend()),
              DigestStatus::Cancelled);
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(hash.empty());
}

INSTANTIATE_TEST_SUITE_P(Sha256, FileDigest,
                         ::testing::Combine(test::AvailableBackends(),
                                            ::testing::Values(ReadMode::Cached, ReadMode::Direct)),
                         [](const auto& instance) {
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
    EXPECT_EQ(positions, (std::vector<int>{50, 50, 75, 100, 100}));
    EXPECT_EQ(progress.m_progressStep, 2);
}

} // namespace
} // namespace tamsel
