// An in-memory device-independent bitmap: one block that holds the 40-byte
// header, the colour table and the pixel rows (bottom row first, each padded
// to four bytes), laid out as a DIB drawing call takes it. Also the shaded
// face that the buttons and both dialogs' backgrounds show: a colour ramp from
// the shadow through the face to the highlight colour, tinted toward green,
// indexed by a diagonal bump with noise. Plain data; only painting it onto a
// window needs the toolkit (see gui/controls/DibPaint.h).
#pragma once

#include <cstdint>
#include <memory>

#include "core/paint/ColorRef.h"

namespace tamsel {

struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

inline constexpr std::uint32_t kBitmapInfoHeaderBytes = 40;

class CDibSurface {
public:
    CDibSurface() = default;
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    // Frees any earlier block and makes one for a width x height picture; the
    // bit depth is brought to 1, 4, 8 or 24. The colour table and the pixels
    // are left for the caller to fill. Null when no block could be had.
    unsigned char* Allocate(int width, int height, int bitsPerPixel);
    // Every colour-table channel c becomes (c * (100 - percent) + k * percent)
    // / 100, k being the same channel of color.
    void TintPalette(COLORREF color, int percent);
    // The first stored row: the picture's bottom row. Null when empty.
    unsigned char* PixelData();
    const unsigned char* PixelData() const;
    // Entry i of the colour table: blue, green, red, 0.
    unsigned char* PaletteEntry(int index);
    const unsigned char* PaletteEntry(int index) const;
    // A copy of source, block and all; empty when source is.
    void CopyFrom(const CDibSurface& source);

    bool IsEmpty() const { return m_block == nullptr; }
    const unsigned char* Block() const { return m_block.get(); }
    const BitmapInfoHeader& Header() const { return m_header; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    std::uint32_t RowBytes() const { return m_rowBytes; }
    std::uint16_t PaletteCount() const { return m_paletteCount; }
    int BitsPerPixel() const { return m_header.biBitCount; }

private:
    void Free();

    std::unique_ptr<unsigned char[]> m_block;
    BitmapInfoHeader m_header;
    std::uint32_t m_rowBytes = 0;
    std::uint16_t m_paletteCount = 0;
};

// The three button colours a face is built from, read from the desktop at
// the time of the call by the caller.
struct FaceColors {
    COLORREF shadow;
    COLORREF face;
    COLORREF highlight;
};

// The 256 entries of an 8-bit surface's colour table: shadow at 0, rising to
// the face colour at 128 and to the highlight colour at 255.
void BuildColorRamp(CDibSurface& surface, const FaceColors& colors);

// A generator of integers 0 to 32767, drawn from by the bump's noise.
using NoiseSource = int (*)();
// The one sequence of the user-interface thread: every repaint gets fresh
// noise from it.
int NextNoise();

// Every pixel of an 8-bit surface: the diagonal bump, light at the top left
// and dark at the bottom right, plus noise of -8 to +8 from next (one value
// per pixel, bottom row first); without a source, no noise.
void FillBumpNoise(CDibSurface& surface, NoiseSource next = NextNoise);

// The tint that every face gets: 5 percent toward this green.
inline constexpr COLORREF kFaceTint = MakeColorRef(0, 102, 0);
inline constexpr int kFaceTintPercent = 5;

// Allocate at 8 bits, the ramp, the tint and the bump with noise.
void FillShadedFace(CDibSurface& surface, int width, int height, const FaceColors& colors,
                    NoiseSource next = NextNoise);

} // namespace tamsel
