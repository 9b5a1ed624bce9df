#include "core/hashing/HashText.h"

#include <algorithm>
#include <array>

namespace tamsel {
namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimWhiteSpace(std::string_view text) {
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
    if (!method || *method == Algorithm::SHA1 || IsProducedHash(candidate, produced))
        return std::nullopt;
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
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace tamsel
