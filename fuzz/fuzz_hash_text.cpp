// The hash text classifier: every text of 8, 32, 40, 64 or 128 hexadecimal
// digits (either case) is a hash of the matching kind, and nothing else is;
// the clipboard fills the hash box with neither a SHA1 nor a CRC32.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "core/hashing/HashText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool allHex = true;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        allHex = allHex && hex;
    }
    const auto method = tamsel::ClassifyHash(text);
    const bool rightLength = size == 8 || size == 32 || size == 40 || size == 64 || size == 128;
    FUZZ_CHECK(method.has_value() == (allHex && rightLength));
    if (method)
        FUZZ_CHECK(tamsel::InfoFor(*method).hexLength == size);

    const std::string trimmed = tamsel::TrimWhiteSpace(text);
    FUZZ_CHECK(trimmed.size() <= size && text.find(trimmed) != std::string::npos);
    const auto fill = tamsel::HashBoxAutoFill(text, "", "<placeholder>", "");
    if (fill) {
        const auto filled = tamsel::ClassifyHash(*fill);
        FUZZ_CHECK(filled && *filled != tamsel::Algorithm::SHA1 &&
                   *filled != tamsel::Algorithm::CRC32);
    }
    return 0;
}
