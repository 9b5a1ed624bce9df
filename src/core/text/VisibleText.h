// Text from outside (a version feed, a key's user id or comment, a list's
// file names) as it may be shown to the user: never able to hide itself or
// reorder what stands around it.
#pragma once

#include <string>
#include <string_view>

namespace tamsel {

// The text with every character that would be shown invisibly or would
// reorder what is shown (controls and new lines, bidirectional overrides and
// marks, zero-width characters) written as "U+202E", and every byte that is
// no UTF-8 character as U+FFFD. A tab is shown as a blank.
std::string VisibleText(std::string_view text);

} // namespace tamsel
