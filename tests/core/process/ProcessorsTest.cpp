#include "core/process/Processors.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#endif

namespace tamsel {
namespace {

TEST(Processors, ACpuMaxQuotaCountsWholeProcessors) {
    const struct {
        const char* text;
        std::optional<unsigned> processors;
    } cases[] = {
        {"200000 100000\n", 2u},        {"150000 100000", 2u},      {"50000 100000", 1u},
        {"max 100000\n", std::nullopt}, {"", std::nullopt},         {"100000", std::nullopt},
        {"0 100000", std::nullopt},     {"100000 0", std::nullopt}, {"-1 100000", std::nullopt},
        {"12x 100000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessorsOfCpuMax(c.text), c.processors) << '"' << c.text << '"';
}

#ifndef _WIN32
// A process pinned to one processor (taskset -c 0) runs one worker, however
// many the machine has.
TEST(Processors, TheAffinityBoundsTheCount) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = UsableProcessors();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(pinned, 1u);
    EXPECT_LE(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}
#endif

} // namespace
} // namespace tamsel
