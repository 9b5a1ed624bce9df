#include "core/verify/ListRun.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <vector>

#include "core/io/NativePath.h"
#include "core/signature/ListSignature.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/ListMaking.h"
#include "core/verify/SignedListRead.h"

namespace tamsel {
namespace {

// Rows are published when this many have gathered, and whenever the run
// waits for a file, so that a slow file never holds back the rows before it.
constexpr std::size_t kRowsPerPublish = 256;

} // namespace

void ListRun::CountLines(std::string_view text) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::lock_guard lock(m_mutex);
    m_state.lines += lines;
}

ListRun::ListRun(ListMakingRequest making)
    : m_list(CommonFolder(making.paths)), m_making(std::move(making)) {}

ListMaking ListRun::Made() const {
    std::lock_guard lock(m_mutex);
    return m_made;
}

void ListRun::RunMaking(std::stop_token stop, FileSystem& files) {
    ListMakingOptions options;
    options.algorithm = m_making->algorithm;
    options.recursive = true;
    // Named from the folder, as in a list saved there under its usual name
    // (which, and its signatures, are never listed).
    options.list = Utf8Path(NativePath(m_list) / NativePath(ListNameFor(options.algorithm)));
    ListMaking making = GatherFiles(m_making->paths, options, files);
    {
        std::lock_guard lock(m_mutex);
        m_state.lines = making.files.size() + making.refused.size();
    }
    for (const auto& [path, why] : making.refused) {
        CheckItem item;
        item.status = CheckStatus::Unreadable;
        item.name = path;
        item.reason = why;
        m_rows.Add(item);
    }
    std::size_t unpublished = 0;
    std::atomic<std::uint64_t> bytesRead{0};
    HashListedFiles(making, options.algorithm, 0, bytesRead, stop, files,
                    [&](const ListedFile& file) {
                        CheckItem item;
                        item.status = file.hashed ? CheckStatus::Hashed : CheckStatus::Unreadable;
                        item.name = file.name;
                        item.path = file.path;
                        item.kind = options.algorithm;
                        item.computed = file.digest;
                        item.reason = file.problem;
                        item.size = file.size;
                        m_rows.Add(item);
                        if (++unpublished >= kRowsPerPublish) {
                            m_rows.Publish();
                            unpublished = 0;
                        }
                    });
    m_rows.Publish();
    {
        std::lock_guard lock(m_mutex);
        m_made = std::move(making);
    }
    End({});
}

void ListRun::Run(std::stop_token stop, FileSystem& files) {
    if (m_making) {
        RunMaking(stop, files);
        return;
    }
    std::size_t unpublished = 0;
    CheckSinks sinks;
    sinks.standardInput = nullptr;
    // The files the lines named, to tell those beside the list that none
    // names.
    // (A set: a long list that names one file again and again is one path.)
    std::unordered_set<std::string> namedPaths;
    bool namesHaveFolders = false;
    sinks.result = [&](CheckItem&& item) {
        if (item.status != CheckStatus::Malformed) {
            namedPaths.insert(item.path);
            namesHaveFolders = namesHaveFolders || item.name.find('/') != std::string::npos;
        }
        m_rows.Add(item);
        if (++unpublished >= kRowsPerPublish) {
            m_rows.Publish();
            unpublished = 0;
        }
    };
    sinks.waiting = [&] {
        if (unpublished > 0)
            m_rows.Publish();
        unpublished = 0;
    };
    // No sizes are asked of the run (a look at every file before it is
    // read): how far it is comes from the lines, counted first.
    CheckRunOptions options;
    options.ignoreMissing = true; // a file that is not there is "missing", not unreadable
    CheckListResult result;
    bool checked = false;
    SignedListRead listRead =
        ReadListForCheck(m_list, nullptr, LoadKeySet(UserTrustSources()), {}, false, files);
    if (!listRead.error.empty()) {
        result.error = std::move(listRead.error);
    } else if (listRead.decision) {
        // Of a signed list only what the signature covers is read, and a
        // list whose signature is refused not at all.
        const ListDecision& decision = *listRead.decision;
        {
            std::lock_guard lock(m_mutex);
            if (decision.signature.outcome != SignatureOutcome::None)
                m_state.signature = DescribeSignature(decision.signature);
            m_state.refused = !decision.usable;
        }
        CountLines(decision.text);
        options.digestsOnly = decision.signature.outcome == SignatureOutcome::Good;
        if (decision.usable) {
            result = RunCheckListText(m_list, decision.text, options, sinks, stop, files);
            checked = true;
        }
    } else {
        // Only a regular file is counted ahead: a pipe would be drained by
        // the count before the run could read it, and a device may never
        // end. A stop ends the count as it ends the run.
        const std::optional<FileHandle> file =
            files.Stat(m_list).kind == EntryKind::Regular ? files.OpenRead(m_list) : std::nullopt;
        if (file) {
            std::vector<char> buffer(1 << 16);
            for (std::int64_t count = 0;
                 !stop.stop_requested() &&
                 (count = files.Read(*file, buffer.data(), buffer.size())) > 0;)
                CountLines(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            files.Close(*file);
        }
        result = RunCheckList(m_list, options, sinks, stop, files);
        checked = true;
    }
    // After the lines, a row for each file beside the list that it does not
    // name: a download it forgot, or one that should not be there.
    if (checked && result.error.empty() && !stop.stop_requested()) {
        const std::vector<std::string> named(namedPaths.begin(), namedPaths.end());
        for (const std::string& name : UnlistedFiles(m_list, named, namesHaveFolders, files)) {
            CheckItem item;
            item.status = CheckStatus::Unlisted;
            item.name = name;
            m_rows.Add(item);
        }
    }
    m_rows.Publish();
    End(std::move(result.error));
}

void ListRun::Fail(std::string error) {
    End(std::move(error));
}

void ListRun::End(std::string error) {
    // Told under the lock, so that a window that clears its function as it
    // goes is never told after.
    std::lock_guard lock(m_mutex);
    m_state.error = std::move(error);
    m_state.done = true;
    if (m_ended)
        m_ended();
}

ListRunState ListRun::State() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

void ListRun::SetEnded(std::function<void()> ended) {
    std::lock_guard lock(m_mutex);
    m_ended = std::move(ended);
    if (m_state.done && m_ended)
        m_ended();
}

} // namespace tamsel
