/*
 * Checks the memory block behind CDibSurface and the functions that paint a shaded face into it.
 * The layout tests read header fields at fixed byte offsets, and the others compare palette
 * entries or pixel indexes with worked values. A surface needs a successful Allocate,
 * FillShadedFace or CopyFrom before its pixels can be read. Noise makes two paintings differ, so
 * exact indexes are expected only where null is passed for it, and noisy pictures are held to a
 * distance from the plain one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/paint/DibSurface.h"

namespace tamsel {
namespace {

// The header stores its lowest byte first. The top byte is widened to unsigned before the shift,
// since a value of 128 or more moved up by 24 bits would not fit into an int.
std::uint32_t Read32(const unsigned char* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// In the ramp these greys stand at entry 0 (160), entry 128 (240) and entry 255 (255).
const FaceColors kGreys{MakeColorRef(160, 160, 160), MakeColorRef(240, 240, 240),
                        MakeColorRef(255, 255, 255)};

// Works for 8-bit surfaces only, where one byte is one pixel. Rows are stepped by RowBytes and not
// by the width, so the padding at their ends is left out.
std::vector<int> Indexes(const CDibSurface& surface) {
    std::vector<int> values;
    const unsigned char* row = surface.PixelData();
    for (int y = 0; y < surface.Height(); ++y, row += surface.RowBytes()) {
        for (int x = 0; x < surface.Width(); ++x)
            values.push_back(row[x]);
    }
    return values;
}

TEST(DibSurface, BlockLayoutOfAFivePixelWideSurface) {
    CDibSurface surface;
    EXPECT_TRUE(surface.IsEmpty());
    EXPECT_EQ(surface.PixelData(), nullptr);
    const unsigned char* block = surface.Allocate(5, 3, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(surface.RowBytes(), 8U);
    EXPECT_EQ(surface.PaletteCount(), 256);
    // The pixels follow a 40-byte header and 256 palette entries of 4 bytes: 40 + 1024 = 1064.
    EXPECT_EQ(surface.PixelData() - block, 1064);
    EXPECT_EQ(Read32(block + 0), 40U);
    EXPECT_EQ(Read32(block + 4), 5U);
    EXPECT_EQ(Read32(block + 8), 3U);
    EXPECT_EQ(block[12] | block[13] << 8, 1);
    EXPECT_EQ(block[14] | block[15] << 8, 8);
    EXPECT_EQ(Read32(block + 16), 0U);
    // The image size counts padded rows: 3 rows of 8 bytes, not 3 times 5.
    EXPECT_EQ(Read32(block + 20), 24U);
    for (int offset = 24; offset < 40; offset += 4)
        EXPECT_EQ(Read32(block + offset), 0U);
}

// A depth is raised to the next of 1, 4, 8 or 24, and 32 comes down to 24, which has no table.
// Rows are rounded up to 4 bytes: ten pixels take 2, 5, 10 or 30 bytes and so occupy 4, 8, 12 or
// 32.
TEST(DibSurface, BitDepthsAreNormalisedWithTheirTables) {
    const struct {
        int asked, bits, entries;
        std::uint32_t rowBytesFor10;
    } cases[] = {
        {0, 1, 2, 4},    {1, 1, 2, 4},    {2, 4, 16, 8},   {3, 4, 16, 8},   {4, 4, 16, 8},
        {5, 8, 256, 12}, {8, 8, 256, 12}, {16, 24, 0, 32}, {32, 24, 0, 32},
    };
    for (const auto& c : cases) {
        CDibSurface surface;
        ASSERT_NE(surface.Allocate(10, 2, c.asked), nullptr);
        EXPECT_EQ(surface.BitsPerPixel(), c.bits) << c.asked;
        EXPECT_EQ(surface.PaletteCount(), c.entries) << c.asked;
        EXPECT_EQ(surface.RowBytes(), c.rowBytesFor10) << c.asked;
    }
    CDibSurface empty;
    // A width of 0 still yields a block, but its rows hold no bytes, so painting must not touch
    // the pixel area.
    ASSERT_NE(empty.Allocate(0, 4, 8), nullptr);
    EXPECT_EQ(empty.RowBytes(), 0U);
    FillBumpNoise(empty); // writes nothing
}

TEST(DibSurface, RampAndTintOfTheExample) {
    CDibSurface surface;
    surface.Allocate(1, 1, 8);
    BuildColorRamp(surface, kGreys);
    // A palette entry is stored as blue, green, red and a zero byte; the lambda turns it into red,
    // green, blue order for comparison.
    auto rgb = [&](int i) {
        const unsigned char* e = surface.PaletteEntry(i);
        return std::vector<int>{e[2], e[1], e[0], e[3]};
    };
    // Entry 64 lies halfway between 160 and 240, which gives 200. Entry 127 comes to 160 + 80 *
    // 127 / 128 = 239.4 and is cut to 239.
    const int entries[] = {0, 64, 127, 128, 255};
    const int greys[] = {160, 200, 239, 240, 255};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rgb(entries[i]), (std::vector<int>{greys[i], greys[i], greys[i], 0}));
    surface.TintPalette(kFaceTint, kFaceTintPercent);
    const std::vector<int> tinted[] = {
        {152, 157, 152, 0}, {190, 195, 190, 0}, {227, 232, 227, 0},
        {228, 233, 228, 0}, {242, 247, 242, 0},
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rgb(entries[i]), tinted[i]) << entries[i];

    // The hot face: 20 percent toward white.
    surface.TintPalette(MakeColorRef(255, 255, 255), 20);
    // Starts from the tinted 152, 157, 152: a fifth of the way to 255 adds 20.6 and 19.6, and the
    // fractions are dropped.
    EXPECT_EQ(rgb(0), (std::vector<int>{172, 176, 172, 0}));

    // 0 percent changes nothing; 100 percent makes every entry the colour.
    CDibSurface copy;
    copy.CopyFrom(surface);
    copy.TintPalette(MakeColorRef(1, 2, 3), 0);
    EXPECT_EQ(std::memcmp(copy.Block(), surface.Block(), 40 + 1024), 0);
    copy.TintPalette(MakeColorRef(1, 2, 3), 100);
    for (int i = 0; i < 256; ++i) {
        const unsigned char* e = copy.PaletteEntry(i);
        EXPECT_TRUE(e[0] == 3 && e[1] == 2 && e[2] == 1) << i;
    }
}

// The surface is allocated twice, so the second call has to replace the 4 by 2 layout with the 4
// by 3 one.
TEST(DibSurface, NoiseFreeBumpOfTheExamples) {
    CDibSurface surface;
    surface.Allocate(4, 2, 8);
    FillBumpNoise(surface, nullptr);
    EXPECT_EQ(Indexes(surface), (std::vector<int>{130, 26, 11, 8, 247, 143, 128, 113}));
    surface.Allocate(4, 3, 8);
    FillBumpNoise(surface, nullptr);
    EXPECT_EQ(Indexes(surface),
              (std::vector<int>{130, 26, 11, 8, 244, 139, 125, 110, 247, 146, 131, 117}));
}

TEST(DibSurface, NoiseStaysWithinEightOfTheBump) {
    CDibSurface plain, noisy;
    FillShadedFace(plain, 97, 61, kGreys, nullptr);
    FillShadedFace(noisy, 97, 61, kGreys);
    const auto expected = Indexes(plain), actual = Indexes(noisy);
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LE(std::abs(actual[i] - expected[i]), 8) << i;
        differing += actual[i] != expected[i];
    }
    // The limit of eight would also hold without noise, so more than half of the 5917 pixels must
    // really differ.
    EXPECT_GT(differing, static_cast<int>(expected.size()) / 2);
    // Every repaint draws fresh noise.
    CDibSurface again;
    FillShadedFace(again, 97, 61, kGreys);
    EXPECT_NE(Indexes(again), actual);
    // The generator's range.
    for (int i = 0; i < 100000; ++i) {
        const int value = NextNoise();
        ASSERT_TRUE(value >= 0 && value <= 32767);
    }
}

// A row of 33 pixels takes 36 bytes, so the comparison covers the header, the palette and 252
// bytes of pixels with their padding.
TEST(DibSurface, CopiesAreByteForByteAndAnEmptySourceEmpties) {
    CDibSurface source, target;
    FillShadedFace(source, 33, 7, kGreys);
    target.CopyFrom(source);
    ASSERT_FALSE(target.IsEmpty());
    EXPECT_EQ(std::memcmp(target.Block(), source.Block(),
                          40 + 1024 + std::size_t{source.Header().biSizeImage}),
              0);
    CDibSurface empty;
    // The target still holds a picture here; copying an empty surface has to drop it, not leave
    // the old pixels in place.
    target.CopyFrom(empty);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.PixelData(), nullptr);
}

} // namespace
} // namespace tamsel
