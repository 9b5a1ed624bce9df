#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "core/hashing/FileDigest.h"
#include "core/hashing/InputFile.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 131 + i / 4093);
    return bytes;
}

// Writes bytes to a fresh file and puts them out of the system's cache.
std::filesystem::path UncachedFile(const std::string& bytes) {
    const auto path = test::WriteFile("uncached.bin", bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return path;
}

bool TakesDirectReads(const std::filesystem::path& folder) {
    const auto path = folder / "direct-probe";
    test::WriteFileAt(path, std::string(8192, 'x'));
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT);
    if (fd < 0)
        return false;
    void* buffer = std::aligned_alloc(4096, 4096);
    const bool read = ::read(fd, buffer, 4096) == 4096;
    std::free(buffer);
    ::close(fd);
    return read;
}

// The whole file read as the digest reads it: aligned blocks, or blocks one
// byte off the alignment.
std::string ReadAll(InputFile& file, std::size_t offset = 0) {
    std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(std::aligned_alloc(4096, kReadBlockBytes + 4096)), &std::free);
    std::string bytes;
    for (;;) {
        const std::int64_t count = file.Read(buffer.get() + offset, kReadBlockBytes);
        if (count <= 0) {
            EXPECT_EQ(count, 0);
            return bytes;
        }
        bytes.append(buffer.get() + offset, static_cast<std::size_t>(count));
    }
}

class ReadModes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TakesDirectReads(test::TempDir()))
            GTEST_SKIP() << "the temporary folder's file system takes no direct reads";
    }
    void TearDown() override { SetReadMode(ReadMode::Auto); }
};

TEST_F(ReadModes, ALargeFileNotInMemoryIsReadDirectlyAndACachedOneThroughTheCache) {
    const std::string bytes = Pattern(kDirectReadMinimum + 4097);
    const auto path = UncachedFile(bytes);
    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    file.PrepareForOneRead();
    EXPECT_TRUE(file.ReadsDirectly());
    EXPECT_EQ(ReadAll(file), bytes); // the short end is read through the cache

    // Now that it was read through the cache whole, it is cached.
    EXPECT_EQ(test::ReadFile(path), bytes);
    ASSERT_TRUE(file.Open(path.string()));
    file.PrepareForOneRead();
    EXPECT_FALSE(file.ReadsDirectly());

    // A small file is always read through the cache.
    const auto small = UncachedFile(Pattern(1 << 20));
    ASSERT_TRUE(file.Open(small.string()));
    file.PrepareForOneRead();
    EXPECT_FALSE(file.ReadsDirectly());

    SetReadMode(ReadMode::Cached);
    const auto uncached = UncachedFile(bytes);
    ASSERT_TRUE(file.Open(uncached.string()));
    file.PrepareForOneRead();
    EXPECT_FALSE(file.ReadsDirectly());
}

TEST_F(ReadModes, AReadTheSystemRefusesDirectlyGoesThroughTheCache) {
    SetReadMode(ReadMode::Direct);
    const std::string bytes = Pattern(3 * kReadBlockBytes + 5);
    const auto path = UncachedFile(bytes);
    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    file.PrepareForOneRead();
    ASSERT_TRUE(file.ReadsDirectly());
    // A buffer off the alignment: the first read is refused and done again.
    EXPECT_EQ(ReadAll(file, 1), bytes);
    EXPECT_FALSE(file.ReadsDirectly());
}

TEST(ReadMode, AFileSystemWithoutDirectReadsIsReadThroughTheCache) {
    // Memory file systems take no direct reads at all.
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm) || TakesDirectReads(shm))
        GTEST_SKIP() << "no memory file system without direct reads here";
    SetReadMode(ReadMode::Direct);
    const auto path = shm / ("tamsel-test-" + std::to_string(::getpid()));
    test::WriteFileAt(path, "hello\n");
    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    file.PrepareForOneRead();
    EXPECT_FALSE(file.ReadsDirectly());
    std::string hash;
    DigestProgress progress;
    EXPECT_EQ(HashFile(Algorithm::MD5, path.string(), hash, progress, {}), DigestStatus::Ok);
    EXPECT_EQ(hash, "b1946ac92492d2347c6235b4d2611184");
    std::filesystem::remove(path);
    std::filesystem::remove(shm / "direct-probe");
    SetReadMode(ReadMode::Auto);
}

} // namespace
} // namespace tamsel
