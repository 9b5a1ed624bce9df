#include "core/verify/ListDiscovery.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "core/checksum/CheckRun.h"
#include "core/hashing/HashText.h"
#include "core/io/NativePath.h"

namespace tamsel {
namespace {

// How strong a list's algorithm is, by its name: the lower the stronger;
// a name that says none comes after all that do.
int Strength(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    static constexpr std::string_view kByStrength[] = {"sha512", "sha256", "sha1", "md5"};
    for (std::size_t i = 0; i < std::size(kByStrength); ++i) {
        if (lower.find(kByStrength[i]) != std::string::npos)
            return static_cast<int>(i);
    }
    return static_cast<int>(std::size(kByStrength));
}

} // namespace

bool IsChecksumListName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // OpenBSD's lists are signify's signatures with the list in them.
    if (lower == "sha256.sig" || lower == "sha512.sig")
        return true;
    return std::any_of(std::begin(kChecksumListSuffixes), std::end(kChecksumListSuffixes),
                       [&](std::string_view suffix) { return lower.ends_with(suffix); });
}

namespace {

// Whether a list's own text, signed or not, has a line for file: how a list
// whose signature is refused is told apart from one for other files.
bool NamesFile(const std::string& list, const std::string& file, FileSystem& files) {
    std::string text;
    if (!ReadWholeList(list, nullptr, files, text).empty())
        return false;
    if (const std::size_t begin = text.find("-----BEGIN PGP SIGNED MESSAGE-----");
        begin != std::string::npos)
        text.erase(0, begin);
    std::error_code error;
    const std::string listFolder =
        Utf8Path(std::filesystem::absolute(NativePath(list), error).parent_path());
    const PastedHash line = HashFromPastedText(
        text, Utf8Path(std::filesystem::absolute(NativePath(file), error)), listFolder, list);
    return line.kind == PastedHash::Kind::Hash || line.kind == PastedHash::Kind::Ambiguous ||
           line.kind == PastedHash::Kind::Disagrees;
}

} // namespace

std::vector<std::string> CandidateLists(const std::string& folder, const std::string& name,
                                        FileSystem& files) {
    std::vector<std::string> names;
    for (std::string& candidate : files.Names(folder)) {
        if (candidate != name && IsChecksumListName(candidate) &&
            files.Stat(Utf8Path(NativePath(folder) / NativePath(candidate))).kind ==
                EntryKind::Regular)
            names.push_back(std::move(candidate));
    }
    // The strongest first; of equals, the one made for this file (FILE.sha256),
    // then by name, so that the order does not hang on the folder's.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const auto key = [&](const std::string& n) {
            return std::tuple(Strength(n), !n.starts_with(name + "."), n);
        };
        return key(a) < key(b);
    });
    std::vector<std::string> paths;
    for (const std::string& candidate : names)
        paths.push_back(Utf8Path(NativePath(folder) / NativePath(candidate)));
    return paths;
}

ListedHash HashFromList(const std::string& list, const std::string& file, const KeySet& keys,
                        const ListPolicy& policy, FileSystem& files) {
    std::string text;
    if (std::string problem = ReadWholeList(list, nullptr, files, text); !problem.empty()) {
        ListedHash listed;
        listed.unreadable = true;
        listed.problem = std::move(problem);
        return listed;
    }
    // The publisher's key file downloaded beside the list counts where the
    // publisher table pins its key.
    return HashFromListText(list, std::move(text), file, WithKeysBeside(keys, list, files), policy,
                            files);
}

ListedHash HashFromListText(const std::string& list, std::string text, const std::string& file,
                            const KeySet& keys, const ListPolicy& policy, FileSystem& files) {
    ListedHash listed;
    // The hash is taken for file: a table signer vouches for the list only
    // when that file is its publisher's.
    ListPolicy forFile = policy;
    forFile.download = file;
    // Pasted text has no place: nothing beside it, no folder for its lines.
    ListDecision decision =
        DecideList(list.empty() ? "-" : list, std::move(text), keys, forFile, files);
    listed.signature = std::move(decision.signature);
    listed.refused = !decision.usable;
    if (listed.refused)
        return listed;
    text = std::move(decision.text);
    std::error_code error;
    const std::string listFolder =
        list.empty() ? std::string()
                     : Utf8Path(std::filesystem::absolute(NativePath(list), error).parent_path());
    const std::string absolute =
        file.empty() ? std::string() : Utf8Path(std::filesystem::absolute(NativePath(file), error));
    listed.line = HashFromPastedText(text, absolute, listFolder, list);
    // A checksum anyone can match (CRC-32) is no digest a signature can
    // vouch for: under a good one its line is not taken.
    if (const auto kind = DialogAlgorithmForLength(listed.line.hash.size());
        listed.line.kind == PastedHash::Kind::Hash && kind && !CatchesTampering(*kind) &&
        listed.signature.outcome == SignatureOutcome::Good) {
        listed.line = {};
        listed.line.kind = PastedHash::Kind::OtherAlgorithm;
        listed.line.message = std::string(InfoFor(*kind).name) +
                              " is a checksum that anyone can match: the list's signature "
                              "vouches for no file by it";
        return listed;
    }
    // A list made for this one file (FILE.sha256) may hold its bare hash.
    const std::string trimmed(TrimUnicodeBlanks(text));
    const std::string name = Utf8Path(NativePath(file).filename());
    if (listed.line.kind == PastedHash::Kind::Unchanged && ClassifyHash(trimmed) &&
        (file.empty() || list.empty() ||
         Utf8Path(NativePath(list).filename()).starts_with(name + "."))) {
        listed.line.kind = PastedHash::Kind::Hash;
        listed.line.hash = trimmed;
    }
    return listed;
}

namespace {

// The line for file of a list's own text, signed or not: what a list says
// of the file, to tell two lists that disagree apart.
std::optional<std::string> UncheckedHashFor(const std::string& list, const std::string& file,
                                            FileSystem& files) {
    std::string text;
    if (!ReadWholeList(list, nullptr, files, text).empty())
        return std::nullopt;
    std::error_code error;
    const PastedHash line = HashFromPastedText(
        text, Utf8Path(std::filesystem::absolute(NativePath(file), error)),
        Utf8Path(std::filesystem::absolute(NativePath(list), error).parent_path()), list);
    if (line.kind != PastedHash::Kind::Hash)
        return std::nullopt;
    return line.hash;
}

// The names beside the file that are checksum lists but no files to read (a
// FIFO, a device, a socket): named, never opened, since a FIFO would wait.
std::vector<std::pair<std::string, std::string>>
ListsThatAreNoFiles(const std::string& folder, const std::string& name, FileSystem& files) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& candidate : files.Names(folder)) {
        const std::string path = Utf8Path(NativePath(folder) / NativePath(candidate));
        if (candidate == name || !IsChecksumListName(candidate))
            continue;
        const EntryStatus status = files.Stat(path);
        if (status.kind == EntryKind::Special)
            found.emplace_back(path, "is not a regular file");
        else if (status.kind == EntryKind::Unreachable)
            found.emplace_back(path, "cannot be looked at");
    }
    std::sort(found.begin(), found.end());
    return found;
}

DiscoveredHash DecideHash(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                          std::vector<std::pair<std::string, std::string>>& unreadable,
                          FileSystem& files);

} // namespace

DiscoveredHash DiscoverHash(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                            FileSystem& files) {
    const std::filesystem::path path = NativePath(file);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::vector<std::pair<std::string, std::string>> unreadable =
        ListsThatAreNoFiles(Utf8Path(folder), Utf8Path(path.filename()), files);
    DiscoveredHash found = DecideHash(file, keys, policy, unreadable, files);
    found.unreadable = std::move(unreadable);
    // Another list that gives another hash of the same kind for the file is
    // named: which one counted is said, never left to the folder's order.
    if (found.kind == DiscoveredHash::Kind::Found) {
        for (const std::string& list :
             CandidateLists(Utf8Path(folder), Utf8Path(path.filename()), files)) {
            if (list == found.list)
                continue;
            const std::optional<std::string> other = UncheckedHashFor(list, file, files);
            if (other && other->size() == found.hash.size() &&
                !EqualIgnoringAsciiCase(*other, found.hash))
                found.disagreeing.push_back(list);
        }
    }
    return found;
}

namespace {

DiscoveredHash DecideHash(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                          std::vector<std::pair<std::string, std::string>>& unreadable,
                          FileSystem& files) {
    const bool keysRequired = keys.given || policy.requireSignature;
    const std::filesystem::path path = NativePath(file);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string name = Utf8Path(path.filename());
    // A list with a good signature wins; else the first that names the file
    // and whose signature is not refused; a list signed by a key given but
    // changed since stops the search at once.
    std::optional<DiscoveredHash> fallback;
    std::optional<DiscoveredHash> refused;
    for (const std::string& list : CandidateLists(Utf8Path(folder), name, files)) {
        ListedHash listed = HashFromList(list, file, keys, policy, files);
        if (listed.unreadable) {
            unreadable.emplace_back(list, listed.problem);
            continue;
        }
        const SignatureOutcome outcome = listed.signature.outcome;
        DiscoveredHash found;
        found.list = list;
        found.signature = std::move(listed.signature);
        if (listed.refused && outcome != SignatureOutcome::Bad &&
            outcome != SignatureOutcome::OtherKey && outcome != SignatureOutcome::Unreadable) {
            // Unsigned or unchecked where a good signature is demanded: the
            // list is named when it is this file's, and gives nothing.
            if (!fallback && NamesFile(list, file, files)) {
                found.kind = DiscoveredHash::Kind::NotSigned;
                fallback = std::move(found);
            }
            continue;
        }
        switch (outcome) {
        case SignatureOutcome::Bad:
        case SignatureOutcome::OtherKey:
        case SignatureOutcome::Unreadable:
            // Whether it names the file is read from its unsigned text: the
            // user is told of a refused list only when it is this file's.
            if (!NamesFile(list, file, files))
                continue;
            found.kind = DiscoveredHash::Kind::BadSignature;
            if (outcome == SignatureOutcome::Bad)
                return found;
            if (!refused)
                refused = std::move(found);
            continue;
        default:
            break;
        }
        if (listed.line.kind == PastedHash::Kind::OtherAlgorithm &&
            outcome == SignatureOutcome::Good)
            unreadable.emplace_back(list, "is not used: " + listed.line.message);
        if (listed.line.kind != PastedHash::Kind::Hash)
            continue;
        found.hash = listed.line.hash;
        found.algorithm = *AlgorithmForHexLength(found.hash.size());
        found.kind = DiscoveredHash::Kind::Found;
        if (outcome == SignatureOutcome::Good)
            return found;
        if (!fallback)
            fallback = std::move(found);
    }
    if (refused && (keysRequired || !fallback))
        return *refused;
    if (fallback && keysRequired) {
        fallback->kind = DiscoveredHash::Kind::NotSigned;
        fallback->hash.clear();
    }
    // A list that names the file but whose signature was refused is said,
    // though another list gave the hash.
    if (refused && fallback)
        unreadable.emplace_back(refused->list,
                                "is not used: " + DescribeSignature(refused->signature));
    if (fallback)
        return *fallback;
    return {};
}

} // namespace

DiscoveredHash DecideDownload(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                              const std::optional<std::string>& ownSignature,
                              DigestProgress& progress, std::stop_token stop, FileSystem& files) {
    DiscoveredHash found;
    if (!ownSignature) {
        found = DiscoverHash(file, keys, policy, files);
        if (found.kind != DiscoveredHash::Kind::NoList)
            return found;
    }
    std::optional<std::string> signature =
        ownSignature ? ownSignature : SignatureOfFile(file, files);
    // GitHub's attestations are named by the file's digest: it is taken
    // only when one lies beside it.
    std::optional<std::string> sha256;
    if (!signature && AttestationsBeside(file, files)) {
        std::string hex;
        if (HashFile(Algorithm::SHA256, file, hex, progress, stop, files) == DigestStatus::Ok) {
            signature = AttestationsOfFile(file, hex, files);
            sha256 = std::move(hex);
        }
    }
    if (!signature)
        return found;
    const SignedFile checked =
        CheckSignedFile(file, *signature, keys, policy, progress, stop, files, sha256);
    const bool good = checked.signature.outcome == SignatureOutcome::Good;
    found.kind = good ? DiscoveredHash::Kind::Found : DiscoveredHash::Kind::BadSignature;
    found.list = *signature;
    found.signature = checked.signature;
    found.signedItself = true;
    found.fileUnreadable = checked.fileUnreadable;
    found.computed = checked.digest;
    found.algorithm = checked.algorithm;
    found.hash = good ? checked.digest : std::string();
    return found;
}

} // namespace tamsel
