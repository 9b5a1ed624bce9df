/*
 * Works out a processor count by starting from the hardware's and lowering it to each limit that
 * can be read; one that cannot be read is passed over. On Linux the limits are the affinity mask
 * and the control group's quota. ControlGroupProcessors finds the process's group, walks up its
 * folders and brings each level's quota into the "cpu.max" form, so that ProcessorsOfCpuMax serves
 * both cgroup versions.
 */
#include "core/process/Processors.h"

#include <algorithm>
#include <charconv>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#else
#include <sched.h>

#include <fstream>
#include <sstream>
#include <string>
#endif

namespace tamsel {
namespace {

// The whole text must be digits that fit. from_chars takes no minus sign for an unsigned type, so
// "-1" (cgroup v1's no limit) gives nothing, as do "max" and an empty text.
std::optional<unsigned long long> Number(std::string_view text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

#ifndef _WIN32
// A file that cannot be opened gives an empty text, which later parses as no limit.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tightest CPU quota from this process's control group up to the root:
// cgroup v2's "cpu.max", or cgroup v1's cfs_quota_us and cfs_period_us in
// the cpu controller's hierarchy; nothing where there is no limit.
std::optional<unsigned> ControlGroupProcessors() {
    std::istringstream groups(ReadSmallFile("/proc/self/cgroup"));
    std::string path;
    bool version1 = false;
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        // The added commas let ",cpu," match a whole name only: "cpu,cpuacct" matches, "cpuset"
        // does not.
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        if (line.starts_with("0::") && path.empty()) {
            path = line.substr(second + 1);
        } else if (controllers.find(",cpu,") != std::string::npos) {
            // A version 1 line with the cpu controller replaces a version 2 path found earlier and
            // ends the search.
            path = line.substr(second + 1);
            version1 = true;
            break;
        }
    }
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    std::optional<unsigned> tightest;
    for (;;) {
        const std::string folder = (version1 ? "/sys/fs/cgroup/cpu" : "/sys/fs/cgroup") +
                                   (path == "/" ? std::string() : path) + "/";
        const std::string text = version1 ? ReadSmallFile(folder + "cpu.cfs_quota_us") + " " +
                                                ReadSmallFile(folder + "cpu.cfs_period_us")
                                          : ReadSmallFile(folder + "cpu.max");
        std::string oneLine;
        // The version 1 quota brings its own newline before the joining blank: "200000\n 100000\n"
        // becomes "200000 100000".
        for (char c : text)
            if (c != '\n')
                oneLine += c;
        if (const auto allowed = ProcessorsOfCpuMax(oneLine))
            tightest = std::min(tightest.value_or(*allowed), *allowed);
        if (path == "/")
            break;
        const std::size_t slash = path.rfind('/');
        // Goes one level up: "/a/b", "/a", then "/", which is read as well before the loop ends.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return tightest;
}
#endif

} // namespace

std::optional<unsigned> ProcessorsOfCpuMax(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const auto quota = Number(text.substr(0, blank));
    const auto period = Number(text.substr(blank + 1));
    if (!quota || !period || *period == 0 || *quota == 0)
        return std::nullopt;
    // Rounds up: "150000 100000" gives 249999 / 100000, so 2. The cap of 65536 keeps the cast
    // within range.
    const unsigned long long whole = (*quota + *period - 1) / *period;
    return static_cast<unsigned>(std::min<unsigned long long>(whole, 1u << 16));
}

unsigned UsableProcessors() {
    // hardware_concurrency may return 0 when the number is unknown; that counts as 1.
    unsigned count = std::max(1U, std::thread::hardware_concurrency());
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        count = std::min(count, static_cast<unsigned>(std::popcount(process)));
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        count = std::min(count, static_cast<unsigned>(CPU_COUNT(&set)));
    if (const auto quota = ControlGroupProcessors())
        count = std::min(count, *quota);
#endif
    return std::max(1U, count);
}

} // namespace tamsel
