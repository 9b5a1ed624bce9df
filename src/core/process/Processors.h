// How many processors this process may keep busy at once: those its
// affinity allows, fewer where its control group's CPU quota is lower (a
// container given two cores of a machine with sixteen), at least one.
#pragma once

#include <optional>
#include <string_view>

namespace tamsel {

unsigned UsableProcessors();

// The processors a cgroup v2 "cpu.max" text allows ("200000 100000": 2);
// nothing for "max" (no limit) or a text that is no quota. A part of a
// processor counts as a whole one.
std::optional<unsigned> ProcessorsOfCpuMax(std::string_view text);

} // namespace tamsel
