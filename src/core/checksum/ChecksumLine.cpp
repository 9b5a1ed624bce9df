#include "core/checksum/ChecksumLine.h"

#include "core/io/NativePath.h"

#include <algorithm>
#include <array>

namespace tamsel {
namespace {

// A name under which lines state an algorithm (a tag of the table).
struct AlgorithmName {
    std::string_view name;
    Algorithm kind;
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The longest algorithm name that text starts with.
std::optional<AlgorithmName> AlgorithmNameAt(std::string_view text) {
    std::optional<AlgorithmName> found;
    for (const AlgorithmInfo& info : Algorithms()) {
        for (std::string_view tag : info.tags) {
            if (!tag.empty() && StartsWithIgnoringCase(text, tag) &&
                (!found || tag.size() > found->name.size()))
                found = AlgorithmName{tag, info.algorithm};
        }
    }
    return found;
}

// GNU escapes: "\\" for a backslash, "\n" for a line feed, "\r" for a
// carriage return; anything else after a backslash spoils the name.
std::optional<std::string> Unescape(std::string_view name) {
    std::string plain;
    plain.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

ChecksumLine Malformed() {
    ChecksumLine line;
    line.problem = ChecksumProblem::Malformed;
    return line;
}

// The hash of a line whose algorithm was stated: it must be hexadecimal, and
// of the stated algorithm's length.
ChecksumLine StatedHash(std::string_view hex, const AlgorithmName& stated) {
    if (hex.empty() || !std::all_of(hex.begin(), hex.end(), IsHexDigit))
        return Malformed();
    ChecksumLine line;
    line.hash = std::string(hex);
    line.kind = stated.kind;
    line.statedKind = true;
    if (hex.size() != InfoFor(stated.kind).hexLength) {
        line.problem = AlgorithmForHexLength(hex.size()) ? ChecksumProblem::KindDisagrees
                                                         : ChecksumProblem::Malformed;
        line.statedName = std::string(stated.name);
    }
    return line;
}

// "TAG (name) = hash", after the tag: the name runs to the last ')'.
ChecksumLine ParseTagged(std::string_view rest, const AlgorithmName& stated, bool escaped) {
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '(')
        return Malformed();
    rest.remove_prefix(1);
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return Malformed();
    std::optional<std::string> name = std::string(rest.substr(0, close));
    if (escaped)
        name = Unescape(*name);
    if (!name || name->empty())
        return Malformed();
    rest.remove_prefix(close + 1);
    while (!rest.empty() && IsBlankOrTab(rest.front()))
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '=')
        return Malformed();
    rest.remove_prefix(1);
    while (!rest.empty() && IsBlankOrTab(rest.front()))
        rest.remove_prefix(1);
    ChecksumLine line = StatedHash(rest, stated);
    if (line.problem != ChecksumProblem::Malformed)
        line.fileName = std::move(name);
    return line;
}

// The Unicode blanks that web pages put around text, in UTF-8.
constexpr std::array<std::string_view, 17> kUnicodeBlanks{{
    "\xC2\xA0",     // no-break space
    "\xE2\x80\x80", // en quad to hair space
    "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\x8B", // zero-width space
    "\xE2\x80\xAF", // narrow no-break space
    "\xE2\x81\xA0", // word joiner
    "\xE3\x80\x80", // ideographic space
    "\xEF\xBB\xBF", // byte order mark, zero-width no-break space
}};

std::size_t BlankAtFront(std::string_view text) {
    if (!text.empty() && IsWhiteSpace(text.front()))
        return 1;
    for (std::string_view blank : kUnicodeBlanks) {
        if (text.starts_with(blank))
            return blank.size();
    }
    return 0;
}

std::size_t BlankAtBack(std::string_view text) {
    if (!text.empty() && IsWhiteSpace(text.back()))
        return 1;
    for (std::string_view blank : kUnicodeBlanks) {
        if (text.ends_with(blank))
            return blank.size();
    }
    return 0;
}

// The last part of a file name as a list gives it; lists written on Windows
// separate folders with backslashes.
// Lines of an algorithm that the window does not verify: said so, and
// nothing taken (the right tool is named).
PastedHash OtherAlgorithm(Algorithm kind) {
    PastedHash result;
    result.kind = PastedHash::Kind::OtherAlgorithm;
    result.message = std::string(InfoFor(kind).name) +
                     " lines are checked by tamsel --check; this window verifies ";
    std::vector<std::string_view> verified;
    for (const AlgorithmInfo& info : Algorithms()) {
        if (info.inDialog)
            verified.push_back(info.name);
    }
    for (std::size_t i = 0; i < verified.size(); ++i) {
        if (i > 0)
            result.message += i + 1 == verified.size() ? " and " : ", ";
        result.message += verified[i];
    }
    return result;
}

} // namespace

std::string DisagreementMessage(const ChecksumLine& line) {
    std::string message = "The text says ";
    message += line.statedName;
    message += ", but its hash has ";
    message += std::to_string(line.hash.size());
    message += " digits (";
    message += InfoFor(*AlgorithmForHexLength(line.hash.size())).name;
    message += ")";
    return message;
}

ChecksumListReader ChecksumListReader::ForList(std::string_view listPath) {
    return ChecksumListReader(UntaggedKindsForList(listPath), ListNameSaysSfv(listPath));
}

std::optional<ChecksumLine> ChecksumListReader::ReadSfv(std::string_view text) const {
    const bool escaped = text.starts_with('\\');
    const std::string_view tag = escaped ? text.substr(1) : text;
    if (const auto stated = AlgorithmNameAt(tag)) {
        ChecksumLine tagged = ParseTagged(tag.substr(stated->name.size()), *stated, escaped);
        if (tagged.problem != ChecksumProblem::Malformed)
            return tagged;
    }
    while (!text.empty() && (IsBlankOrTab(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    std::size_t start = text.size();
    while (start > 0 && !IsBlankOrTab(text[start - 1]))
        --start;
    const std::string_view hex = text.substr(start);
    std::size_t end = start;
    while (end > 0 && IsBlankOrTab(text[end - 1]))
        --end;
    if (end == 0 || end == start || hex.size() != InfoFor(Algorithm::CRC32).hexLength ||
        !std::all_of(hex.begin(), hex.end(), IsHexDigit))
        return Malformed();
    ChecksumLine line;
    line.hash = std::string(hex);
    line.kind = Algorithm::CRC32;
    line.fileName = std::string(text.substr(0, end));
    return line;
}

std::optional<ChecksumLine> ChecksumListReader::Read(std::string_view text) {
    std::optional<ChecksumLine> line = ReadLine(text);
    // An SFV name with a NUL byte in it names no file, as the SFV tools read
    // it (what a system call would take is the part before the NUL). GNU
    // lines keep sha256sum's reading, which checks that part.
    if (m_sfv && line && line->fileName && line->fileName->find('\0') != std::string::npos)
        return Malformed();
    return line;
}

std::optional<ChecksumLine> ChecksumListReader::ReadLine(std::string_view text) {
    if (m_sfv) {
        // The SFV tools of Windows start their lists with a byte-order mark.
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        if (TrimUnicodeBlanks(text).empty() || text.front() == ';')
            return std::nullopt;
        return ReadSfv(text);
    }
    if (text.empty() || text.front() == '#')
        return std::nullopt;
    std::size_t i = 0;
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    const bool escaped = i < text.size() && text[i] == '\\';
    if (escaped)
        ++i;
    text.remove_prefix(i);

    if (const auto stated = AlgorithmNameAt(text))
        return ParseTagged(text.substr(stated->name.size()), *stated, escaped);

    std::size_t digits = 0;
    while (digits < text.size() && IsHexDigit(text[digits]))
        ++digits;
    const auto kind = AlgorithmForHexLength(digits);
    if (!kind || digits == text.size() || !IsBlankOrTab(text[digits]))
        return Malformed();
    ChecksumLine line;
    line.hash = std::string(text.substr(0, digits));
    line.kind = m_untagged.For(*kind);
    std::string_view name = text.substr(digits + 1);
    if (name.size() == 1 || (!name.starts_with(' ') && !name.starts_with('*'))) {
        // One blank between hash and name: taken only in a list that has not
        // used the marker, so that a name cannot gain a leading blank or star
        // by the way it is read.
        if (m_separator == Separator::Marker)
            return Malformed();
        m_separator = Separator::SingleBlank;
    } else if (m_separator != Separator::SingleBlank) {
        m_separator = Separator::Marker;
        line.binary = name.front() == '*';
        name.remove_prefix(1);
    }
    if (name.empty())
        return Malformed();
    line.fileName = escaped ? Unescape(name) : std::string(name);
    if (!line.fileName)
        return Malformed();
    return line;
}

std::string_view TrimUnicodeBlanks(std::string_view text) {
    while (const std::size_t size = BlankAtBack(text))
        text.remove_suffix(size);
    while (const std::size_t size = BlankAtFront(text))
        text.remove_prefix(size);
    return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

namespace {

std::string LowerFileName(std::string_view listPath) {
    const std::size_t slash = listPath.find_last_of(kFolderEnds);
    std::string name(slash == std::string_view::npos ? listPath : listPath.substr(slash + 1));
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

} // namespace

bool ListNameSaysBlake2b(std::string_view listPath) {
    const std::string name = LowerFileName(listPath);
    return name.find("b2sum") != std::string::npos || name.find("blake2") != std::string::npos ||
           name.ends_with(".b2");
}

bool ListNameSaysSfv(std::string_view listPath) {
    return LowerFileName(listPath).ends_with(".sfv");
}

bool ListNameSaysSha512(std::string_view listPath) {
    return LowerFileName(listPath).find("sha512") != std::string::npos;
}

UntaggedKinds UntaggedKinds::Of(Algorithm algorithm) {
    UntaggedKinds kinds;
    switch (InfoFor(algorithm).hexLength) {
    case 128:
        kinds.of128 = algorithm;
        break;
    case 64:
        kinds.of64 = algorithm;
        break;
    case 32:
        kinds.of32 = algorithm;
        break;
    case 16:
        kinds.of16 = algorithm;
        break;
    default:
        break;
    }
    return kinds;
}

Algorithm UntaggedKinds::For(Algorithm byLength) const {
    switch (byLength) {
    case Algorithm::SHA512:
        return of128;
    case Algorithm::SHA256:
        return of64;
    case Algorithm::MD5:
        return of32;
    case Algorithm::XXHASH64:
        return of16;
    default:
        return byLength;
    }
}

UntaggedKinds UntaggedKindsForList(std::string_view listPath) {
    const std::string name = LowerFileName(listPath);
    UntaggedKinds kinds;
    if (ListNameSaysBlake2b(listPath) && !ListNameSaysSha512(listPath))
        kinds.of128 = Algorithm::BLAKE2b512;
    // A name that says SHA or MD5 (blake3-1.5.0.SHA256SUMS) is of those.
    if (name.find("sha") != std::string::npos || name.find("md5") != std::string::npos)
        return kinds;
    if (name.find("b3sum") != std::string::npos || name.find("blake3") != std::string::npos ||
        name.ends_with(".b3"))
        kinds.of64 = Algorithm::BLAKE3;
    if (name.find("xxh128") != std::string::npos)
        kinds.of32 = Algorithm::XXHASH128;
    else if (name.find("xxh3") != std::string::npos)
        kinds.of16 = Algorithm::XXHASH3;
    return kinds;
}

ChecksumLine ParsePastedLine(std::string_view text, UntaggedKinds untagged) {
    // A page's no-break spaces stand for blanks, between hash and name too.
    const std::string_view trimmed = TrimUnicodeBlanks(text);
    std::string line;
    line.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed.substr(i).starts_with("\xC2\xA0")) {
            line += ' ';
            ++i;
        } else {
            line += trimmed[i];
        }
    }
    const std::string_view view = line;
    if (view.empty())
        return Malformed();

    // "sha256:<hash>", as registries and package managers write it.
    if (const auto stated = AlgorithmNameAt(view)) {
        std::string_view rest = view.substr(stated->name.size());
        if (rest.starts_with(':')) {
            rest.remove_prefix(1);
            return StatedHash(TrimUnicodeBlanks(rest), *stated);
        }
    }
    if (std::all_of(view.begin(), view.end(), IsHexDigit)) {
        // A bare text of hexadecimal digits is a published digest: never
        // taken for a checksum such as XXH64 that shares its length with
        // nothing the dialog verifies (a commit's short id has 7 digits or
        // 12). Eight digits are CRC-32, as an SFV tool shows it.
        const auto kind = AlgorithmForHexLength(view.size());
        if (!kind || (InfoFor(*kind).engine == DigestEngine::BuiltIn && !InfoFor(*kind).inDialog))
            return Malformed();
        ChecksumLine bare;
        bare.hash = std::string(view);
        bare.kind = *kind;
        return bare;
    }
    ChecksumListReader reader(untagged);
    std::optional<ChecksumLine> parsed = reader.Read(view);
    return parsed ? std::move(*parsed) : Malformed();
}

namespace {

// The parts of a path between its separators, last first; "." and empty
// parts left out.
std::vector<std::string_view> PartsFromTheEnd(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find_last_of("/\\");
        const std::string_view part =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }
    return parts;
}

// How many trailing parts name and path share: 0 when their file names
// differ.
std::size_t SharedTrailingParts(std::string_view name, std::string_view path) {
    const auto nameParts = PartsFromTheEnd(name);
    const auto pathParts = PartsFromTheEnd(path);
    std::size_t shared = 0;
    while (shared < nameParts.size() && shared < pathParts.size() &&
           nameParts[shared] == pathParts[shared])
        ++shared;
    return shared;
}

// The path a list line names, relative to the list's folder unless it is
// absolute, with "." and ".." resolved as text.
std::string ResolvedPath(std::string_view folder, std::string_view name) {
    std::vector<std::string_view> parts;
    const std::string joined =
        name.starts_with('/') ? std::string(name) : std::string(folder) + "/" + std::string(name);
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string path;
    for (std::string_view part : parts)
        (path += '/') += part;
    return path;
}

// Whether a line of a list that lies in listFolder names another file than
// path. A name with folders in it is read as --check reads it, from the
// list's folder, when the list lies beside the file or the name climbs out
// of its folder ("../b/x.bin" is never a line for a/x.bin); only a list
// carried away from its files is matched by the names' trailing parts.
bool NamesAnotherPlace(std::string_view listFolder, std::string_view name, std::string_view path) {
    if (listFolder.empty() || !path.starts_with('/'))
        return false;
    const auto parts = PartsFromTheEnd(name);
    if (!name.starts_with('/') && parts.size() < 2)
        return false;
    const std::string target = ResolvedPath("", path);
    if (ResolvedPath(listFolder, name) == target)
        return false;
    const bool beside = target.substr(0, target.rfind('/')) == ResolvedPath("", listFolder);
    return beside || std::find(parts.begin(), parts.end(), "..") != parts.end();
}

} // namespace

PastedHash HashFromPastedText(std::string_view text, std::string_view path,
                              std::string_view listFolder, std::string_view listName) {
    const UntaggedKinds untagged = UntaggedKindsForList(listName);
    // An SFV list's lines are read as its reader reads them: their names
    // come first.
    const bool sfv = ListNameSaysSfv(listName);
    auto parse = [&](std::string_view line) {
        if (!sfv)
            return ParsePastedLine(line, untagged);
        std::optional<ChecksumLine> read =
            ChecksumListReader({}, true).Read(TrimUnicodeBlanks(line));
        return read ? std::move(*read) : Malformed();
    };
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitLines(text)) {
        const std::string_view trimmed = TrimUnicodeBlanks(line);
        if (!trimmed.empty() && !trimmed.starts_with('#') && !(sfv && trimmed.starts_with(';')))
            lines.push_back(line);
    }
    PastedHash result;
    if (lines.empty())
        return result;

    if (lines.size() == 1) {
        const ChecksumLine line = parse(lines.front());
        if (line.problem == ChecksumProblem::KindDisagrees) {
            result.kind = PastedHash::Kind::Disagrees;
            result.message = DisagreementMessage(line);
            return result;
        }
        // A bare hash with nothing but ordinary blanks around it is pasted as
        // it always was; the box and its hint deal with it.
        const bool bare = !line.fileName && !line.statedKind &&
                          TrimWhiteSpace(text) == std::string_view(line.hash);
        if (!line.Valid() || bare)
            return result;
        if (!InfoFor(line.kind).inDialog)
            return OtherAlgorithm(line.kind);
        result.fileName = line.fileName.value_or(std::string());
        // A line for debian-12.iso is no hash for ubuntu.iso.
        if (line.fileName && !path.empty() &&
            (SharedTrailingParts(*line.fileName, path) == 0 ||
             NamesAnotherPlace(listFolder, *line.fileName, path))) {
            result.kind = PastedHash::Kind::OtherFile;
            return result;
        }
        result.kind = PastedHash::Kind::Hash;
        result.hash = line.hash;
        return result;
    }

    std::vector<ChecksumLine> named;
    std::optional<Algorithm> other;
    for (std::string_view candidate : lines) {
        ChecksumLine line = parse(candidate);
        if (line.Valid() && line.fileName && InfoFor(line.kind).inDialog)
            named.push_back(std::move(line));
        else if (line.Valid() && line.fileName)
            other = line.kind;
    }
    if (named.empty())
        return other ? OtherAlgorithm(*other) : result;
    auto take = [&result](const ChecksumLine& line) {
        result.kind = PastedHash::Kind::Hash;
        result.hash = line.hash;
        result.fileName = *line.fileName;
        return result;
    };
    if (!listFolder.empty() && path.starts_with('/')) {
        const std::string target = ResolvedPath("", path);
        for (const ChecksumLine& line : named) {
            if (ResolvedPath(listFolder, *line.fileName) == target)
                return take(line);
        }
    }
    // Otherwise the lines that share the most trailing parts with the path;
    // all of them must agree.
    const ChecksumLine* best = nullptr;
    std::size_t bestShared = 0;
    bool tie = false;
    for (const ChecksumLine& line : named) {
        const std::size_t shared = path.empty() ? 0 : SharedTrailingParts(*line.fileName, path);
        if (shared == 0 || shared < bestShared ||
            NamesAnotherPlace(listFolder, *line.fileName, path))
            continue;
        if (shared == bestShared && best != nullptr) {
            tie = tie || !EqualIgnoringAsciiCase(best->hash, line.hash);
            continue;
        }
        best = &line;
        bestShared = shared;
        tie = false;
    }
    if (best == nullptr) {
        result.kind = PastedHash::Kind::NoMatchingLine;
        return result;
    }
    if (tie) {
        result.kind = PastedHash::Kind::Ambiguous;
        return result;
    }
    return take(*best);
}

} // namespace tamsel
