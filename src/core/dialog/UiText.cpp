#include "core/dialog/UiText.h"

#include <utility>

namespace tamsel {

UiText UiText::Dialog(const char* source, std::vector<UiText> values) {
    UiText text;
    text.m_pieces.push_back({kDialogContext, source, std::move(values), {}});
    return text;
}

UiText UiText::Core(const char* source, std::vector<UiText> values) {
    UiText text;
    text.m_pieces.push_back({kCoreContext, source, std::move(values), {}});
    return text;
}

UiText::UiText(std::string literal) {
    if (!literal.empty())
        m_pieces.push_back({nullptr, nullptr, {}, std::move(literal)});
}

UiText UiText::Literal(std::string text) {
    return UiText(std::move(text));
}

UiText& UiText::operator+=(const UiText& more) {
    m_pieces.insert(m_pieces.end(), more.m_pieces.begin(), more.m_pieces.end());
    return *this;
}

bool UiText::operator==(const UiText& other) const {
    return English() == other.English();
}

std::string UiText::Render(const Translator& translate) const {
    std::string whole;
    for (const Piece& piece : m_pieces) {
        if (piece.source == nullptr)
            whole += piece.literal;
        else {
            std::vector<std::string> values;
            values.reserve(piece.values.size());
            for (const UiText& value : piece.values)
                values.push_back(value.Render(translate));
            whole += FillPlaces(translate(piece.context, piece.source), values);
        }
    }
    return whole;
}

std::string UiText::English() const {
    return Render([](const char*, const char* source) { return std::string(source); });
}

std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& values) {
    std::string filled;
    filled.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] >= '1' &&
            pattern[at + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[at + 1] - '1');
            if (index < values.size()) {
                filled += values[index];
                ++at;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

} // namespace tamsel
