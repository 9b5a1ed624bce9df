#include "core/paint/DibSurface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace tamsel {
namespace {

int NormalisedBits(int bitsPerPixel) {
    if (bitsPerPixel <= 1)
        return 1;
    if (bitsPerPixel <= 4)
        return 4;
    if (bitsPerPixel <= 8)
        return 8;
    return 24;
}

std::uint16_t PaletteEntries(int bits) {
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void CDibSurface::Free() {
    m_block.reset();
    m_header = BitmapInfoHeader{};
    m_rowBytes = 0;
    m_paletteCount = 0;
}

unsigned char* CDibSurface::Allocate(int width, int height, int bitsPerPixel) {
    Free();
    const int bits = NormalisedBits(bitsPerPixel);
    const auto uwidth = static_cast<std::uint32_t>(std::max(width, 0));
    const auto uheight = static_cast<std::uint32_t>(std::max(height, 0));
    const std::uint32_t rowBytes = ((uwidth * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
    const std::uint16_t entries = PaletteEntries(bits);
    const std::size_t pixels = std::size_t{rowBytes} * uheight;
    const std::size_t total = kBitmapInfoHeaderBytes + std::size_t{4} * entries + pixels;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[total]);
    if (!block)
        return nullptr;

    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biSizeImage = static_cast<std::uint32_t>(pixels);
    unsigned char* at = block.get();
    PutLittleEndian(at + 0, header.biSize, 4);
    PutLittleEndian(at + 4, static_cast<std::uint32_t>(header.biWidth), 4);
    PutLittleEndian(at + 8, static_cast<std::uint32_t>(header.biHeight), 4);
    PutLittleEndian(at + 12, header.biPlanes, 2);
    PutLittleEndian(at + 14, header.biBitCount, 2);
    PutLittleEndian(at + 16, header.biCompression, 4);
    PutLittleEndian(at + 20, header.biSizeImage, 4);
    std::memset(at + 24, 0, 16); // resolution and colour counts

    m_block = std::move(block);
    m_header = header;
    m_rowBytes = rowBytes;
    m_paletteCount = entries;
    return m_block.get();
}

unsigned char* CDibSurface::PaletteEntry(int index) {
    return m_block.get() + kBitmapInfoHeaderBytes + 4 * index;
}

const unsigned char* CDibSurface::PaletteEntry(int index) const {
    return m_block.get() + kBitmapInfoHeaderBytes + 4 * index;
}

unsigned char* CDibSurface::PixelData() {
    if (!m_block)
        return nullptr;
    return m_block.get() + m_header.biSize + 4 * std::size_t{m_paletteCount};
}

const unsigned char* CDibSurface::PixelData() const {
    return const_cast<CDibSurface*>(this)->PixelData();
}

void CDibSurface::TintPalette(COLORREF color, int percent) {
    if (!m_block || m_paletteCount == 0)
        return;
    const int keep = 100 - percent;
    const int toward[3] = {static_cast<int>(BlueOf(color)), static_cast<int>(GreenOf(color)),
                           static_cast<int>(RedOf(color))};
    for (int i = 0; i < m_paletteCount; ++i) {
        unsigned char* entry = PaletteEntry(i);
        for (int channel = 0; channel < 3; ++channel)
            entry[channel] = static_cast<unsigned char>(
                (entry[channel] * keep + toward[channel] * percent) / 100);
    }
}

void CDibSurface::CopyFrom(const CDibSurface& source) {
    if (source.IsEmpty()) {
        Free();
        return;
    }
    if (Allocate(source.Width(), source.Height(), source.BitsPerPixel()) == nullptr)
        return;
    std::memcpy(m_block.get(), source.m_block.get(),
                kBitmapInfoHeaderBytes + std::size_t{4} * m_paletteCount + m_header.biSizeImage);
}

void BuildColorRamp(CDibSurface& surface, const FaceColors& colors) {
    if (surface.IsEmpty() || surface.PaletteCount() != 256)
        return;
    auto channels = [](COLORREF color) {
        return std::array<int, 3>{static_cast<int>(BlueOf(color)), static_cast<int>(GreenOf(color)),
                                  static_cast<int>(RedOf(color))};
    };
    const auto s = channels(colors.shadow), f = channels(colors.face),
               h = channels(colors.highlight);
    for (int i = 0; i < 256; ++i) {
        unsigned char* entry = surface.PaletteEntry(i);
        for (std::size_t c = 0; c < 3; ++c) {
            const int value = i < 128 ? (s[c] * (128 - i) + f[c] * i) / 128
                                      : (f[c] * (255 - i) + h[c] * (i - 127)) / 128;
            entry[c] = static_cast<unsigned char>(value);
        }
        entry[3] = 0;
    }
}

int NextNoise() {
    // The classic runtime generator: never seeded, values 0 to 32767.
    static std::uint32_t state = 1;
    state = state * 214013U + 2531011U;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void FillBumpNoise(CDibSurface& surface, NoiseSource next) {
    if (surface.IsEmpty() || surface.BitsPerPixel() != 8)
        return;
    const int w = surface.Width();
    const int h = surface.Height();
    unsigned char* row = surface.PixelData();
    for (int y = 0; y < h; ++y, row += surface.RowBytes()) {
        const int a = (y * 255) / h - 127;
        const int vertical = a * a * a / 16384;
        for (int x = 0; x < w; ++x) {
            const int b = ((w - x) * 255) / w - 127;
            const int horizontal = b * b * b / 16384;
            int p = std::clamp((vertical + horizontal) * 120 / 128 + 128, 8, 247);
            if (next != nullptr)
                p += next() / 2047 - 8;
            row[x] = static_cast<unsigned char>(p);
        }
    }
}

void FillShadedFace(CDibSurface& surface, int width, int height, const FaceColors& colors,
                    NoiseSource next) {
    surface.Allocate(width, height, 8);
    BuildColorRamp(surface, colors);
    surface.TintPalette(kFaceTint, kFaceTintPercent);
    FillBumpNoise(surface, next);
}

} // namespace tamsel
