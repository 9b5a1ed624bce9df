// The system's files, with the clock stopped at a chosen time: what a
// signature or a key is judged at in a test.
#pragma once

#include <cstdint>

#include "core/io/FileSystem.h"

namespace tamsel::test {

class ClockAt : public FileSystem {
public:
    // 0: the real clock.
    explicit ClockAt(std::int64_t seconds) : m_seconds(seconds) {}
    std::int64_t Now() override { return m_seconds != 0 ? m_seconds : FileSystem::Now(); }

private:
    std::int64_t m_seconds;
};

} // namespace tamsel::test
