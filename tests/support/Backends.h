// Running a test once on each SHA-256 backend this machine has.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/hashing/Sha256.h"

namespace tamsel::test {

inline auto AvailableBackends() {
    return ::testing::ValuesIn(Sha256AvailableBackends());
}

// "Portable" or "ShaNi", for the names of the test instances.
inline std::string BackendName(const ::testing::TestParamInfo<Sha256Backend>& info) {
    return info.param == Sha256Backend::ShaNi ? "ShaNi" : "Portable";
}

// While it lives, new SHA-256 contexts use the given backend, through the
// engine's one choice of backend; the one before is restored after.
class UsingSha256Backend {
public:
    explicit UsingSha256Backend(Sha256Backend backend) : m_previous(Sha256ActiveBackend()) {
        EXPECT_TRUE(Sha256SelectBackend(backend));
    }
    ~UsingSha256Backend() { Sha256SelectBackend(m_previous); }
    UsingSha256Backend(const UsingSha256Backend&) = delete;
    UsingSha256Backend& operator=(const UsingSha256Backend&) = delete;

private:
    Sha256Backend m_previous;
};

} // namespace tamsel::test
