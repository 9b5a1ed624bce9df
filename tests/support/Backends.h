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

} // namespace tamsel::test
