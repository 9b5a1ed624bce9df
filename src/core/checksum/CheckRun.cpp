#include "core/checksum/CheckRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/checksum/OrderedPipeline.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/ProviderDigest.h"
#include "core/io/NativePath.h"
#include "core/io/WholeFile.h"
#include "core/process/Processors.h"

namespace tamsel {
namespace {

// One line of a list that counts, while the run works on it.
struct Entry {
    CheckItem item;
    bool standardInput = false; // the line names "-"
    bool eitherOf128 = false;   // 128 digits the list's name does not say the kind of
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

// A file name relative to the list's folder; an absolute name as it is. A
// list that is no file of a folder (standard input, a pipe as
// "<(sha256sum ...)" gives one) names files relative to the current folder.
// On Windows a name from the root ("\dir\file", "/dir/file") is on the
// list's drive (or share), and one on a drive but not from its root
// ("D:file") is left to the system, as the tools there read them.
std::string PathBesideList(const std::string& list, bool listInFolder, const std::string& name) {
    const std::filesystem::path path = NativePath(name);
    if (!listInFolder || path.is_absolute() || path.has_root_name())
        return name;
    if (path.has_root_directory()) {
        std::error_code error;
        const std::filesystem::path listPath = std::filesystem::absolute(NativePath(list), error);
        std::string root = Utf8Path(listPath.root_name());
        // A share's root is its server and its share name.
        const std::filesystem::path rest = listPath.relative_path();
        if (root.size() > 2 && kPathSeparators.find(root[0]) != std::string_view::npos &&
            kPathSeparators.find(root[1]) != std::string_view::npos && !rest.empty())
            root.append("\\").append(Utf8Path(*rest.begin()));
        return root + name;
    }
    const std::size_t slash = list.find_last_of(kFolderEnds);
    return slash == std::string::npos ? name : list.substr(0, slash + 1) + name;
}

// Far longer than any name a system takes (whose open then fails, as it
// should); a longer line (a file that is no list at all) is taken as one
// improperly formatted line and not kept.
constexpr std::size_t kLongestLine = std::size_t{64} << 20;

// Hands each line of the list to line(text), without its line break and its
// carriage return; a line too long to be a checksum line comes as nullopt.
// chunkEnd() follows each chunk read; false stops the reading there.
// Empty when the list was read whole, else why not.
template <typename Line, typename ChunkEnd>
std::string ReadListLines(const std::string& list, std::FILE* in, FileSystem& files,
                          std::optional<std::string_view> text, Line&& line, ChunkEnd&& chunkEnd) {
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
        return ReadAvailable(in, buffer.data(), buffer.size());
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
        if (!chunkEnd())
            break;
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
// amongOthers: other files are hashed at the same time, on other cores.
void HashEntry(Entry& entry, const CheckRunOptions& options, std::atomic<std::uint64_t>& bytesRead,
               bool amongOthers, std::stop_token stop, FileSystem& files) {
    CheckItem& item = entry.item;
    DigestProgress progress;
    progress.CountBytesInto(&bytesRead);
    if (amongOthers)
        progress.HashAmongOthers();
    std::string digest;
    DigestStatus status = DigestStatus::Ok;
    if (entry.eitherOf128) {
        // SHA-512 or BLAKE2b-512, both of one read: the one that matches
        // says which the line is; with neither, it stays SHA-512's.
        std::string blake2b;
        status = HashFileBoth(Algorithm::SHA512, Algorithm::BLAKE2b512, item.path, digest, blake2b,
                              progress, stop, files);
        if (status == DigestStatus::Ok && EqualIgnoringAsciiCase(blake2b, item.expected)) {
            item.kind = Algorithm::BLAKE2b512;
            digest = std::move(blake2b);
        }
    } else {
        status = HashFile(item.kind, item.path, digest, progress, stop, files);
    }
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
    } else if (status == DigestStatus::ProviderFailed) {
        // The provider refused to start or to hash.
        item.reason =
            "the cryptographic provider could not compute " + std::string(InfoFor(item.kind).name);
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
    item.size = progress.FileSize();
    item.status = EqualIgnoringAsciiCase(item.computed, item.expected) ? CheckStatus::Ok
                                                                       : CheckStatus::Failed;
}

// Lines parsed before the reader hands them on together.
constexpr std::size_t kReadBatch = 64;

// A line that names "-": what remains of standard input, read in the list's
// order on the calling thread.
void HashStandardInput(std::FILE* in, CheckItem& item) {
    if (HashStream(in, item.kind, item.computed)) {
        item.status = EqualIgnoringAsciiCase(item.computed, item.expected) ? CheckStatus::Ok
                                                                           : CheckStatus::Failed;
    } else {
        item.status = CheckStatus::Unreadable;
        item.reason = std::strerror(EIO);
    }
}

CheckListResult RunList(const std::string& list, std::optional<std::string_view> text,
                        const CheckRunOptions& options, const CheckSinks& sinks,
                        std::stop_token stop, FileSystem& files) {
    CheckListResult result;
    const bool listInFolder = list != "-" && files.Stat(list).kind == EntryKind::Regular;
    // The reader, and the workers: at most jobs at once, by default one per
    // processor this process may use. With fewer threads than that to be
    // had, those running take the rest; with none, this thread does
    // everything in turn.
    const unsigned cores = UsableProcessors();
    const unsigned workers = options.jobs == 0 ? cores : options.jobs;
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> total{0}; // the sizes of the files listed so far, for the progress

    // The lines are read and parsed by a reader thread, hashed by the
    // workers and handed on here, in the list's order.
    OrderedPipeline<Entry> pipeline([&](Entry& entry) {
        if (entry.item.status != CheckStatus::Pending || entry.standardInput)
            return;
        if (stop.stop_requested())
            entry.item.status = CheckStatus::Skipped;
        else
            HashEntry(entry, options, bytesRead, workers > 1, stop, files);
    });

    // The reader: parses the list's lines into batches for the pipeline.
    auto read = [&] {
        std::vector<Entry> batch;
        std::size_t lineNumber = 0;
        ChecksumListReader reader = ChecksumListReader::ForList(list);
        const bool nameSays128 = ListNameSaysBlake2b(list) || ListNameSaysSha512(list);
        auto take = [&](std::optional<std::string_view> lineText) {
            ++lineNumber;
            std::optional<ChecksumLine> line;
            if (lineText) {
                line = reader.Read(*lineText);
                if (!line)
                    return;
            }
            Entry& entry = batch.emplace_back();
            CheckItem& item = entry.item;
            item.lineNumber = lineNumber;
            if (!line || !line->Valid()) {
                item.status = CheckStatus::Malformed;
                if (line && line->problem == ChecksumProblem::KindDisagrees)
                    item.reason = DisagreementMessage(*line);
                return;
            }
            // A name ends at a NUL byte, as the system reads it.
            item.name = line->fileName->substr(0, line->fileName->find('\0'));
            entry.standardInput = item.name == "-";
            item.path =
                entry.standardInput ? item.name : PathBesideList(list, listInFolder, item.name);
            item.kind = line->kind;
            item.expected = line->hash;
            if (options.digestsOnly && !CatchesTampering(item.kind)) {
                item.status = CheckStatus::Failed;
                item.reason = std::string("a signature cannot vouch for a file through a ") +
                              InfoFor(item.kind).name + " checksum";
                if (batch.size() == kReadBatch)
                    pipeline.Add(batch);
                return;
            }
            entry.eitherOf128 = !nameSays128 && !line->statedKind && !entry.standardInput &&
                                line->kind == Algorithm::SHA512;
            if (sinks.progress && !entry.standardInput)
                total += files.Stat(item.path).size;
            if (batch.size() == kReadBatch)
                pipeline.Add(batch);
        };
        // What has been read goes on at the end of each chunk: a list that
        // comes slowly through a pipe is checked as it comes.
        // A stopped run reads no further: a list that never ends (a device
        // named as one) is left as soon as the user stops.
        result.error = ReadListLines(list, sinks.standardInput, files, text, take, [&] {
            pipeline.Add(batch);
            return !stop.stop_requested();
        });
        pipeline.Add(batch);
        pipeline.Finish();
    };

    std::vector<std::jthread> threads;
    try {
        threads.emplace_back(read);
    } catch (const std::system_error&) {
        pipeline.Unbounded();
        read();
    }
    try {
        while (threads.size() < workers + 1)
            threads.emplace_back([&] { pipeline.RunWorker(); });
    } catch (const std::system_error&) {
    }
    if (threads.size() < 2)
        pipeline.WithoutWorkers();
    OrderedPipeline<Entry>::Waits waits;
    waits.waiting = sinks.waiting;
    if (sinks.progress) {
        waits.quiet = [&](const Entry& awaited) {
            sinks.progress(awaited.item.name, bytesRead.load(std::memory_order_relaxed),
                           total.load(std::memory_order_relaxed));
        };
    }
    const bool listFromStandardInput = list == "-" && !text;
    pipeline.ReportInOrder(
        [&](Entry&& entry) {
            CheckItem& item = entry.item;
            // A line naming "-" is read here, where it comes; when the list
            // itself came through standard input, once it is read.
            if (entry.standardInput && item.status == CheckStatus::Pending) {
                if (listFromStandardInput)
                    pipeline.WaitUntilFinished();
                HashStandardInput(sinks.standardInput, item);
            }
            result.counts.Add(item.status);
            if (sinks.result)
                sinks.result(std::move(item));
        },
        waits);
    threads.clear();
    return result;
}

} // namespace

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
    const WholeRead read = ReadWholeFile(list, standardInput, files, kLongestLine, text);
    return read.tooLarge ? "too large for a checksum list" : read.error;
}

} // namespace tamsel
