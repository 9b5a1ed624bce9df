#include "core/checksum/ChecksumCheck.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "core/app/DesktopFiles.h"
#include "core/app/ProgressLine.h"
#include "core/checksum/ChecksumLine.h"
#include "core/hashing/FileDigest.h"
#include "core/io/NativePath.h"

namespace tamsel {
namespace {

constexpr const char* kStandardInput = "standard input";

// One file a list names, and what became of it.
struct Entry {
    std::string name; // as the list gives it
    std::string path; // where it is read
    DigestKind kind = DigestKind::SHA256;
    std::string expected;
    std::uint64_t size = 0;

    bool done = false;
    bool missing = false; // not there, and --ignore-missing passes it over
    bool read = false;    // a digest was computed
    std::string digest;
    std::string reason; // why it could not be read
};

// Why a file could not be opened, in the system's words; missing tells
// whether it does not exist at all.
std::string OpenFailureReason(const std::string& path, bool& missing) {
    std::error_code error;
    const auto status = std::filesystem::status(NativePath(path), error);
    missing = status.type() == std::filesystem::file_type::not_found;
    if (error)
        return error.message();
    if (std::filesystem::is_directory(status))
        return std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_block_file(status))
        return "Not a regular file";
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
        return std::strerror(errno);
    std::fclose(file);
    return std::strerror(EIO);
}

// A file name relative to the list's folder; an absolute name as it is.
std::string PathBesideList(const std::string& list, const std::string& name) {
    if (list == "-" || NativePath(name).is_absolute())
        return name;
#if defined(_WIN32)
    const std::size_t slash = list.find_last_of("/\\:");
#else
    const std::size_t slash = list.rfind('/');
#endif
    return slash == std::string::npos ? name : list.substr(0, slash + 1) + name;
}

// A name holding a line break is printed escaped, behind a backslash, so
// that every result stays one line.
void PrintName(std::FILE* out, const std::string& name) {
    if (name.find('\n') == std::string::npos) {
        std::fwrite(name.data(), 1, name.size(), out);
        return;
    }
    std::fputc('\\', out);
    for (char c : name) {
        if (c == '\\')
            std::fputs("\\\\", out);
        else if (c == '\n')
            std::fputs("\\n", out);
        else
            std::fputc(c, out);
    }
}

// No checksum line is anywhere near this long; a longer one (a file that is
// no list at all) is taken as one improperly formatted line and not kept.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// Hands each line of the list to line(text), without its line break and its
// carriage return; a line too long to be a checksum line comes as nullopt.
// Empty when the list was read whole, else why not.
template <typename Line>
std::string ReadListLines(const std::string& list, std::FILE* in, Line&& line) {
    std::FILE* file = in;
    if (list != "-") {
        std::error_code status;
        if (std::filesystem::is_directory(NativePath(list), status))
            return std::strerror(EISDIR);
        file = OpenFile(list, "rb");
        if (file == nullptr)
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
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        std::string_view chunk(buffer.data(), count);
        for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
             end = chunk.find('\n')) {
            append(chunk.substr(0, end));
            finish();
            chunk.remove_prefix(end + 1);
        }
        append(chunk);
    }
    std::string error;
    if (std::ferror(file) != 0)
        error = std::strerror(errno);
    else if (!pending.empty() || overlong)
        finish(); // the last line, without a line break
    if (file != in)
        std::fclose(file);
    return error;
}

// Hashes the entries on workers, at most jobs at once, and hands each to
// report(entry) on the calling thread in the list's order.
template <typename Report>
void HashEntries(std::vector<Entry>& entries, const CheckOptions& options,
                 const CheckOutput& output, Sha256Backend backend, FileSystem& files,
                 Report&& report) {
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> bytesRead{0};

    auto work = [&] {
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            Entry& entry = entries[i];
            DigestProgress progress;
            progress.CountBytesInto(&bytesRead);
            std::string digest;
            const DigestStatus status =
                entry.kind == DigestKind::SHA512
                    ? HashFileWithProvider(kCalgSha512, entry.path, digest, progress, {}, files)
                    : HashFile(*MethodForKind(entry.kind), entry.path, digest, progress, {},
                               backend, files);
            std::string reason;
            bool missing = false;
            if (status == DigestStatus::OpenFailed) {
                reason = OpenFailureReason(entry.path, missing);
                missing = missing && options.ignoreMissing;
            } else if (status != DigestStatus::Ok) {
                reason = std::strerror(EIO);
            }
            std::lock_guard lock(mutex);
            entry.read = status == DigestStatus::Ok;
            entry.digest = std::move(digest);
            entry.missing = missing;
            entry.reason = std::move(reason);
            entry.done = true;
            finished.notify_all();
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

    std::optional<ProgressLine> line;
    if (output.showProgress)
        line.emplace(output.err);
    std::uint64_t total = 0;
    for (const Entry& entry : entries)
        total += entry.size;
    for (Entry& entry : entries) {
        std::unique_lock lock(mutex);
        while (!entry.done) {
            if (!line) {
                finished.wait(lock);
                continue;
            }
            finished.wait_for(lock, std::chrono::milliseconds(100));
            line->Update(entry.name, bytesRead.load(std::memory_order_relaxed), total);
        }
        lock.unlock();
        if (line)
            line->Clear();
        report(entry);
    }
}

} // namespace

std::string QuoteForMessage(const std::string& name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("%+,-./:=@_^", c) != nullptr || static_cast<unsigned char>(c) >= 0x80;
    });
    return plain ? name : QuoteShellArgument(name);
}

int RunChecksumCheck(const std::vector<std::string>& lists, const CheckOptions& options,
                     const CheckOutput& output, Sha256Backend sha256Backend, FileSystem& files) {
    const std::vector<std::string> named = lists.empty() ? std::vector<std::string>{"-"} : lists;
    bool allGood = true;
    for (const std::string& list : named) {
        const std::string listName = QuoteForMessage(list == "-" ? kStandardInput : list);
        std::vector<Entry> entries;
        std::size_t malformed = 0;
        std::size_t lineNumber = 0;
        ChecksumListReader reader;
        auto take = [&](std::optional<std::string_view> lineText) {
            ++lineNumber;
            std::optional<ChecksumLine> line;
            if (lineText) {
                line = reader.Read(*lineText);
                if (!line)
                    return;
            }
            if (!line || !line->Valid()) {
                ++malformed;
                if (options.warn) {
                    std::string why;
                    if (line && line->problem == ChecksumProblem::KindDisagrees) {
                        why = " (";
                        why += DisagreementMessage(*line);
                        why += ")";
                    }
                    std::fprintf(output.err, "%s: %s: %zu: improperly formatted checksum line%s\n",
                                 output.program, listName.c_str(), lineNumber, why.c_str());
                }
                return;
            }
            Entry entry;
            entry.name = *line->fileName;
            entry.path = PathBesideList(list, entry.name);
            entry.kind = line->kind;
            entry.expected = line->hash;
            std::error_code sizeError;
            entry.size = std::filesystem::file_size(NativePath(entry.path), sizeError);
            if (sizeError)
                entry.size = 0;
            entries.push_back(std::move(entry));
        };
        const std::string error = ReadListLines(list, output.in, take);
        if (!error.empty()) {
            std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                         error.c_str());
            allGood = false;
            continue;
        }

        std::size_t unreadable = 0;
        std::size_t mismatched = 0;
        std::size_t verified = 0;
        HashEntries(entries, options, output, sha256Backend, files, [&](const Entry& entry) {
            if (entry.missing)
                return;
            if (!entry.read) {
                ++unreadable;
                std::fprintf(output.err, "%s: %s: %s\n", output.program,
                             QuoteForMessage(entry.name).c_str(), entry.reason.c_str());
                if (!options.status) {
                    PrintName(output.out, entry.name);
                    std::fputs(": FAILED open or read\n", output.out);
                }
                return;
            }
            ++verified;
            const bool match = EqualIgnoringAsciiCase(entry.digest, entry.expected);
            if (!match)
                ++mismatched;
            if (!options.status && !(match && options.quiet)) {
                PrintName(output.out, entry.name);
                std::fputs(match ? ": OK\n" : ": FAILED\n", output.out);
            }
        });
        std::fflush(output.out);

        if (entries.empty()) {
            std::fprintf(output.err, "%s: %s: no properly formatted checksum lines found\n",
                         output.program, listName.c_str());
            allGood = false;
            continue;
        }
        if (!options.status) {
            auto warn = [&](std::size_t count, const char* one, const char* many) {
                if (count != 0)
                    std::fprintf(output.err, "%s: WARNING: %zu %s\n", output.program, count,
                                 count == 1 ? one : many);
            };
            warn(malformed, "line is improperly formatted", "lines are improperly formatted");
            warn(unreadable, "listed file could not be read", "listed files could not be read");
            warn(mismatched, "computed checksum did NOT match", "computed checksums did NOT match");
            if (options.ignoreMissing && verified == 0)
                std::fprintf(output.err, "%s: %s: no file was verified\n", output.program,
                             listName.c_str());
        }
        const bool good = mismatched == 0 && unreadable == 0 &&
                          (!options.strict || malformed == 0) &&
                          (!options.ignoreMissing || verified > 0);
        allGood = allGood && good;
    }
    return allGood ? 0 : 1;
}

} // namespace tamsel
