// When a download in a watched folder has finished: the rules, free of any
// watching. Browsers and download managers write a download under a name of
// their own and give it its final name at the end (Firefox NAME.part, with
// an empty NAME beside it meanwhile; Chromium and Edge NAME.crdownload or
// "Unconfirmed N.crdownload"), or write it in place beside a control file
// (aria2's NAME.aria2), or simply write and close it (wget, curl). A file
// counts as finished once it has its final name, no such companion stands
// beside it, and its size has stayed the same for a moment; each file is
// due once for each change. Plain data; one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// Whether name is a download still being written, under the name its
// writer gives it until it ends (NAME.part, NAME.crdownload, NAME.aria2...).
bool IsPartialDownloadName(std::string_view name);

// The names of the companions that say NAME is still being written.
std::vector<std::string> PartialCompanionsOf(const std::string& name);

class FinishedDownloads {
public:
    using Clock = std::chrono::steady_clock;
    // What a name stands for now: nothing once it is gone.
    struct Entry {
        std::uint64_t size = 0;
        std::int64_t modified = 0; // the file's time of last change, in any unit
    };
    using Look = std::function<std::optional<Entry>(const std::string& name)>;
    // What a name of folder (the system's bytes) is: a regular file of its
    // own, never a link, which may point anywhere.
    static Look LookIn(const std::string& folder);

    // settle: how long a size must stay as it is. look tells what a name of
    // the folder is, a regular file or nothing.
    FinishedDownloads(Look look, Clock::duration settle = std::chrono::seconds(1))
        : m_look(std::move(look)), m_settle(settle) {}

    // The folder says name was written, closed, renamed to or removed.
    void Touched(const std::string& name, Clock::time_point now);
    // The names due now, each once per change, in the order they settled.
    std::vector<std::string> Due(Clock::time_point now);
    // How long until another may be due; nothing while none waits (the
    // watch then sleeps until the folder says something).
    std::optional<Clock::duration> NextDue(Clock::time_point now) const;

private:
    struct Waiting {
        Entry seen;
        Clock::time_point since; // when it was last seen to change
    };
    Look m_look;
    Clock::duration m_settle;
    std::map<std::string, Waiting> m_waiting;
    // What each name was when it was last due: the same again is no change.
    std::map<std::string, Entry> m_done;
};

} // namespace tamsel
