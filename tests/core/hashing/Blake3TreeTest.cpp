// BLAKE3 on several workers gives what BLAKE3's own incremental hasher
// gives (and b3sum, where installed), for every way a file's end can fall
// against the runs and chunks: runs of 2 and 4 chunks here, so that a
// small file has many of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/hashing/Blake3Tree.h"
#include "core/hashing/FileDigest.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// Files read, never mapped: the positional reads Windows makes.
class NoMapping : public FileSystem {
public:
    const unsigned char* Map(FileHandle, std::uint64_t) override { return nullptr; }
};

std::string Sequential(const std::filesystem::path& path) {
    DigestProgress progress;
    progress.HashAmongOthers(); // one thread: the reference's own hasher
    std::string hex;
    EXPECT_EQ(HashFile(Algorithm::BLAKE3, path.string(), hex, progress), DigestStatus::Ok);
    return hex;
}

TEST(Blake3Tree, EveryEndOfTheFileGivesTheReferenceDigest) {
    std::mt19937 random(7);
    std::string bytes(70000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const std::size_t sizes[] = {0,    1,    1023, 1024, 1025, 2047,  2048,  2049,  3072,
                                 4096, 4097, 5120, 6144, 7169, 16384, 25601, 65536, 70000};
#ifdef _WIN32
    const bool b3sum = false;
#else
    const bool b3sum = std::system("command -v b3sum >/dev/null") == 0;
#endif
    NoMapping unmapped;
    for (const std::size_t size : sizes) {
        const auto path = test::WriteFile("blake3-" + std::to_string(size), bytes.substr(0, size));
        const std::string expected = Sequential(path);
        for (const std::size_t runChunks : {2u, 4u}) {
            for (const unsigned workers : {1u, 3u, 0u}) {
                SCOPED_TRACE(std::to_string(size) + " bytes, runs of " + std::to_string(runChunks) +
                             ", " + std::to_string(workers) + " workers");
                std::vector<int> positions;
                DigestProgress progress([&](int position) { positions.push_back(position); });
                std::string hex;
                // 0: three workers reading the file instead of mapping it.
                FileSystem& files = workers == 0 ? unmapped : SystemFileSystem();
                ASSERT_EQ(HashFileBlake3OnWorkers(path.string(), hex, progress, {}, files,
                                                  workers == 0 ? 3u : workers, runChunks),
                          DigestStatus::Ok);
                EXPECT_EQ(hex, expected);
                // The bar reaches the step's end, never past it.
                if (size > 0) {
                    ASSERT_FALSE(positions.empty());
                    EXPECT_EQ(positions.back(), 50);
                }
            }
        }
        if (b3sum && (size == 0 || size == 4097 || size == 70000)) {
            const std::string out = (test::TempDir() / "b3sum.txt").string();
            ASSERT_EQ(
                std::system(("b3sum --no-names '" + path.string() + "' > '" + out + "'").c_str()),
                0);
            EXPECT_EQ(test::ReadFile(out), expected + "\n") << size;
        }
    }
}

// A stop ends it, and a file that is not there or cannot be read fails as
// the one-thread path fails.
TEST(Blake3Tree, StopsAndFailsAsTheOtherPathsDo) {
    const auto path = test::WriteFile("blake3-stop", std::string(1 << 20, 'x'));
    std::stop_source stop;
    stop.request_stop();
    DigestProgress progress;
    std::string hex;
    EXPECT_EQ(HashFileBlake3OnWorkers(path.string(), hex, progress, stop.get_token(),
                                      SystemFileSystem(), 4, 2),
              DigestStatus::Cancelled);
    EXPECT_EQ(HashFileBlake3OnWorkers((test::TempDir() / "none").string(), hex, progress, {},
                                      SystemFileSystem(), 4),
              DigestStatus::OpenFailed);
    EXPECT_EQ(
        HashFileBlake3OnWorkers(test::TempDir().string(), hex, progress, {}, SystemFileSystem(), 4),
        DigestStatus::OpenFailed);
}

#ifndef _WIN32
// A file shortened while its pages are mapped: the lost pages fail the
// read (SIGBUS, caught), on every worker, and the program goes on.
TEST(Blake3Tree, AFileShortenedWhileMappedFailsTheReadNotTheProgram) {
    const auto path = test::WriteFile("blake3-shrinks", std::string(std::size_t{4} << 20, 'y'));
    // Cut to one page (its lost pages raise SIGBUS), or by 100 bytes, which
    // leaves the last page mapped, reading as zeros past the new end.
    class Shortening : public FileSystem {
    public:
        Shortening(std::string path, std::uint64_t to) : m_path(std::move(path)), m_to(to) {}
        const unsigned char* Map(FileHandle file, std::uint64_t size) override {
            const unsigned char* view = FileSystem::Map(file, size);
            EXPECT_NE(view, nullptr);
            std::filesystem::resize_file(m_path, m_to);
            return view;
        }

    private:
        std::string m_path;
        std::uint64_t m_to;
    };
    const std::uint64_t whole = std::uint64_t{4} << 20;
    for (const std::uint64_t to : {std::uint64_t{4096}, whole - 100}) {
        Shortening files(path.string(), to);
        for (const unsigned workers : {1u, 4u}) {
            std::filesystem::resize_file(path, whole);
            DigestProgress progress;
            std::string hex;
            EXPECT_EQ(HashFileBlake3OnWorkers(path.string(), hex, progress, {}, files, workers, 2),
                      DigestStatus::ReadFailed)
                << workers << " workers, cut to " << to;
        }
        // xxHash reads mapped pages too.
        std::filesystem::resize_file(path, whole);
        DigestProgress progress;
        std::string hex;
        EXPECT_EQ(HashFile(Algorithm::XXHASH3, path.string(), hex, progress, {}, files),
                  DigestStatus::ReadFailed)
            << "cut to " << to;
    }
}
#endif

// What is read from mapped pages is what is read from the file: BLAKE3 and
// xxHash of a file of a few MiB, mapped and (where nothing is mapped) read.
TEST(MappedFile, MappedAndReadGiveOneDigest) {
    std::mt19937 random(11);
    std::string bytes((std::size_t{3} << 20) + 5, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const auto path = test::WriteFile("mapped", bytes);
    NoMapping unmapped;
    for (const Algorithm algorithm :
         {Algorithm::BLAKE3, Algorithm::XXHASH64, Algorithm::XXHASH3, Algorithm::XXHASH128}) {
        std::string mapped;
        std::string read;
        DigestProgress one;
        DigestProgress other;
        ASSERT_EQ(HashFile(algorithm, path.string(), mapped, one), DigestStatus::Ok);
        ASSERT_EQ(HashFile(algorithm, path.string(), read, other, {}, unmapped), DigestStatus::Ok);
        EXPECT_EQ(mapped, read) << InfoFor(algorithm).name;
    }
}

} // namespace
} // namespace tamsel
