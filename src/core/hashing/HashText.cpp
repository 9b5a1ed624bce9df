/*
 * Decides whether a text is a hash, and what the hash box may take from the clipboard.
 * ClassifyHash is the common test: the length picks the algorithm, then a scan of the characters
 * confirms it, and both HintFor and HashBoxAutoFill go by its answer. It does not trim, so blanks
 * around a hash count towards its length unless the caller removes them first. ToValidUtf8 stands
 * apart and repairs raw bytes for display.
 */
#include "core/hashing/HashText.h"

#include <algorithm>
#include <array>

namespace tamsel {
namespace {

// Works on the plain character codes, so the locale has no say and bytes of 0x80 and above pass
// unchanged.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimWhiteSpace(std::string_view text) {
    // A text of blanks only is used up by this loop, so the second one has nothing to do. Only the
    // view shrinks; the characters are copied once, at the end.
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::optional<Algorithm> ClassifyHash(std::string_view trimmed) {
    // The length is in bytes: a text with a multi-byte character may get past this point, but then
    // fails the digit scan below.
    const auto method = DialogAlgorithmForLength(trimmed.size());
    if (!method)
        return std::nullopt;
    for (char c : trimmed) {
        const char lower = AsciiLower(c);
        const bool hex = (lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f');
        if (!hex)
            return std::nullopt;
    }
    return method;
}

const char* HintFor(std::string_view trimmed) {
    const auto method = ClassifyHash(trimmed);
    return method ? InfoFor(*method).hintMessage : kInvalidHashHint;
}

std::optional<std::string> HashBoxAutoFill(std::string_view clipboardText, std::string_view boxText,
                                           std::string_view placeholder,
                                           std::string_view lastAutoFill,
                                           const std::vector<std::string>& produced) {
    std::string candidate = TrimWhiteSpace(clipboardText);
    const auto method = ClassifyHash(candidate);
    if (!method || *method == Algorithm::SHA1 || *method == Algorithm::CRC32 ||
        IsProducedHash(candidate, produced))
        return std::nullopt;
    // Placeholder and earlier auto-fill are compared exactly, without trimming or folding case, so
    // changing one character of a filled-in hash makes it the user's own.
    const bool boxIsFree = TrimWhiteSpace(boxText).empty() || boxText == placeholder ||
                           (!lastAutoFill.empty() && boxText == lastAutoFill);
    if (!boxIsFree)
        return std::nullopt;
    return candidate;
}

bool IsProducedHash(std::string_view text, const std::vector<std::string>& produced) {
    const std::string trimmed = TrimWhiteSpace(text);
    return std::any_of(produced.begin(), produced.end(), [&](const std::string& hash) {
        return EqualIgnoringAsciiCase(trimmed, hash);
    });
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Equal sizes are also what keeps b[i] within range in the loop.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

std::string ToValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        }
        // A length of 0 marks a byte that cannot start a sequence (0x80 to 0xC1, 0xF5 and up). The
        // size test comes before the loop, so a sequence cut off by the end of the text is not
        // read past it.
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the bytes after a broken lead are judged afresh: E2 82
            // 41 gives U+FFFD twice, then the letter A.
            ++i;
        }
    }
    return text;
}

} // namespace tamsel
