#include "core/verify/ListMaking.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/checksum/CheckRun.h"
#include "core/checksum/ChecksumLine.h"
#include "core/checksum/ListNames.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/io/NativePath.h"
#include "core/process/Processors.h"
#include "core/signature/ListSignature.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// A path as a list writes it: forward slashes on every system, as the
// checksum tools write and read them.
std::string ListPath(const fs::path& path) {
    std::string text = Utf8Path(path);
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

// Where a path really is: absolute, its folder with every link followed
// (the file itself may be a link, which is listed under its own name). A
// list reached through a link to its folder names its files from where
// they are. Folders are looked up once each.
class RealPlaces {
public:
    fs::path Of(const fs::path& path) {
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error).lexically_normal();
        const fs::path folder = absolute.parent_path();
        auto found = m_folders.find(folder);
        if (found == m_folders.end()) {
            fs::path real = fs::weakly_canonical(folder, error);
            found = m_folders.emplace(folder, error ? folder : real).first;
        }
        return found->second / absolute.filename();
    }

private:
    std::map<fs::path, fs::path> m_folders;
};

class Gatherer {
public:
    Gatherer(const ListMakingOptions& options, FileSystem& files, ListMaking& making)
        : m_options(options), m_files(files), m_making(making) {
        if (!options.list.empty()) {
            std::error_code error;
            const fs::path list = m_places.Of(NativePath(options.list));
            m_listFolder = list.parent_path();
            m_listName = Utf8Path(list.filename());
        }
    }

    void Given(const std::string& path) {
        const EntryStatus status = m_files.Stat(path);
        switch (status.kind) {
        case EntryKind::Regular:
            Add(path, NativePath(path), status.size);
            return;
        case EntryKind::Directory:
            if (m_options.recursive)
                Walk(path);
            else
                m_making.refused.emplace_back(path, std::strerror(EISDIR));
            return;
        case EntryKind::Missing:
        case EntryKind::Unreachable:
            m_making.refused.emplace_back(path, std::strerror(status.error));
            return;
        case EntryKind::BlockDevice:
        case EntryKind::Link:
        case EntryKind::Special:
            m_making.refused.emplace_back(path, "Not a regular file");
            return;
        }
    }

private:
    // Every file below folder, named as the folder was given and the path
    // below it; links to files are listed, links to folders not followed.
    void Walk(const std::string& folder) {
        // Folder by folder, so that one that cannot be read is said and the
        // others are still listed.
        const fs::path root = NativePath(folder);
        std::vector<fs::path> folders{root};
        while (!folders.empty()) {
            const fs::path current = std::move(folders.back());
            folders.pop_back();
            std::error_code error;
            fs::directory_iterator entries(current, error);
            if (error) {
                m_making.refused.emplace_back(Utf8Path(current), error.message());
                continue;
            }
            std::vector<fs::path> below;
            for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
                const fs::directory_entry& entry = *entries;
                std::error_code typeError;
                // A folder is walked into, a link to one not (it may lead
                // anywhere, or round); a link to a file is listed.
                if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
                    if (m_options.belowFolders)
                        below.push_back(entry.path());
                    continue;
                }
                if (!entry.is_regular_file(typeError))
                    continue; // a device, a pipe, a link to a folder or to nothing
                const std::string path = Utf8Path(entry.path());
                const EntryStatus status = m_files.Stat(path);
                if (status.kind == EntryKind::Regular)
                    Add(path, entry.path(), status.size, &root, folder);
            }
            if (error)
                m_making.refused.emplace_back(Utf8Path(current), error.message());
            // In name order, so that what is said comes in an order one can follow.
            std::sort(below.rbegin(), below.rend());
            folders.insert(folders.end(), below.begin(), below.end());
        }
    }

    void Add(const std::string& path, const fs::path& native, std::uint64_t size,
             const fs::path* root = nullptr, const std::string& given = {}) {
        ListedFile file;
        file.path = path;
        file.size = size;
        if (m_options.list.empty()) {
            // As the file or its folder was given (with forward slashes on
            // Windows, which every checksum tool reads), then the path
            // below that folder.
            file.name = ListPath(root == nullptr ? native : NativePath(given));
            if (root != nullptr) {
                if (!file.name.empty() && file.name.back() != '/')
                    file.name += '/';
                file.name += ListPath(native.lexically_relative(*root));
            }
        } else {
            std::error_code error;
            const fs::path absolute = m_places.Of(native);
            if (IsTheListOrItsSignature(absolute))
                return;
            const fs::path relative = absolute.lexically_relative(m_listFolder);
            file.name = relative.empty() ? ListPath(absolute) : ListPath(relative);
        }
        m_making.files.push_back(std::move(file));
    }

    bool IsTheListOrItsSignature(const fs::path& absolute) const {
        if (absolute.parent_path() != m_listFolder)
            return false;
        const std::string name = Utf8Path(absolute.filename());
        return name == m_listName || (name.starts_with(m_listName) &&
                                      IsSignatureFileName(name.substr(m_listName.size())));
    }

    const ListMakingOptions& m_options;
    FileSystem& m_files;
    ListMaking& m_making;
    fs::path m_listFolder;
    std::string m_listName;
    RealPlaces m_places;
};

// As coreutils escapes a name: a backslash, a line feed and a carriage
// return; b3sum leaves the carriage return as it is (and refuses "\r").
std::string Escaped(std::string_view name, bool& escaped, bool carriageReturn) {
    std::string out;
    out.reserve(name.size());
    escaped = false;
    for (char c : name) {
        switch (c) {
        case '\\':
            out += "\\\\";
            escaped = true;
            break;
        case '\n':
            out += "\\n";
            escaped = true;
            break;
        case '\r':
            out += carriageReturn ? "\\r" : "\r";
            escaped = escaped || carriageReturn;
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

ListMaking GatherFiles(const std::vector<std::string>& paths, const ListMakingOptions& options,
                       FileSystem& files) {
    ListMaking making;
    Gatherer gatherer(options, files, making);
    for (const std::string& path : paths)
        gatherer.Given(path);
    std::sort(making.files.begin(), making.files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    making.files.erase(
        std::unique(making.files.begin(), making.files.end(),
                    [](const ListedFile& a, const ListedFile& b) { return a.name == b.name; }),
        making.files.end());
    return making;
}

void HashListedFiles(ListMaking& making, Algorithm algorithm, unsigned workers,
                     std::atomic<std::uint64_t>& bytesRead, std::stop_token stop, FileSystem& files,
                     const std::function<void(const ListedFile& file)>& hashed) {
    std::mutex telling;
    if (workers == 0)
        workers = UsableProcessors();
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, making.files.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t at; (at = next.fetch_add(1)) < making.files.size();) {
            ListedFile& file = making.files[at];
            if (stop.stop_requested())
                return;
            DigestProgress progress;
            progress.CountBytesInto(&bytesRead);
            if (workers > 1)
                progress.HashAmongOthers();
            switch (HashFile(algorithm, file.path, file.digest, progress, stop, files)) {
            case DigestStatus::Ok:
                file.hashed = true;
                break;
            case DigestStatus::Cancelled:
                return;
            case DigestStatus::OpenFailed: {
                bool missing = false;
                file.problem = OpenFailureReason(file.path, missing, files);
                break;
            }
            case DigestStatus::ReadFailed:
            case DigestStatus::ProviderFailed:
                file.problem = std::strerror(EIO);
                break;
            }
            if (hashed) {
                std::lock_guard lock(telling);
                hashed(file);
            }
        }
    };
    std::vector<std::jthread> threads;
    try {
        while (threads.size() + 1 < workers)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: those there are, and this one, take the rest.
    }
    work();
}

std::string CommonFolder(const std::vector<std::string>& paths) {
    std::error_code error;
    if (paths.size() == 1 && fs::is_directory(NativePath(paths.front()), error))
        return Utf8Path(fs::absolute(NativePath(paths.front()), error).lexically_normal());
    fs::path common;
    for (const std::string& path : paths) {
        const fs::path folder =
            fs::absolute(NativePath(path), error).lexically_normal().parent_path();
        if (common.empty()) {
            common = folder;
            continue;
        }
        fs::path shared;
        for (auto a = common.begin(), b = folder.begin();
             a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return Utf8Path(common);
}

std::string ListNameFor(Algorithm algorithm, const std::string& oneFile) {
    std::string suffix;
    std::string list;
    switch (algorithm) {
    case Algorithm::BLAKE2b512:
        suffix = ".b2", list = "B2SUMS";
        break;
    case Algorithm::BLAKE3:
        suffix = ".b3", list = "B3SUMS";
        break;
    case Algorithm::XXHASH64:
        suffix = ".xxh64", list = "XXH64SUMS";
        break;
    case Algorithm::XXHASH3:
        suffix = ".xxh3", list = "XXH3SUMS";
        break;
    case Algorithm::XXHASH128:
        suffix = ".xxh128", list = "XXH128SUMS";
        break;
    case Algorithm::CRC32:
        suffix = ".sfv", list = "CHECKSUMS.sfv";
        break;
    default: {
        // SHA256SUMS, SHA3-256SUMS, MD5SUMS; .sha256, .md5...
        const std::string name = InfoFor(algorithm).name;
        list = name + "SUMS";
        for (char c : name)
            if (c != '-')
                suffix += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        suffix = "." + suffix;
    }
    }
    return oneFile.empty() ? list : oneFile + suffix;
}

ListMaking ForList(const ListMaking& made, const std::string& list) {
    std::error_code error;
    RealPlaces places;
    const fs::path target = places.Of(NativePath(list));
    const fs::path folder = target.parent_path();
    ListMaking lines;
    for (const ListedFile& file : made.files) {
        if (!file.hashed)
            continue;
        const fs::path absolute = places.Of(NativePath(file.path));
        if (absolute == target)
            continue;
        ListedFile line = file;
        const fs::path relative = absolute.lexically_relative(folder);
        line.name = relative.empty() ? ListPath(absolute) : ListPath(relative);
        lines.files.push_back(std::move(line));
    }
    std::sort(lines.files.begin(), lines.files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    return lines;
}

std::string ChecksumListLine(Algorithm algorithm, bool tag, std::string_view name,
                             std::string_view digest, bool sfv) {
    if (sfv && !tag) {
        // As the SFV tools write it: no escapes, the digits in capitals.
        std::string line(name);
        line += ' ';
        for (char c : digest)
            line += static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
        line += '\n';
        return line;
    }
    bool escaped = false;
    const std::string written = Escaped(name, escaped, algorithm != Algorithm::BLAKE3);
    std::string line = escaped ? "\\" : "";
    // xxhsum tags XXH3 lines always: untagged, 16 digits are XXH64.
    if (tag || algorithm == Algorithm::XXHASH3) {
        line += InfoFor(algorithm).name;
        line += " (" + written + ") = ";
        line += digest;
    } else {
        line += digest;
        line += "  " + written;
    }
    line += '\n';
    return line;
}

bool ChecksumListText(const ListMaking& making, Algorithm algorithm, bool tag,
                      std::string_view listPath, std::string& text, std::string& unreadableName,
                      TaggedFor* tagged) {
    // Read back as --check will read it, by the list's name.
    const UntaggedKinds untagged =
        listPath.empty() ? UntaggedKinds::Of(algorithm) : UntaggedKindsForList(listPath);
    const auto byLength = AlgorithmForHexLength(InfoFor(algorithm).hexLength);
    // 128 digits in a list whose name says neither SHA-512 nor BLAKE2b are
    // tried as both.
    const bool eitherOf128 = byLength == Algorithm::SHA512 && !ListNameSaysSha512(listPath) &&
                             !ListNameSaysBlake2b(listPath);
    // CRC-32 lines make an SFV list, unless the list is named otherwise;
    // an SFV list holds nothing but its own lines and tagged ones.
    const bool sfvName = ListNameSaysSfv(listPath);
    const bool sfv = algorithm == Algorithm::CRC32 && (listPath.empty() || sfvName);
    if (!tag &&
        ((byLength && !eitherOf128 && untagged.For(*byLength) != algorithm) || (sfvName && !sfv))) {
        tag = true;
        if (tagged != nullptr)
            *tagged = TaggedFor::ListName;
    }
    auto write = [&](bool tagLines) {
        text.clear();
        ChecksumListReader reader(untagged, sfv || sfvName);
        for (const ListedFile& file : making.files) {
            if (!file.hashed)
                continue;
            // SFV readers take a line whose name starts with '#' for a
            // comment, and many drop blanks around the name: such a name
            // is written tagged.
            const bool sfvCannotHold =
                sfv && !tagLines &&
                (file.name.empty() || file.name.front() == '#' || file.name.front() == ' ' ||
                 file.name.front() == '\t' || file.name.back() == ' ' || file.name.back() == '\t');
            if (sfvCannotHold) {
                unreadableName = file.name;
                return false;
            }
            const std::string line =
                ChecksumListLine(algorithm, tagLines, file.name, file.digest, sfv);
            const std::optional<ChecksumLine> read =
                reader.Read(std::string_view(line).substr(0, line.size() - 1));
            if (line.find('\n') + 1 != line.size() || !read || !read->Valid() ||
                read->fileName != file.name || !EqualIgnoringAsciiCase(read->hash, file.digest)) {
                unreadableName = file.name;
                return false;
            }
            text += line;
        }
        return true;
    };
    if (write(tag))
        return true;
    // A name an SFV line cannot hold (a line break in it, a blank at either
    // end, a ';' or '#' first): the list is written tagged, which escapes it.
    const std::string unheld = unreadableName;
    if (!sfv || tag || !write(true))
        return false;
    unreadableName = unheld;
    if (tagged != nullptr)
        *tagged = TaggedFor::FileName;
    return true;
}

std::vector<std::string> UnlistedFiles(const std::string& list,
                                       const std::vector<std::string>& namedPaths,
                                       bool namesHaveFolders, FileSystem& files) {
    RealPlaces places;
    auto key = [&places](const std::string& path) { return Utf8Path(places.Of(NativePath(path))); };
    std::vector<std::string> named;
    named.reserve(namedPaths.size());
    for (const std::string& path : namedPaths)
        named.push_back(key(path));
    std::sort(named.begin(), named.end());

    ListMakingOptions options;
    options.recursive = true;
    options.belowFolders = namesHaveFolders;
    options.list = list;
    std::error_code error;
    const fs::path folder = fs::absolute(NativePath(list), error).parent_path();
    const ListMaking beside = GatherFiles({Utf8Path(folder)}, options, files);
    std::vector<std::string> unlisted;
    for (const ListedFile& file : beside.files) {
        if (std::binary_search(named.begin(), named.end(), key(file.path)))
            continue;
        // Other lists, and their signatures, are no downloads.
        const std::string name = Utf8Path(NativePath(file.path).filename());
        bool listOrSignature = IsChecksumListName(name);
        for (std::size_t dot = name.find('.'); !listOrSignature && dot != std::string::npos;
             dot = name.find('.', dot + 1))
            listOrSignature =
                IsChecksumListName(name.substr(0, dot)) && IsSignatureFileName(name.substr(dot));
        if (!listOrSignature)
            unlisted.push_back(file.name);
    }
    return unlisted;
}

std::optional<Algorithm> AlgorithmNamed(std::string_view name) {
    for (const AlgorithmInfo& info : Algorithms()) {
        if (EqualIgnoringAsciiCase(name, info.name))
            return info.algorithm;
        for (std::string_view tag : info.tags) {
            if (!tag.empty() && EqualIgnoringAsciiCase(name, tag))
                return info.algorithm;
        }
    }
    return std::nullopt;
}

} // namespace tamsel
