// Hash text as publishers print it: a bare hash, a line of a checksum list in
// the GNU form ("<hash>  name", "<hash> *name", a leading backslash when the
// name is escaped) or the BSD tagged form ("SHA256 (name) = <hash>", and
// OpenSSL's "SHA2-256(name)= <hash>"), and a "sha256:<hash>" prefix. Plain
// functions on plain data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashing/HashText.h"

namespace tamsel {

enum class ChecksumProblem {
    None,
    Malformed,     // not a checksum line at all
    KindDisagrees, // the stated algorithm and the hash's length differ
};

struct ChecksumLine {
    std::string hash; // the hexadecimal digits as written
    Algorithm kind = Algorithm::SHA256;
    bool statedKind = false;             // a tag or prefix named the algorithm
    std::optional<std::string> fileName; // unescaped; none for a bare or prefixed hash
    bool binary = false;                 // the GNU "*" marker
    ChecksumProblem problem = ChecksumProblem::None;
    std::string statedName; // KindDisagrees: the algorithm the text named

    bool Valid() const { return problem == ChecksumProblem::None; }
};

// "The text says SHA256, but its hash has 32 digits".
std::string DisagreementMessage(const ChecksumLine& line);

// Reads the lines of a checksum list as "sha256sum -c" does: leading blanks
// and tabs are skipped, the file name is every byte to the end of the line,
// a hash and its name separated by a single blank (the reversed BSD form) are
// taken only while no line of the list has used the GNU marker, and the other
// way round. Lines carry no line break.
// Whether a list's name says that its 128-digit lines without an algorithm's
// name are BLAKE2b-512, as b2sum writes them (b2sums.txt, B2SUMS, *.b2),
// and not SHA-512.
bool ListNameSaysBlake2b(std::string_view listPath);
// Whether it says they are SHA-512 (SHA512SUMS, *.sha512). A list whose name
// says neither has them tried as both.
bool ListNameSaysSha512(std::string_view listPath);

// What the hash of a line that names no algorithm is taken for, by its
// length: the table's first algorithm of that length (SHA-512, SHA-256, MD5,
// XXH64), unless the list's name says which tool wrote it.
struct UntaggedKinds {
    Algorithm of128 = Algorithm::SHA512;
    Algorithm of64 = Algorithm::SHA256;
    Algorithm of32 = Algorithm::MD5;
    Algorithm of16 = Algorithm::XXHASH64;

    // The lines a list of algorithm's lines holds.
    static UntaggedKinds Of(Algorithm algorithm);
    // The kind of an untagged hash whose length the table gives byLength.
    Algorithm For(Algorithm byLength) const;
};

// What a list's name says of its untagged lines: 128 digits are BLAKE2b-512
// in b2sum's lists (ListNameSaysBlake2b), 64 BLAKE3 in b3sum's (b3sums.txt,
// B3SUMS, *.b3, *.blake3), 32 XXH128 and 16 XXH3 in lists named for them
// (*.xxh128, XXH128SUMS, *.xxh3).
UntaggedKinds UntaggedKindsForList(std::string_view listPath);

// Whether a list is a simple file verification list (*.sfv): "name CRC32"
// lines, ';' comments, as cksfv and the SFV tools write them.
bool ListNameSaysSfv(std::string_view listPath);

class ChecksumListReader {
public:
    explicit ChecksumListReader(UntaggedKinds untagged = {}, bool sfv = false)
        : m_untagged(untagged), m_sfv(sfv) {}
    // The reader for the list at listPath, by its name.
    static ChecksumListReader ForList(std::string_view listPath);

    // Nothing for a line that is skipped: empty, or a '#' comment (';' in an
    // SFV list). An SFV list's lines are "name HEX", its name everything up
    // to the blanks before the last word; tagged lines are read there too.
    std::optional<ChecksumLine> Read(std::string_view line);

private:
    std::optional<ChecksumLine> ReadLine(std::string_view line);
    std::optional<ChecksumLine> ReadSfv(std::string_view line) const;

    enum class Separator { Unknown, Marker, SingleBlank } m_separator = Separator::Unknown;
    UntaggedKinds m_untagged;
    bool m_sfv = false;
};

// A text the user pasted, dropped or typed: Unicode blanks (no-break and
// zero-width spaces, the byte order mark) around it are ignored, and a bare
// hash or a "sha256:" prefix is taken as well as a named line.
ChecksumLine ParsePastedLine(std::string_view text, UntaggedKinds untagged = {});

// Splits a text into lines at LF, each without its CR.
std::vector<std::string_view> SplitLines(std::string_view text);

// Removes ASCII white space and the Unicode blanks of pasted text from both
// ends.
std::string_view TrimUnicodeBlanks(std::string_view text);

// What becomes of a text put into the hash box.
struct PastedHash {
    enum class Kind {
        Unchanged,      // not a checksum line: pasted as it is
        Hash,           // the box takes hash
        NoMatchingLine, // several lines, none naming the file in the path box
        Ambiguous,      // several lines fit the file equally well, with other hashes
        OtherFile,      // one line, plainly for another file (fileName)
        Disagrees,      // the text states an algorithm its hash does not have
        OtherAlgorithm, // its lines are of an algorithm the dialog does not verify
    } kind = Kind::Unchanged;
    std::string hash;
    std::string fileName; // Hash: the name of the line taken, if it had one
    std::string message;  // Disagrees, OtherAlgorithm: what is wrong
};

// A bare hash stays as it is. A single checksum line gives its hash, unless
// path (the file in the path box; empty when it names none) has another
// name. Of several lines, the one that names path by the most of its
// trailing folders ("arm64/image.img" before "amd64/image.img" for
// ".../arm64/image.img"); when listFolder is given (the folder of a dropped
// list, which its lines are relative to), first the line naming path
// exactly. Only the kinds the dialog verifies are taken; lines of others
// are said to be so. listName (the dropped list's path) says what its
// 128-digit lines are (see ListNameSaysBlake2b).
PastedHash HashFromPastedText(std::string_view text, std::string_view path,
                              std::string_view listFolder = {}, std::string_view listName = {});

} // namespace tamsel
