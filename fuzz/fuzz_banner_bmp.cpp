// The banner bitmap builder: any header either gives nothing or a BMP file
// whose header states its true size and whose pixels all come from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/report/Reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view dib(reinterpret_cast<const char*>(data), size);
    const std::string bmp = tamsel::BuildBannerBmp(dib);
    if (bmp.empty())
        return 0;
    FUZZ_CHECK(bmp.size() >= 54 && bmp.size() <= size + 14);
    FUZZ_CHECK(bmp[0] == 'B' && bmp[1] == 'M');
    std::uint32_t stated = 0;
    for (int i = 3; i >= 0; --i)
        stated = (stated << 8) | static_cast<unsigned char>(bmp[2 + static_cast<std::size_t>(i)]);
    FUZZ_CHECK(stated == bmp.size());
    FUZZ_CHECK(std::string_view(bmp).substr(14) == dib.substr(0, bmp.size() - 14));
    return 0;
}
