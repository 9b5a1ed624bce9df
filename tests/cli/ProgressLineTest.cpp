#include <gtest/gtest.h>

#include "cli/ProgressLine.h"
#include "core/hashing/HashText.h"

namespace tamsel {
namespace {

TEST(ProgressLine, NameBytesRateAndTimeLeftWithinTheWidth) {
    constexpr std::uint64_t kMiB = 1 << 20;
    struct Case {
        std::string name;
        std::uint64_t done, total;
        double seconds;
        std::size_t width;
        std::string line;
    };
    const Case cases[] = {
        {"ubuntu.iso", 512 * kMiB, 2048 * kMiB, 1.0, 79,
         "ubuntu.iso  512.0 MiB of 2.0 GiB  537 MB/s  0:03 left"},
        // No rate yet in the first moment.
        {"a.iso", 100, 1000, 0.1, 79, "a.iso  100 B of 1000 B"},
        // A long name loses its front, counted in characters.
        {"\xC3\xA9t\xC3\xA9-" + std::string(60, 'x') + ".iso", 5 * kMiB, 10 * kMiB, 1.0, 60,
         "..." + std::string(13, 'x') + ".iso  5.0 MiB of 10.0 MiB  5 MB/s  0:01 left"},
        // Control characters in a name would move the cursor.
        {"new\nline\r", 0, 10, 0.0, 79, "new?line?  0 B of 10 B"},
        // A terminal too narrow for the name shows the figures alone.
        {"name.iso", 0, 10, 0.0, 12, "  0 B of 10 "},
    };
    for (const Case& c : cases) {
        const std::string line = FormatProgressLine(c.name, c.done, c.total, c.seconds, c.width);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(CharacterCount(line), c.width);
    }
}

} // namespace
} // namespace tamsel
