#include "core/checksum/ChecksumCheck.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/app/ProgressLine.h"
#include "core/checksum/ChecksumLine.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/ProviderDigest.h"
#include "core/io/NativePath.h"

namespace tamsel {
namespace {

constexpr const char* kStandardInput = "standard input";

// One line of a list that counts, in the list's order: a file to hash (or
// standard input, named "-"), or a line that is improperly formatted.
struct Entry {
    enum class Kind { File, StandardInput, Malformed } kind = Kind::File;
    std::string name; // as the list gives it
    std::string path; // where it is read
    DigestKind digestKind = DigestKind::SHA256;
    std::string expected;
    std::uint64_t size = 0;
    std::size_t lineNumber = 0; // Malformed: its line, and why in words
    std::string why;

    bool done = false;
    bool missing = false; // not there, and --ignore-missing passes it over
    bool read = false;    // a digest was computed
    std::string digest;
    std::string reason; // why it could not be read
};

unsigned AlgorithmIdFor(DigestKind kind) {
    const auto method = MethodForKind(kind);
    return method ? MethodInfo(*method).algorithmId : kCalgSha512;
}

// The digest of what remains of a stream, for a line that names "-".
bool HashStream(std::FILE* in, DigestKind kind, std::string& digest) {
    ProviderDigest provider(AlgorithmIdFor(kind));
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

// True for a character device that is at its end at once, as /dev/null is:
// it reads as an empty file. Any other (a terminal, /dev/zero) is refused
// with FIFOs, as its reading could block or never end.
bool IsEmptyDevice(const std::string& path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    char byte = 0;
    const bool empty =
        ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::read(fd, &byte, 1) == 0;
    ::close(fd);
    return empty;
#endif
}

// Why a file could not be opened, in the system's words; missing tells
// whether it does not exist at all (a name under a file, ENOTDIR, is no
// missing file but a failure).
std::string OpenFailureReason(const std::string& path, bool& missing) {
#if defined(_WIN32)
    std::error_code error;
    const auto status = std::filesystem::status(NativePath(path), error);
    missing = status.type() == std::filesystem::file_type::not_found;
    if (error)
        return error.message();
    if (std::filesystem::is_directory(status))
        return std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_block_file(status))
        return "Not a regular file";
#else
    struct stat info {};
    missing = false;
    if (::stat(path.c_str(), &info) != 0) {
        missing = errno == ENOENT;
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return "Not a regular file";
#endif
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

// Far longer than any name a system takes (whose open then fails, as it
// should); a longer line (a file that is no list at all) is taken as one
// improperly formatted line and not kept.
constexpr std::size_t kLongestLine = std::size_t{64} << 20;

// Hands each line of the list to line(text), without its line break and its
// carriage return; a line too long to be a checksum line comes as nullopt.
// Empty when the list was read whole, else why not.
template <typename Line>
std::string ReadListLines(const std::string& list, std::FILE* in, Line&& line) {
    std::FILE* file = in;
    // A folder opens, but does not read: "read error", as sha256sum says.
    if (list != "-") {
        std::error_code status;
        if (std::filesystem::is_directory(NativePath(list), status))
            return "read error";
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
        error = "read error";
    else if (!pending.empty() || overlong)
        finish(); // the last line, without a line break
    if (file != in)
        std::fclose(file);
    return error;
}

// Hashes the entries on workers, at most jobs at once, and hands each to
// report(entry) on the calling thread in the list's order. Standard input
// is read there too, once, where its line comes.
template <typename Report>
void HashEntries(std::vector<Entry>& entries, const CheckOptions& options,
                 const CheckOutput& output, Sha256Backend backend, FileSystem& files,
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
            if (entry.kind != Entry::Kind::File) {
                std::lock_guard lock(mutex);
                entry.done = true;
                complete(i);
                continue;
            }
            DigestProgress progress;
            progress.CountBytesInto(&bytesRead);
            std::string digest;
            const auto method = MethodForKind(entry.digestKind);
            const DigestStatus status =
                method ? HashFile(*method, entry.path, digest, progress, {}, backend, files)
                       : HashFileWithProvider(kCalgSha512, entry.path, digest, progress, {}, files);
            std::string reason;
            bool missing = false;
            bool read = status == DigestStatus::Ok;
            if (status == DigestStatus::OpenFailed && IsEmptyDevice(entry.path)) {
                ProviderDigest empty(AlgorithmIdFor(entry.digestKind));
                digest = empty.Ready() ? empty.FinalHex() : std::string();
                read = !digest.empty();
            } else if (status == DigestStatus::OpenFailed) {
                reason = OpenFailureReason(entry.path, missing);
                missing = missing && options.ignoreMissing;
            } else if (status != DigestStatus::Ok) {
                reason = std::strerror(EIO);
            }
            std::lock_guard lock(mutex);
            entry.read = read;
            entry.digest = std::move(digest);
            entry.missing = missing;
            entry.reason = std::move(reason);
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

    std::optional<ProgressLine> line;
    if (output.showProgress)
        line.emplace(output.err);
    std::uint64_t total = 0;
    for (const Entry& entry : entries)
        total += entry.size;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        std::unique_lock lock(mutex);
        awaited = i;
        awaitedBatchEnd = std::min(i + kBatch, entries.size()) - 1;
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
        if (entry.kind == Entry::Kind::StandardInput) {
            entry.read = HashStream(output.in, entry.digestKind, entry.digest);
            if (!entry.read)
                entry.reason = std::strerror(EIO);
        }
        report(entry);
    }
}

// One character of a name as a message quotes it, after the rules of the
// coreutils' shell-escape quoting: special (the name must be quoted),
// compatible with plain double quotes, or not printable at all.
struct QuotedUnit {
    std::string_view bytes;
    bool printable = true;
    bool special = false;
    bool compatible = true;
    bool singleQuote = false;
};

QuotedUnit AsciiUnit(std::string_view bytes, std::size_t index, std::size_t nameSize) {
    const char c = bytes[0];
    QuotedUnit unit{bytes};
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        unit.printable = false;
        unit.compatible = false;
    } else if (c == '\'') {
        unit.special = true;
        unit.singleQuote = true;
    } else if (c == ' ' || c == ':') {
        unit.special = true;
    } else if (std::strchr("!\"$&()*;<=>?[\\^`|", c) != nullptr) {
        unit.special = true;
        unit.compatible = false;
    } else if (c == '#' || c == '~') {
        // Special only where a word starts.
        unit.special = index == 0;
        unit.compatible = index == 0;
    } else if (c == '{' || c == '}') {
        // Special only on its own.
        unit.special = nameSize == 1;
        unit.compatible = nameSize == 1;
    }
    return unit;
}

std::vector<QuotedUnit> QuotedUnits(const std::string& name) {
    std::vector<QuotedUnit> units;
    std::mbstate_t state{};
    const std::string_view text = name;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            units.push_back(AsciiUnit(text.substr(i, 1), i, text.size()));
            ++i;
            continue;
        }
        // Beyond ASCII, what the locale calls printable is shown as it is.
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        if (length == 0 || length > text.size() - i) {
            state = std::mbstate_t{};
            units.push_back({text.substr(i, 1), false, false, false});
            ++i;
            continue;
        }
        const bool printable = std::iswprint(static_cast<std::wint_t>(wide)) != 0;
        for (std::size_t j = 0; j < (printable ? 1 : length); ++j)
            units.push_back(
                {text.substr(i + j, printable ? length : 1), printable, false, printable});
        i += length;
    }
    return units;
}

void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr char kNamed[] = "abtnvfr"; // 7 to 13
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += kNamed[byte - 7];
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The single-quoted form: a quote as '\'', bytes that are not printable as
// $'\t' or $'\001'. Starts inside a $'...' part when afterEscape says so;
// tells at the end whether it closed inside one.
std::string SingleQuoted(const std::vector<QuotedUnit>& units, bool& afterEscape) {
    std::string out = "'";
    for (const QuotedUnit& unit : units) {
        if (!unit.printable) {
            if (!afterEscape)
                out += "'$'";
            afterEscape = true;
            AppendEscape(out, static_cast<unsigned char>(unit.bytes[0]));
        } else if (unit.singleQuote) {
            out += "'\\''";
            afterEscape = false;
        } else {
            if (afterEscape)
                out += "''";
            afterEscape = false;
            out += unit.bytes;
        }
    }
    out += '\'';
    return out;
}

} // namespace

std::string QuoteForMessage(const std::string& name) {
    if (name.empty())
        return "''";
    const std::vector<QuotedUnit> units = QuotedUnits(name);
    auto any = [&](auto test) { return std::any_of(units.begin(), units.end(), test); };
    if (!any([](const QuotedUnit& u) { return u.special || !u.printable; }))
        return name;
    const bool quote = any([](const QuotedUnit& u) { return u.singleQuote; });
    if (quote && !any([](const QuotedUnit& u) { return !u.compatible; }))
        return "\"" + name + "\"";
    // With a quote in the name, the coreutils write the name twice over, and
    // the second writing starts where the first ended: inside a $'...' part
    // when the name ends in bytes that are not printable. Their output is
    // matched to the byte, as scripts compare it.
    bool afterEscape = false;
    if (quote)
        SingleQuoted(units, afterEscape);
    return SingleQuoted(units, afterEscape);
}

int RunChecksumCheck(const std::vector<std::string>& lists, const CheckOptions& options,
                     const CheckOutput& output, Sha256Backend sha256Backend, FileSystem& files) {
    const std::vector<std::string> named = lists.empty() ? std::vector<std::string>{"-"} : lists;
    bool allGood = true;
    for (const std::string& list : named) {
        const std::string listName = QuoteForMessage(list == "-" ? kStandardInput : list);
        std::vector<Entry> entries;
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
            Entry entry;
            if (!line || !line->Valid()) {
                entry.kind = Entry::Kind::Malformed;
                entry.lineNumber = lineNumber;
                if (line && line->problem == ChecksumProblem::KindDisagrees)
                    entry.why = " (" + DisagreementMessage(*line) + ")";
                entries.push_back(std::move(entry));
                return;
            }
            // A name ends at a NUL byte, as the system reads it.
            entry.name = line->fileName->substr(0, line->fileName->find('\0'));
            entry.kind = entry.name == "-" ? Entry::Kind::StandardInput : Entry::Kind::File;
            entry.path = PathBesideList(list, entry.name);
            entry.digestKind = line->kind;
            entry.expected = line->hash;
            if (output.showProgress && entry.kind == Entry::Kind::File) {
                std::error_code sizeError;
                entry.size = std::filesystem::file_size(NativePath(entry.path), sizeError);
                if (sizeError)
                    entry.size = 0;
            }
            entries.push_back(std::move(entry));
        };
        const std::string error = ReadListLines(list, output.in, take);
        if (!error.empty()) {
            std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                         error.c_str());
            allGood = false;
            continue;
        }

        std::size_t malformed = 0;
        std::size_t unreadable = 0;
        std::size_t mismatched = 0;
        std::size_t matched = 0;
        HashEntries(entries, options, output, sha256Backend, files, [&](const Entry& entry) {
            if (entry.kind == Entry::Kind::Malformed) {
                ++malformed;
                if (options.warn) {
                    std::fprintf(output.err, "%s: %s: %zu: improperly formatted checksum line%s\n",
                                 output.program, listName.c_str(), entry.lineNumber,
                                 entry.why.c_str());
                }
                return;
            }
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
            const bool match = EqualIgnoringAsciiCase(entry.digest, entry.expected);
            if (match)
                ++matched;
            else
                ++mismatched;
            if (!options.status && !(match && options.quiet)) {
                PrintName(output.out, entry.name);
                std::fputs(match ? ": OK\n" : ": FAILED\n", output.out);
            }
        });
        std::fflush(output.out);

        if (malformed == entries.size()) {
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
            if (options.ignoreMissing && matched == 0)
                std::fprintf(output.err, "%s: %s: no file was verified\n", output.program,
                             listName.c_str());
        }
        const bool good = mismatched == 0 && unreadable == 0 &&
                          (!options.strict || malformed == 0) &&
                          (!options.ignoreMissing || matched > 0);
        allGood = allGood && good;
    }
    return allGood ? 0 : 1;
}

} // namespace tamsel
