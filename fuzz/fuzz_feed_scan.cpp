// The version feed scan: any body, however long or broken, gives either no
// version or a short one that differs from the program's own, and the notice
// shows it with nothing hidden: no control or bidirectional character.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "core/hashing/HashText.h"
#include "core/text/VisibleText.h"
#include "core/update/FeedScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view feed(reinterpret_cast<const char*>(data), size);
    const auto version = tamsel::ScanFeedVersion(feed, "6.0");
    if (version) {
        FUZZ_CHECK(version->size() <= 12);
        FUZZ_CHECK(!tamsel::EqualIgnoringAsciiCase(*version, "6.0"));
        FUZZ_CHECK(feed.find(*version) != std::string_view::npos);
        const std::string notice = tamsel::UpdateNotice(*version);
        FUZZ_CHECK(notice.find(tamsel::VisibleText(*version)) != std::string::npos);
        for (std::size_t i = 0; i < notice.size(); ++i) {
            const auto byte = static_cast<unsigned char>(notice[i]);
            FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
            // U+202A to U+202E and U+2066 to U+2069 in UTF-8.
            const std::string_view rest = std::string_view(notice).substr(i);
            FUZZ_CHECK(!(rest.starts_with("\xE2\x80") && rest.size() > 2 &&
                         static_cast<unsigned char>(rest[2]) >= 0xAA &&
                         static_cast<unsigned char>(rest[2]) <= 0xAE));
            FUZZ_CHECK(!(rest.starts_with("\xE2\x81") && rest.size() > 2 &&
                         static_cast<unsigned char>(rest[2]) >= 0xA6 &&
                         static_cast<unsigned char>(rest[2]) <= 0xA9));
        }
    }
    return 0;
}
