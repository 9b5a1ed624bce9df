/*
 * Cuts a version out of raw feed text by plain substring search, with no markup parsing, and
 * builds the notice text for it.
 */
#include "core/update/FeedScan.h"

#include <cstdio>
#include <utility>

#include "core/hashing/HashText.h"
#include "core/text/VisibleText.h"

namespace tamsel {

std::optional<std::string> ScanFeedVersion(std::string_view feed, std::string_view appVersion) {
    feed = feed.substr(0, feed.find('\0'));
    if (feed.empty())
        return std::nullopt;
    const std::size_t product = feed.find(kFeedProductWord);
    if (product == std::string_view::npos)
        return std::nullopt;
    constexpr std::string_view kOpen = "<version>";
    const std::size_t open = feed.find(kOpen, product);
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::string_view copied = feed.substr(open + kOpen.size(), 12);
    const std::size_t close = copied.find("</ve");
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view version = copied.substr(0, close);
    if (EqualIgnoringAsciiCase(version, appVersion))
        return std::nullopt;
    return std::string(version);
}

std::string UpdateNotice(std::string_view version) {
    return "New Version " + VisibleText(version) + " is Available, Download Now";
}

} // namespace tamsel
