#include "core/watch/FinishedDownloads.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "core/io/NativePath.h"

namespace tamsel {
namespace {

// The ends the writers give a download until it is done: Firefox's, then
// Chromium's and Edge's, then aria2's control file beside it.
constexpr std::array<std::string_view, 3> kPartialEnds = {".part", ".crdownload", ".aria2"};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    const std::string_view tail = text.substr(text.size() - end.size());
    return std::equal(tail.begin(), tail.end(), end.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// The download a partial name is written for ("x.iso.part": "x.iso");
// nothing for Chromium's "Unconfirmed N.crdownload", which names none.
std::optional<std::string> DownloadOf(const std::string& partial) {
    for (std::string_view end : kPartialEnds) {
        if (EndsWithIgnoringCase(partial, end) && partial.size() > end.size()) {
            std::string base = partial.substr(0, partial.size() - end.size());
            if (base.starts_with("Unconfirmed ") && end == ".crdownload")
                return std::nullopt;
            return base;
        }
    }
    return std::nullopt;
}

bool Same(const FinishedDownloads::Entry& a, const FinishedDownloads::Entry& b) {
    return a.size == b.size && a.modified == b.modified;
}

} // namespace

bool IsPartialDownloadName(std::string_view name) {
    return std::any_of(kPartialEnds.begin(), kPartialEnds.end(),
                       [&](std::string_view end) { return EndsWithIgnoringCase(name, end); });
}

std::vector<std::string> PartialCompanionsOf(const std::string& name) {
    std::vector<std::string> companions;
    for (std::string_view end : kPartialEnds)
        companions.push_back(name + std::string(end));
    return companions;
}

FinishedDownloads::Look FinishedDownloads::LookIn(const std::string& folder) {
    return [where = NativePath(folder)](const std::string& name) -> std::optional<Entry> {
        std::error_code error;
        const std::filesystem::path path = where / NativePath(name);
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
            return std::nullopt;
        Entry entry;
        entry.size = std::filesystem::file_size(path, error);
        const auto modified = std::filesystem::last_write_time(path, error);
        if (error)
            return std::nullopt;
        entry.modified = modified.time_since_epoch().count();
        return entry;
    };
}

void FinishedDownloads::Touched(const std::string& name, Clock::time_point now) {
    if (IsPartialDownloadName(name)) {
        // A companion come or gone: its download is looked at again (aria2
        // removes its control file when the download is complete).
        if (const std::optional<std::string> download = DownloadOf(name))
            Touched(*download, now);
        return;
    }
    const std::optional<Entry> entry = m_look(name);
    if (!entry) {
        m_waiting.erase(name);
        m_done.erase(name);
        return;
    }
    if (const auto done = m_done.find(name); done != m_done.end() && Same(done->second, *entry)) {
        m_waiting.erase(name);
        return;
    }
    m_waiting[name] = Waiting{*entry, now};
}

std::vector<std::string> FinishedDownloads::Due(Clock::time_point now) {
    std::vector<std::pair<Clock::time_point, std::string>> due;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        Waiting& waiting = it->second;
        if (now - waiting.since < m_settle) {
            ++it;
            continue;
        }
        const std::optional<Entry> entry = m_look(it->first);
        if (entry && !Same(*entry, waiting.seen)) {
            // Still being written: it settles from now.
            waiting = Waiting{*entry, now};
            ++it;
            continue;
        }
        const std::vector<std::string> companions = PartialCompanionsOf(it->first);
        const bool beingWritten =
            std::any_of(companions.begin(), companions.end(), [&](const std::string& companion) {
                return m_look(companion).has_value();
            });
        // Gone, still being written beside a companion (its rename or the
        // companion's end brings it back), or empty (Firefox's placeholder):
        // nothing to check.
        if (entry && !beingWritten && entry->size > 0) {
            due.emplace_back(waiting.since, it->first);
            m_done[it->first] = *entry;
        }
        it = m_waiting.erase(it);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [since, name] : due)
        names.push_back(std::move(name));
    return names;
}

std::optional<FinishedDownloads::Clock::duration>
FinishedDownloads::NextDue(Clock::time_point now) const {
    std::optional<Clock::duration> next;
    for (const auto& [name, waiting] : m_waiting) {
        const Clock::duration left =
            std::max(Clock::duration::zero(), waiting.since + m_settle - now);
        if (!next || left < *next)
            next = left;
    }
    return next;
}

} // namespace tamsel
