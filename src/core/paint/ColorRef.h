// Colours as the dialogs keep them: 0x00BBGGRR values.
#pragma once

#include <cstdint>

namespace tamsel {

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr unsigned RedOf(COLORREF color) {
    return color & 0xFF;
}
constexpr unsigned GreenOf(COLORREF color) {
    return (color >> 8) & 0xFF;
}
constexpr unsigned BlueOf(COLORREF color) {
    return (color >> 16) & 0xFF;
}

// The status colours: a valid hash text or a match, and the opposite.
inline constexpr COLORREF kStatusGreen = MakeColorRef(0, 102, 0); // 0x006600
inline constexpr COLORREF kStatusRed = MakeColorRef(255, 0, 0);   // 0x0000FF
inline constexpr COLORREF kBlack = 0;

} // namespace tamsel
