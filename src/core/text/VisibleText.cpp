#include "core/text/VisibleText.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace tamsel {

namespace {

// Characters that change how the text around them is shown without being
// seen themselves: C0 and C1 controls, the bidirectional marks, embeddings,
// overrides and isolates, and the zero-width characters. A feed that put
// U+202E before "9.9" would have the notice read backwards.
bool IsHiddenFormatting(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The code point of a UTF-8 sequence at the front of text and its length in
// bytes; nothing for a byte that starts no valid sequence.
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return std::nullopt;
    return std::pair<char32_t, std::size_t>{c, length};
}

} // namespace

std::string VisibleText(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        if (!decoded) {
            shown += "\xEF\xBF\xBD"; // U+FFFD for a byte that is no character
            text.remove_prefix(1);
            continue;
        }
        const auto [c, length] = *decoded;
        if (c == '\t') {
            shown += ' '; // a gap, as minisign's own trusted comments hold them
        } else if (IsHiddenFormatting(c)) {
            char name[16];
            std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(c));
            shown += name;
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace tamsel
