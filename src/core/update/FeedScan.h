// Reading the version feed: which version of Tamsel the maker's site names,
// and the notice shown when it is not this one. Plain functions on a byte
// buffer; safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

// At most this many bytes of the feed's body are kept and scanned.
inline constexpr std::size_t kFeedBufferBytes = 200000;
// The product word searched for in the feed.
inline constexpr const char* kFeedProductWord = "Tamsel";

// The version text that follows the first "<version>" after the first
// product word, when it ends with "</ve" within 12 characters and differs
// from appVersion (ignoring letter case). Any difference counts, a lower
// number, an empty text or blanks included. The feed ends at its first zero
// byte.
std::optional<std::string> ScanFeedVersion(std::string_view feed, std::string_view appVersion);

// "New Version %s is Available, Download Now", the version made visible.
std::string UpdateNotice(std::string_view version);

} // namespace tamsel
