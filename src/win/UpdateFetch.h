// The update check's one GET on Windows, through WinHTTP with the system's
// proxy settings: the maker's version feed, asked for fresh. Blocking: it is
// called on a worker, and a stop asked for cancels it at once.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>

namespace tamsel::win {

struct FeedAddress {
    std::wstring host;
    unsigned short port = 80;
    std::wstring path;
};

// http://SITE_HOST:80/product_versions.xml, unless a test has pointed the
// check elsewhere (there is no run-time setting for users).
FeedAddress VersionFeedAddress();
void SetFeedAddressForTests(FeedAddress address);

inline constexpr std::chrono::milliseconds kFeedTimeout{15000};

// The first kFeedBufferBytes bytes of the body, whatever the status; empty
// when the exchange failed, timed out or was stopped.
std::string FetchVersionFeed(const FeedAddress& address, std::stop_token stop,
                             std::chrono::milliseconds timeout = kFeedTimeout);

} // namespace tamsel::win
