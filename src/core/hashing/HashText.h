// Hash text as the dialog reads it: how a text is recognised as a hash of one
// of the algorithms the dialog offers, its hint, and what the clipboard may
// put into the box. Plain functions on plain data: safe to call from any
// thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashing/Algorithm.h"
#include "core/product/Translatable.h"

namespace tamsel {

inline constexpr const char* kInvalidHashHint =
    TAMSEL_TRANSLATE_NOOP("Core", "Invalid hash detected !");

// Blank, tab, line feed, vertical tab, form feed or carriage return.
bool IsWhiteSpace(char c);

// Removes blank, tab, line feed, vertical tab, form feed and carriage return
// from the end and then from the start of the text.
std::string TrimWhiteSpace(std::string_view text);

// Number of characters (not bytes) of a UTF-8 text: lengths of hash texts are
// counted as the user sees them.
std::size_t CharacterCount(std::string_view utf8);

// The bytes as UTF-8 text, each byte that is not part of a valid UTF-8
// sequence shown as U+FFFD: how a path the system gave as bytes is shown and
// reported.
std::string ToValidUtf8(std::string_view bytes);

// The method of a trimmed hash text, or nothing when the text is not a hash:
// its length must be 32, 40 or 64 and every character a hexadecimal digit in
// either letter case.
std::optional<Algorithm> ClassifyHash(std::string_view trimmed);

// The hint line's message for a trimmed, non-empty hash text.
const char* HintFor(std::string_view trimmed);

// What focusing the hash box puts into it from the clipboard, if anything: a
// trimmed clipboard text that is an MD5, SHA256 or SHA512 hash (not SHA1
// nor CRC32: a text of 40 or 8 hexadecimal digits is as often something
// else, a commit's id, a date, a colour), and only while the box
// holds nothing of the user's own: blanks, the placeholder, or the text of an
// earlier auto-fill that no run has used yet. A hash in produced (one the
// program generated and found different from what it was given) is never
// taken: fed back, it would turn a failed check into a successful one.
std::optional<std::string> HashBoxAutoFill(std::string_view clipboardText, std::string_view boxText,
                                           std::string_view placeholder,
                                           std::string_view lastAutoFill,
                                           const std::vector<std::string>& produced = {});

// True when text, trimmed, is one of the produced hashes, in either case.
bool IsProducedHash(std::string_view text, const std::vector<std::string>& produced);

// Compares two texts ignoring the case of the letters A to Z only.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace tamsel
