/*
 * Runs a BlockReader over real files, once per value of its boolean mode, and checks the blocks
 * that come out. The loop calls Next, copies the bytes out and only then calls Release. A positive
 * count is data, 0 is the end and -1 a failed read.
 */
#include <gtest/gtest.h>

#include "core/hashing/BlockReader.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

class BlockReaderModes : public ::testing::TestWithParam<bool> {};

TEST_P(BlockReaderModes, DeliversTheWholeFileInOrder) {
    // Blocks of 100000 split this into twelve full ones and a last of 34567; the i / 251 term
    // keeps the pattern from repeating every 256 bytes.
    std::string bytes(1234567, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    const auto path = test::WriteFile("blocks.bin", bytes);
    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    BlockReader reader(file, 100000, GetParam());
    std::string read;
    for (;;) {
        const BlockReader::Block block = reader.Next();
        ASSERT_GE(block.count, 0);
        if (block.count == 0)
            break;
        read.append(reinterpret_cast<const char*>(block.data),
                    static_cast<std::size_t>(block.count));
        reader.Release();
    }
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(reader.Next().count, 0); // the end stays the end
}

TEST_P(BlockReaderModes, StopsCleanlyPartWay) {
    // The helper has filled every slot and waits when the reader goes away.
    const auto path = test::WriteFile("many.bin", std::string(64 * 1000, 'x'));
    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    {
        // Its block is never released, and the inner scope destroys the reader before the file it
        // reads.
        BlockReader reader(file, 1000, GetParam());
        EXPECT_EQ(reader.Next().count, 1000);
    }
    SUCCEED();
}

TEST_P(BlockReaderModes, ReportsAReadError) {
    InputFile file;
    ASSERT_TRUE(file.Open("/proc/self/mem")); // its first read fails
    BlockReader reader(file, 4096, GetParam());
    EXPECT_EQ(reader.Next().count, -1);
}

INSTANTIATE_TEST_SUITE_P(AheadAndInStep, BlockReaderModes, ::testing::Bool());

} // namespace
} // namespace tamsel
