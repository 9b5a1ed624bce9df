// The version feed scan: any body, however long or broken, gives either no
// version or a short one that differs from the program's own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "core/hashing/HashText.h"
#include "core/update/FeedScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view feed(reinterpret_cast<const char*>(data), size);
    const auto version = tamsel::ScanFeedVersion(feed, "6.0");
    if (version) {
        FUZZ_CHECK(version->size() <= 12);
        FUZZ_CHECK(!tamsel::EqualIgnoringAsciiCase(*version, "6.0"));
        FUZZ_CHECK(feed.find(*version) != std::string_view::npos);
        const std::string notice = tamsel::UpdateNotice(*version);
        FUZZ_CHECK(notice.find(*version) != std::string::npos);
    }
    return 0;
}
