#include "core/checksum/CheckRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "core/hashing/FileDigest.h"
#include "core/hashing/ProviderDigest.h"
#include "core/io/NativePath.h"

namespace tamsel {
namespace {

// One line of a list that counts, while the run works on it.
struct Entry {
    CheckItem item;
    bool standardInput = false; // the line names "-"
    std::uint64_t size = 0;     // for the progress, when it is wanted
    bool done = false;
};

// The digest of what remains of a stream, for a line that names "-".
bool HashStream(std::FILE* in, Algorithm kind, std::string& digest) {
    ProviderDigest provider(kind);
    if (!provider.Ready())
        return false;
    unsigned char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
        if (!provider.Update(buffer, count))
            return false;
    }
    if (std::ferror(in) != 0)
        return false;
    digest = provider.FinalHex();
    return !digest.empty();
}

// Why a file could not be opened, in the system's words; missing tells
// whether it does not exist at all (a name under a file, ENOTDIR, is no
// missing file but a failure).
std::string OpenFailureReason(const std::string& path, bool& missing, FileSystem& files) {
    const EntryStatus status = files.Stat(path);
    missing = status.kind == EntryKind::Missing && status.error == ENOENT;
    switch (status.kind) {
    case EntryKind::Missing:
    case EntryKind::Unreachable:
        return std::strerror(status.error);
    case EntryKind::Directory:
        return std::strerror(EISDIR);
    case EntryKind::Special:
    case EntryKind::Link:
        return "Not a regular file";
    case EntryKind::Regular:
    case EntryKind::BlockDevice:
        break;
    }
    // There, and a file, yet it did not open: the system says why.
    const std::optional<FileHandle> handle = files.OpenRead(path);
    if (!handle)
        return std::strerror(errno);
    files.Close(*handle);
    return std::strerror(EIO);
}

// A file name relative to the list's folder; an absolute name as it is. A
// list that is no file of a folder (standard input, a pipe as
// "<(sha256sum ...)" gives one) names files relative to the current folder.
std::string PathBesideList(const std::string& list, bool listInFolder, const std::string& name) {
    if (!listInFolder || NativePath(name).is_absolute())
        return name;
    const std::size_t slash = list.find_last_of(kFolderEnds);
    return slash == std::string::npos ? name : list.substr(0, slash + 1) + name;
}

// Far longer than any name a system takes (whose open then fails, as it
// should); a longer line (a file that is no list at all) is taken as one
// improperly formatted line and not kept.
constexpr std::size_t kLongestLine = std::size_t{64} << 20;

// Hands each line of the list to line(text), without its line break and its
// carriage return; a line too long to be a checksum line comes as nullopt.
// Empty when the list was read whole, else why not.
template <typename Line>
std::string ReadListLines(const std::string& list, std::FILE* in, FileSystem& files,
                          std::optional<std::string_view> text, Line&& line) {
    // A folder opens, but does not read: "read error", as sha256sum says.
    std::optional<FileHandle> handle;
    if (list != "-" && !text) {
        if (files.Stat(list).kind == EntryKind::Directory)
            return "read error";
        handle = files.OpenRead(list);
        if (!handle)
            return std::strerror(errno);
    }
    std::string pending;
    bool overlong = false;
    auto finish = [&] {
        if (overlong) {
            line(std::nullopt);
        } else {
            if (!pending.empty() && pending.back() == '\r')
                pending.pop_back();
            line(std::optional<std::string_view>(pending));
        }
        pending.clear();
        overlong = false;
    };
    auto append = [&](std::string_view part) {
        if (overlong || pending.size() + part.size() > kLongestLine) {
            overlong = true;
            pending.clear();
        } else {
            pending += part;
        }
    };
    std::vector<char> buffer(std::size_t{1} << 16);
    auto read = [&]() -> std::int64_t {
        if (text) {
            const std::size_t count = std::min(buffer.size(), text->size());
            std::copy_n(text->data(), count, buffer.data());
            text->remove_prefix(count);
            return static_cast<std::int64_t>(count);
        }
        if (handle)
            return files.Read(*handle, buffer.data(), buffer.size());
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in);
        return count == 0 && std::ferror(in) != 0 ? -1 : static_cast<std::int64_t>(count);
    };
    std::int64_t count = 0;
    while ((count = read()) > 0) {
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
        for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
             end = chunk.find('\n')) {
            append(chunk.substr(0, end));
            finish();
            chunk.remove_prefix(end + 1);
        }
        append(chunk);
    }
    std::string error;
    if (count < 0)
        error = "read error";
    else if (!pending.empty() || overlong)
        finish(); // the last line, without a line break
    if (handle)
        files.Close(*handle);
    return error;
}

// Hashes one file of the list into its item.
void HashEntry(Entry& entry, const CheckRunOptions& options, std::atomic<std::uint64_t>& bytesRead,
               std::stop_token stop, FileSystem& files) {
    CheckItem& item = entry.item;
    DigestProgress progress;
    progress.CountBytesInto(&bytesRead);
    std::string digest;
    const DigestStatus status = HashFile(item.kind, item.path, digest, progress, stop, files);
    if (status == DigestStatus::Cancelled) {
        item.status = CheckStatus::Skipped;
        return;
    }
    if (status == DigestStatus::OpenFailed && files.IsEmptyDevice(item.path)) {
        ProviderDigest empty(item.kind);
        digest = empty.Ready() ? empty.FinalHex() : std::string();
    } else if (status == DigestStatus::OpenFailed) {
        bool missing = false;
        item.reason = OpenFailureReason(item.path, missing, files);
        item.status =
            missing && options.ignoreMissing ? CheckStatus::Missing : CheckStatus::Unreadable;
        return;
    } else if (status != DigestStatus::Ok) {
        item.reason = std::strerror(EIO);
    }
    if (digest.empty()) {
        item.status = CheckStatus::Unreadable;
        if (item.reason.empty())
            item.reason = std::strerror(EIO);
        return;
    }
    item.computed = std::move(digest);
    item.status = EqualIgnoringAsciiCase(item.computed, item.expected) ? CheckStatus::Ok
                                                                       : CheckStatus::Failed;
}

// Hashes the entries on workers, at most jobs at once, and hands each to
// report(entry) on the calling thread in the list's order. Standard input
// is read there too, once, where its line comes.
template <typename Report>
void HashEntries(std::vector<Entry>& entries, const CheckRunOptions& options,
                 const CheckSinks& sinks, std::stop_token stop, FileSystem& files,
                 Report&& report) {
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> bytesRead{0};
    // The reporter, when it has to wait, waits for the entry it is at and
    // a batch behind it: waking it for every small file would cost more
    // than hashing the file.
    constexpr std::size_t kBatch = 64;
    std::size_t completed = 0;
    std::size_t awaited = 0; // the entry the reporter is at
    std::size_t awaitedBatchEnd = 0;
    auto complete = [&](std::size_t index) {
        ++completed;
        if (entries[awaited].done && (index >= awaitedBatchEnd || completed == entries.size()))
            finished.notify_one();
    };

    auto work = [&] {
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            Entry& entry = entries[i];
            if (entry.item.status == CheckStatus::Pending && !entry.standardInput) {
                if (stop.stop_requested())
                    entry.item.status = CheckStatus::Skipped;
                else
                    HashEntry(entry, options, bytesRead, stop, files);
            }
            std::lock_guard lock(mutex);
            entry.done = true;
            complete(i);
        }
    };

    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::min<std::size_t>(options.jobs == 0 ? cores : options.jobs, entries.size());
    std::vector<std::jthread> threads;
    try {
        for (std::size_t i = 0; i < workers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those running take the rest.
    }
    if (threads.empty())
        work();

    std::uint64_t total = 0;
    for (const Entry& entry : entries)
        total += entry.size;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        std::unique_lock lock(mutex);
        awaited = i;
        awaitedBatchEnd = std::min(i + kBatch, entries.size()) - 1;
        while (!entry.done) {
            if (!sinks.progress) {
                finished.wait(lock);
                continue;
            }
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (!entry.done)
                sinks.progress(entry.item.name, bytesRead.load(std::memory_order_relaxed), total);
        }
        lock.unlock();
        CheckItem& item = entry.item;
        if (entry.standardInput && item.status == CheckStatus::Pending) {
            if (HashStream(sinks.standardInput, item.kind, item.computed)) {
                item.status = EqualIgnoringAsciiCase(item.computed, item.expected)
                                  ? CheckStatus::Ok
                                  : CheckStatus::Failed;
            } else {
                item.status = CheckStatus::Unreadable;
                item.reason = std::strerror(EIO);
            }
        }
        report(item);
    }
}

CheckListResult RunList(const std::string& list, std::optional<std::string_view> text,
                        const CheckRunOptions& options, const CheckSinks& sinks,
                        std::stop_token stop, FileSystem& files) {
    CheckListResult result;
    std::vector<Entry> entries;
    std::size_t lineNumber = 0;
    const bool listInFolder = list != "-" && files.Stat(list).kind == EntryKind::Regular;
    ChecksumListReader reader;
    auto take = [&](std::optional<std::string_view> lineText) {
        ++lineNumber;
        std::optional<ChecksumLine> line;
        if (lineText) {
            line = reader.Read(*lineText);
            if (!line)
                return;
        }
        Entry entry;
        CheckItem& item = entry.item;
        item.lineNumber = lineNumber;
        if (!line || !line->Valid()) {
            item.status = CheckStatus::Malformed;
            if (line && line->problem == ChecksumProblem::KindDisagrees)
                item.reason = DisagreementMessage(*line);
            entries.push_back(std::move(entry));
            return;
        }
        // A name ends at a NUL byte, as the system reads it.
        item.name = line->fileName->substr(0, line->fileName->find('\0'));
        entry.standardInput = item.name == "-";
        item.path = entry.standardInput ? item.name : PathBesideList(list, listInFolder, item.name);
        item.kind = line->kind;
        item.expected = line->hash;
        if (sinks.progress && !entry.standardInput)
            entry.size = files.Stat(item.path).size;
        entries.push_back(std::move(entry));
    };
    result.error = ReadListLines(list, sinks.standardInput, files, text, take);
    if (!result.error.empty())
        return result;

    HashEntries(entries, options, sinks, stop, files, [&](const CheckItem& item) {
        result.counts.Add(item.status);
        if (sinks.result)
            sinks.result(item);
    });
    return result;
}

} // namespace

CheckListResult RunCheckList(const std::string& list, const CheckRunOptions& options,
                             const CheckSinks& sinks, std::stop_token stop, FileSystem& files) {
    return RunList(list, std::nullopt, options, sinks, std::move(stop), files);
}

CheckListResult RunCheckListText(const std::string& list, std::string_view text,
                                 const CheckRunOptions& options, const CheckSinks& sinks,
                                 std::stop_token stop, FileSystem& files) {
    return RunList(list, text, options, sinks, std::move(stop), files);
}

std::string ReadWholeList(const std::string& list, std::FILE* standardInput, FileSystem& files,
                          std::string& text) {
    text.clear();
    std::optional<FileHandle> handle;
    if (list != "-") {
        const EntryStatus status = files.Stat(list);
        if (status.kind == EntryKind::Directory)
            return "read error";
        // Not read at all when its size says it is none.
        if (status.kind == EntryKind::Regular && status.size > kLongestLine)
            return "too large for a checksum list";
        handle = files.OpenRead(list);
        if (!handle)
            return std::strerror(errno);
    }
    std::vector<char> buffer(std::size_t{1} << 16);
    std::int64_t count = 0;
    for (;;) {
        if (handle) {
            count = files.Read(*handle, buffer.data(), buffer.size());
        } else {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), standardInput);
            count =
                got == 0 && std::ferror(standardInput) != 0 ? -1 : static_cast<std::int64_t>(got);
        }
        if (count <= 0 || text.size() + static_cast<std::size_t>(count) > kLongestLine)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    if (handle)
        files.Close(*handle);
    if (count < 0)
        return "read error";
    if (count > 0)
        return "too large for a checksum list";
    return {};
}

} // namespace tamsel
