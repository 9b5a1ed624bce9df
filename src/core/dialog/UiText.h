// A text the window shows, kept as the fixed English texts it is made of and
// the values that fill their places (%1 to %9), so that each window can show
// it in its own toolkit and language: the Qt window looks every fixed text up
// in its translation, the Windows window shows the English. Values (file
// names, identities, hashes) are never looked up and never read as places.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/product/Translatable.h"

// A fixed text of the main window, in the context its translation is kept in.
#define TAMSEL_DIALOG_TEXT(text) TAMSEL_TRANSLATE_NOOP("tamsel::CMarrowbyDlg", text)

namespace tamsel {

inline constexpr const char* kDialogContext = "tamsel::CMarrowbyDlg";
inline constexpr const char* kCoreContext = "Core";

class UiText {
public:
    struct Piece {
        const char* context = nullptr; // null: literal is shown as it stands
        const char* source = nullptr;  // the English, with places %1 to %9
        std::vector<UiText> values;    // what fills the places, each rendered first
        std::string literal;
    };

    UiText() = default;
    // A value shown exactly as it stands (UTF-8): a name, a hash.
    UiText(std::string literal); // NOLINT(google-explicit-constructor): values read as text
    // A fixed text of the main window (marked with TAMSEL_DIALOG_TEXT), its
    // places filled by values.
    static UiText Dialog(const char* source, std::vector<UiText> values = {});
    // A fixed text of the core (marked in its own context).
    static UiText Core(const char* source, std::vector<UiText> values = {});
    // A text shown exactly as it stands.
    static UiText Literal(std::string text);

    UiText& operator+=(const UiText& more);
    friend UiText operator+(UiText text, const UiText& more) { return text += more; }
    bool operator==(const UiText& other) const;

    bool Empty() const { return m_pieces.empty(); }
    const std::vector<Piece>& Pieces() const { return m_pieces; }

    // The whole text, each fixed text through translate (which gets its
    // context and English and returns UTF-8) before its places are filled.
    using Translator = std::function<std::string(const char* context, const char* source)>;
    std::string Render(const Translator& translate) const;
    // The whole text in English.
    std::string English() const;

private:
    std::vector<Piece> m_pieces;
};

// pattern with each place %1 to %9 replaced by its value, in one pass: a
// value that holds "%2" stays as it is. A place without a value stays too.
std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& values);

} // namespace tamsel
