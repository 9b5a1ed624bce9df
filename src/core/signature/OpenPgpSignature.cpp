#include "core/signature/OpenPgpSignature.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"
#include "core/io/ScratchFolder.h"
#include "core/process/Process.h"
#include "core/signature/Ed25519Signature.h"

namespace tamsel {
namespace {

// The blank at the end belongs to the prefix: once it is removed, the line starts with its
// keyword.
constexpr std::string_view kStatusPrefix = "[GNUPG:] ";
constexpr std::string_view kClearsignedBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureEnd = "-----END PGP SIGNATURE-----";

// The words of one status line after its keyword, split at blanks; the last
// is kept whole when whole says so (a user id holds blanks).
std::vector<std::string_view> Words(std::string_view rest, std::size_t whole) {
    std::vector<std::string_view> words;
    while (!rest.empty()) {
        if (words.size() + 1 == whole) {
            words.push_back(rest);
            break;
        }
        const std::size_t blank = rest.find(' ');
        words.push_back(rest.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        rest.remove_prefix(blank + 1);
    }
    return words;
}

// 0 stands for "not known" with the callers, so an empty, overflowing or partly numeric text gives
// 0 as well: "20240101T120000" stops at the T and is not taken for a count of seconds.
std::int64_t Number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// -1 for anything that is no hexadecimal digit; Unescaped tests for it before it joins two digits
// into a byte.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// gpgv writes a user id with "%0A" for bytes that would break the line;
// gpg's key listing quotes it as a C string ("\n", "\x3a"). Both are undone:
// the text is shown as what it is, made visible where it is shown.
std::string Unescaped(std::string_view text, std::string_view escape) {
    static constexpr std::string_view kLetters = "abtnvfr"; // 7 to 13, as C writes them
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The position of the first digit, just past the escape: for "\x3a" at 0 it is 2, the
        // digits give 3 * 16 + 10 = 58, a colon, and the loop goes on after position 3.
        const std::size_t hex = i + escape.size();
        if (text.substr(i, escape.size()) == escape && hex + 1 < text.size() &&
            HexValue(text[hex]) >= 0 && HexValue(text[hex + 1]) >= 0) {
            plain += static_cast<char>(HexValue(text[hex]) * 16 + HexValue(text[hex + 1]));
            i = hex + 1;
        } else if (escape == "\\x" && text[i] == '\\' && i + 1 < text.size() &&
                   (text[i + 1] == '\\' || kLetters.find(text[i + 1]) != std::string_view::npos)) {
            const char letter = text[++i];
            // The position in kLetters is the distance from 7: "n" stands at 3, so "\n" becomes
            // byte 10. The letter is consumed together with its backslash, so an escaped backslash
            // cannot start another escape.
            plain += letter == '\\' ? '\\' : static_cast<char>(7 + kLetters.find(letter));
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// What gpgv said of one signature, gathered line by line.
struct SignatureLines {
    std::string keyword; // GOODSIG, EXPSIG, EXPKEYSIG, REVKEYSIG, BADSIG or ERRSIG
    int errorCode = 0;   // ERRSIG's
    bool noKey = false;
    bool revoked = false;
    std::vector<std::string> considered; // the primary keys gpgv looked at for it
    OpenPgpSignatureStatus status;
};

OpenPgpSignatureStatus Decided(SignatureLines lines, std::int64_t now) {
    using Verdict = OpenPgpSignatureStatus::Verdict;
    OpenPgpSignatureStatus status = std::move(lines.status);
    // BADSIG names the key by its id alone: the one key gpgv looked at for
    // it gives the full fingerprint, which is what the user compares.
    if (status.fingerprint.size() <= 16 && lines.considered.size() == 1)
        status.fingerprint = lines.considered.front();
    const std::string& word = lines.keyword;
    if (word == "BADSIG") {
        status.verdict = Verdict::Bad;
    } else if (word == "REVKEYSIG" || (lines.revoked && word != "ERRSIG")) {
        status.verdict = Verdict::Bad;
        status.note = "its key has been revoked";
    } else if (word == "EXPSIG") {
        // The signer said how long it would stand for the file: no longer.
        status.verdict = Verdict::Bad;
        status.note = status.expires != 0
                          ? "the signature expired on " + UtcTime(status.expires, false)
                          : "the signature has expired";
    } else if ((word == "GOODSIG" || word == "EXPKEYSIG") &&
               status.made > now + kClockSkewSeconds) {
        // gpgv takes a date ahead of the clock as it is; a signature cannot
        // have been made then, and its key's lifetime cannot be judged by it.
        status.verdict = Verdict::Bad;
        status.note = "it is dated " + UtcTime(status.made) + ", in the future";
    } else if (word == "GOODSIG") {
        // The signing key is valid now; an expiry gpgv reports is another
        // (sub)key's that it looked at, such as one rotated out.
        status.verdict = Verdict::Good;
    } else if (word == "EXPKEYSIG") {
        status.verdict = Verdict::Good;
        // gpgv tells that the key has expired by now, not whether it had
        // when the signature was made: that is decided here.
        if (status.keyExpired != 0 && status.made != 0 && status.made < status.keyExpired) {
            status.note = "made before its key expired on " + UtcTime(status.keyExpired, false);
        } else if (status.keyExpired != 0) {
            status.verdict = Verdict::Bad;
            status.note = "made after its key expired on " + UtcTime(status.keyExpired, false);
        } else {
            status.verdict = Verdict::Bad;
            status.note = "its key has expired";
        }
    } else if (lines.noKey || (word == "ERRSIG" && lines.errorCode == 9)) {
        status.verdict = Verdict::NoKey;
    } else {
        status.verdict = Verdict::Unreadable;
        status.note = "gpgv cannot check it";
    }
    return status;
}

// An input of its own for gpgv for each keyring held in memory; the path of
// each one on disk.
void AddKeyrings(const std::vector<OpenPgpKeyring>& keyrings, ProgramFiles& files,
                 std::vector<std::string>& arguments) {
    // An empty keyring of its own first: gpgv then never falls back on a
    // keyring of its home when the caller gives none.
    static constexpr std::string_view kNoKeys;
    arguments.push_back("--keyring");
    // The number is the position the next push_back fills, so the name comes first. With a
    // detached signature, inputs 0 and 1 are taken, this empty keyring is 2 and the first keyring
    // in memory is 3.
    arguments.push_back(InputName(files.inputs.size()));
    files.inputs.push_back(kNoKeys);
    for (const OpenPgpKeyring& keyring : keyrings) {
        arguments.push_back("--keyring");
        // The path wins when a keyring has both; such a keyring uses up no input number.
        if (keyring.path.empty()) {
            arguments.push_back(InputName(files.inputs.size()));
            files.inputs.push_back(keyring.bytes);
        } else {
            arguments.push_back(keyring.path);
        }
    }
}

// Whether a clearsigned text holds more than one signed part: which of its
// lines were signed could then not be told from what gpgv writes out.
bool SeveralSignedParts(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(kClearsignedBegin); at != std::string_view::npos;
         at = text.find(kClearsignedBegin, at + 1)) {
        // Only a marker at the start of a line counts. Clearsigning puts "- " before signed lines
        // that start with a dash, so a marker quoted inside the signed text is not taken for a
        // second part.
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    }
    return count > 1;
}

// The checksum OpenPGP armor carries after its base64. It finds damage in copying and proves
// nothing about who made the data. No bytes at all give the starting value.
std::uint32_t Crc24(std::string_view bytes) {
    std::uint32_t crc = 0xB704CE;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            // Bit 24 is the one just shifted out of the 24-bit register. The constant has that bit
            // set as well, so the XOR clears it and the register stays within 24 bits for the next
            // round.
            if ((crc & 0x1000000) != 0)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

// A folder of its own for gpg.
class ScratchHome : public ScratchFolder {
public:
    ScratchHome() : ScratchFolder("gpg-") {}
};

// The records of gpg's --with-colons listing, each split at its colons
// (never empty: a record has at least its type).
std::vector<std::vector<std::string_view>> ColonRecords(std::string_view lines) {
    std::vector<std::vector<std::string_view>> records;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        std::vector<std::string_view>& fields = records.emplace_back();
        for (std::string_view rest = line;;) {
            const std::size_t colon = rest.find(':');
            fields.push_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    return records;
}

// The fixed options go before the caller's, so that they precede the command. They keep gpg from
// asking questions, reading a configuration file or looking for keys elsewhere, and bind it to
// home, whose path must not be empty.
ProgramRun Gpg(const ScratchHome& home, std::vector<std::string> arguments,
               const ProgramFiles& files = {}) {
    // No agent is started: reading public keys needs none.
    arguments.insert(arguments.begin(),
                     {"--batch", "--no-options", "--no-autostart", "--no-auto-key-locate",
                      "--no-auto-key-retrieve", "--homedir", home.Path()});
    return RunProgram("gpg", arguments, files);
}

} // namespace

std::vector<OpenPgpSignatureStatus> ReadGpgvStatus(std::string_view status, std::int64_t now) {
    std::vector<OpenPgpSignatureStatus> signatures;
    std::optional<SignatureLines> current;
    const auto finish = [&] {
        if (current && !current->keyword.empty())
            signatures.push_back(Decided(std::move(*current), now));
        current.reset();
    };
    while (!status.empty()) {
        const std::size_t end = status.find('\n');
        std::string_view line = status.substr(0, end);
        status.remove_prefix(end == std::string_view::npos ? status.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.starts_with(kStatusPrefix))
            continue;
        line.remove_prefix(kStatusPrefix.size());
        const std::size_t blank = line.find(' ');
        const std::string_view keyword = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (keyword == "NEWSIG") {
            finish();
            current.emplace();
            continue;
        }
        if (!current)
            current.emplace();
        SignatureLines& lines = *current;
        if (keyword == "GOODSIG" || keyword == "EXPSIG" || keyword == "EXPKEYSIG" ||
            keyword == "REVKEYSIG" || keyword == "BADSIG") {
            const auto words = Words(rest, 2);
            lines.keyword = keyword;
            if (!words.empty() && lines.status.fingerprint.empty())
                lines.status.fingerprint = words[0];
            if (words.size() > 1)
                lines.status.signer = Unescaped(words[1], "%");
        } else if (keyword == "ERRSIG") {
            const auto words = Words(rest, 0);
            lines.keyword = keyword;
            if (words.size() > 5) {
                lines.status.made = Number(words[4]);
                lines.errorCode = static_cast<int>(Number(words[5]));
            }
            const bool fullFingerprint = words.size() > 6 && words[6] != "-";
            if (!words.empty())
                lines.status.fingerprint = fullFingerprint ? words[6] : words[0];
        } else if (keyword == "VALIDSIG") {
            const auto words = Words(rest, 0);
            if (words.size() > 3) {
                lines.status.made = Number(words[2]);
                lines.status.expires = Number(words[3]);
            }
            // The primary key's fingerprint, which the publisher gives; the
            // signing subkey's where gpgv names no primary key.
            if (words.size() > 9)
                lines.status.fingerprint = words[9];
            else if (!words.empty())
                lines.status.fingerprint = words[0];
        } else if (keyword == "KEYEXPIRED") {
            const std::int64_t when = Number(Words(rest, 0).empty() ? "" : Words(rest, 0)[0]);
            if (when != 0 && (lines.status.keyExpired == 0 || when < lines.status.keyExpired))
                lines.status.keyExpired = when;
        } else if (keyword == "KEY_CONSIDERED") {
            const auto words = Words(rest, 0);
            if (!words.empty() && std::find(lines.considered.begin(), lines.considered.end(),
                                            words[0]) == lines.considered.end())
                lines.considered.emplace_back(words[0]);
        } else if (keyword == "KEYREVOKED") {
            lines.revoked = true;
        } else if (keyword == "NO_PUBKEY") {
            lines.noKey = true;
        }
    }
    finish();
    return signatures;
}

bool IsClearsigned(std::string_view text) {
    // At the start of any line: lines put before it are no reason to take
    // the list as unsigned, and so read them all.
    for (std::size_t at = text.find(kClearsignedBegin); at != std::string_view::npos;
         at = text.find(kClearsignedBegin, at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            return true;
    }
    return false;
}

bool IsOpenPgpPublicKey(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // Leaves for empty and all-blank text, so text[0] exists further down.
    if (start == std::string_view::npos)
        return false;
    if (text.substr(start).starts_with("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        return true;
    // A binary key file starts with its public key packet (tag 6), in the
    // old packet format or the new one.
    const auto first = static_cast<unsigned char>(text[0]);
    constexpr unsigned kPublicKeyTag = 6;
    // The new format keeps the tag in the low six bits: 0xC6 gives 6. The old one keeps it in bits
    // 2 to 5: 0x99 shifted right by 2 is 0x26, whose low four bits are 6. A secret key such as
    // 0x95 gives 5 and is refused.
    if ((first & 0xC0) == 0xC0)
        return (first & 0x3F) == kPublicKeyTag;
    return (first & 0xC0) == 0x80 && ((first >> 2) & 0x0F) == kPublicKeyTag;
}

// A quick look at the start only, which parses nothing: any text whose first byte is 0x80 or
// higher passes, so a yes means "worth handing to GnuPG" and no more.
bool LooksLikeOpenPgp(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    // Armored, or a binary packet (its first bit always set).
    return text.substr(start).starts_with("-----BEGIN PGP ") ||
           (static_cast<unsigned char>(text[0]) & 0x80) != 0;
}

std::optional<std::string> Dearmored(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Already binary: returned unchanged and unchecked, as no armor or checksum surrounds it.
    if ((static_cast<unsigned char>(text[0]) & 0x80) != 0)
        return std::string(text);
    const std::size_t begin = text.find("-----BEGIN PGP ");
    // Only blanks may stand before the header; any other text there makes the whole input no
    // armor.
    if (begin == std::string_view::npos ||
        text.substr(0, begin).find_first_not_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(begin);
    // The header line, then header fields up to a blank line, then base64
    // lines, an optional "=" checksum line, and the end line.
    std::string base64;
    std::optional<std::string> checksum;
    bool inBody = false;
    bool ended = false;
    bool first = true;
    while (!text.empty() && !ended) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (!line.ends_with("-----"))
                return std::nullopt;
            continue;
        }
        if (!inBody) {
            // The blank line is required: without it the first base64 line is read as a header
            // field, has no ": " and ends the reading with nothing.
            if (line.empty())
                inBody = true;
            else if (line.find(": ") == std::string_view::npos)
                return std::nullopt;
            continue;
        }
        if (line.starts_with("-----END PGP ")) {
            ended = true;
        } else if (line.starts_with("=")) {
            // Once the checksum has been seen, only the end line or another checksum line may
            // follow; a further body line gives nothing.
            checksum = std::string(line.substr(1));
        } else if (!checksum) {
            base64 += line;
        } else {
            return std::nullopt;
        }
    }
    // A file cut off before its end line is refused, even if the base64 so far would decode.
    if (!ended)
        return std::nullopt;
    std::optional<std::string> bytes = DecodeBase64(base64);
    if (!bytes || bytes->empty())
        return std::nullopt;
    if (checksum) {
        const std::optional<std::string> crc = DecodeBase64(*checksum);
        if (!crc || crc->size() != 3)
            return std::nullopt;
        // Highest byte first: the bytes B7, 04 and CE give 0xB704CE, the form in which Crc24
        // returns its result.
        const std::uint32_t expected = static_cast<std::uint32_t>(
            (static_cast<unsigned char>((*crc)[0]) << 16) |
            (static_cast<unsigned char>((*crc)[1]) << 8) | static_cast<unsigned char>((*crc)[2]));
        if (expected != Crc24(*bytes))
            return std::nullopt;
    }
    return bytes;
}

OpenPgpCheck VerifyOpenPgp(std::string_view message, std::optional<std::string_view> signature,
                           const std::vector<OpenPgpKeyring>& keyrings, std::int64_t now) {
    OpenPgpCheck check;
    if (!signature && SeveralSignedParts(message)) {
        check.available = true;
        check.problem = "holds more than one signed part, so its signed lines cannot be told "
                        "apart from the others";
        return check;
    }
    ProgramFiles files;
    std::vector<std::string> arguments{"--status-fd", "1"};
    if (signature) {
        arguments.push_back(InputName(0));
        arguments.push_back(InputName(1));
        files.inputs = {*signature, message};
    } else {
        arguments.push_back(InputName(0));
        files.inputs = {message};
    }
    std::vector<std::string> options;
    AddKeyrings(keyrings, files, options);
    if (!signature) {
        files.output = true;
        options.push_back("--output");
        options.push_back(OutputName(files));
    }
    arguments.insert(arguments.begin() + 2, options.begin(), options.end());
    std::string written;
    const ProgramRun run = RunProgram("gpgv", arguments, files, &written);
    if (!run.started)
        return check;
    check.available = true;
    check.signatures = ReadGpgvStatus(run.output, now);
    if (check.signatures.empty()) {
        check.problem = "is no OpenPGP signature";
        return check;
    }
    if (!signature) {
        check.signedText = std::move(written);
        // Lines before the signed message or after its signature are no part
        // of what was signed: said, and never read.
        const std::size_t begin = message.find(kClearsignedBegin);
        const std::size_t end = message.rfind(kSignatureEnd);
        const auto blank = [](std::string_view part) {
            return part.find_first_not_of(" \t\r\n") == std::string_view::npos;
        };
        check.textOutside =
            !blank(message.substr(0, begin)) ||
            (end != std::string_view::npos && !blank(message.substr(end + kSignatureEnd.size())));
    }
    return check;
}

OpenPgpCheck VerifyOpenPgpFile(const std::string& path, std::string_view signature,
                               const std::vector<OpenPgpKeyring>& keyrings, std::int64_t now) {
    OpenPgpCheck check;
    std::error_code error;
    // Named in full, so that no name is ever taken for an option.
    const std::string absolute = Utf8Path(std::filesystem::absolute(NativePath(path), error));
    if (error || absolute.empty() || absolute.front() == '-')
        return check;
    ProgramFiles files;
    files.inputs = {signature};
    std::vector<std::string> arguments{"--status-fd", "1"};
    AddKeyrings(keyrings, files, arguments);
    arguments.push_back(InputName(0));
    arguments.push_back(absolute);
    const ProgramRun run = RunProgram("gpgv", arguments, files, nullptr);
    if (!run.started)
        return check;
    check.available = true;
    check.signatures = ReadGpgvStatus(run.output, now);
    if (check.signatures.empty())
        check.problem = "is no OpenPGP signature";
    return check;
}

std::vector<OpenPgpKey> ReadOpenPgpKeys(std::string_view keyFile) {
    std::vector<OpenPgpKey> keys;
    const std::optional<std::string> packets = Dearmored(keyFile);
    if (!packets || !IsOpenPgpPublicKey(*packets))
        return keys;
    const ScratchHome home;
    if (home.Path().empty())
        return keys;
    ProgramFiles input;
    input.inputs = {*packets};
    if (const ProgramRun run =
            Gpg(home, {"--import-options", "import-minimal", "--import", InputName(0)}, input);
        !run.started)
        return keys;
    const ProgramRun listed = Gpg(home, {"--with-colons", "--fixed-list-mode", "--list-keys"});
    bool inPrimary = false;
    for (const std::vector<std::string_view>& fields : ColonRecords(listed.output)) {
        if (fields[0] == "pub") {
            keys.emplace_back();
            inPrimary = true;
            const std::string_view validity = fields.size() > 1 ? fields[1] : "";
            keys.back().revoked = validity == "r";
            keys.back().expired = validity == "e";
        } else if (fields[0] == "sub") {
            inPrimary = false;
        } else if (fields[0] == "fpr" && inPrimary && !keys.empty() && fields.size() > 9 &&
                   keys.back().fingerprint.empty()) {
            keys.back().fingerprint = fields[9];
        } else if (fields[0] == "uid" && !keys.empty() && fields.size() > 9) {
            keys.back().userIds.push_back(Unescaped(fields[9], "\\x"));
        }
    }
    std::erase_if(keys, [](const OpenPgpKey& key) { return key.fingerprint.empty(); });
    for (OpenPgpKey& key : keys)
        key.exported = Gpg(home, {"--export", key.fingerprint}).output;
    std::erase_if(keys, [](const OpenPgpKey& key) { return key.exported.empty(); });
    return keys;
}

std::optional<bool> HoldsOpenPgpSecretKey(std::string_view text) {
    if (text.find("-----BEGIN PGP PRIVATE KEY BLOCK-----") != std::string_view::npos)
        return true;
    const std::optional<std::string> packets = Dearmored(text);
    if (!packets)
        return false;
    const ScratchHome home;
    if (home.Path().empty())
        return std::nullopt;
    ProgramFiles input;
    input.inputs = {*packets};
    const ProgramRun listed = Gpg(home, {"--list-packets", InputName(0)}, input);
    if (!listed.started)
        return std::nullopt;
    for (std::string_view lines = listed.output; !lines.empty();) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (line.starts_with(":secret key packet:") || line.starts_with(":secret sub key packet:"))
            return true;
    }
    return false;
}

std::optional<std::string> MergedOpenPgpKey(const std::vector<OpenPgpKeyring>& keyrings,
                                            std::string_view fingerprint, bool* unavailable) {
    if (fingerprint.empty() ||
        fingerprint.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
        return std::nullopt;
    const ScratchHome home;
    if (home.Path().empty()) {
        if (unavailable != nullptr)
            *unavailable = true;
        return std::nullopt;
    }
    // Every copy of one key the keyrings hold, imported into the scratch
    // home: GnuPG merges them. A keyring on disk gives its copy of the one
    // key; one in memory (a key file, a key of Tamsel's store) is small,
    // and goes in whole.
    const auto importCopies = [&](const std::string& key) {
        for (const OpenPgpKeyring& keyring : keyrings) {
            std::string copy = keyring.bytes;
            if (!keyring.path.empty())
                copy = Gpg(home, {"--no-default-keyring", "--keyring", keyring.path, "--lock-never",
                                  "--export", key})
                           .output;
            if (copy.empty())
                continue;
            ProgramFiles input;
            input.inputs = {copy};
            if (!Gpg(home, {"--import-options", "import-minimal", "--import", InputName(0)}, input)
                     .started)
                return false;
        }
        return true;
    };
    const std::string wanted(fingerprint);
    if (!importCopies(wanted)) {
        if (unavailable != nullptr)
            *unavailable = true;
        return std::nullopt;
    }
    // A designated revoker's revocation counts only with the revoker's key
    // beside the key: the keys it names as revokers come along.
    std::vector<std::string> exported{"--export", wanted};
    const ProgramRun listed =
        Gpg(home, {"--with-colons", "--fixed-list-mode", "--list-keys", wanted});
    for (const std::vector<std::string_view>& fields : ColonRecords(listed.output)) {
        if (fields[0] != "rvk" || fields.size() < 10 || fields[9].size() < 40 ||
            fields[9].find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
            continue;
        const std::string revoker(fields[9]);
        importCopies(revoker);
        exported.push_back(revoker);
    }
    std::string merged = Gpg(home, exported).output;
    if (merged.empty() || !IsOpenPgpPublicKey(merged))
        return std::nullopt;
    return merged;
}

std::size_t CertifiedBy(const std::string& keyringPath, std::string_view fingerprint,
                        const std::vector<std::string>& certifiers) {
    if (fingerprint.empty() || certifiers.empty())
        return 0;
    const ScratchHome home;
    if (home.Path().empty())
        return 0;
    const ProgramRun listed =
        Gpg(home, {"--no-default-keyring", "--keyring", keyringPath, "--lock-never",
                   "--with-colons", "--check-signatures", std::string(fingerprint)});
    // A good certification ("sig:!", classes 10 to 13) by a certifier's key,
    // less those it revoked since ("rev:!", class 30).
    std::vector<std::string> certified, revoked;
    for (const std::vector<std::string_view>& fields : ColonRecords(listed.output)) {
        if ((fields[0] != "sig" && fields[0] != "rev") || fields.size() < 13 || fields[1] != "!")
            continue;
        const std::string_view issuer = fields[12];
        const std::string_view type = fields[10];
        if (std::find(certifiers.begin(), certifiers.end(), issuer) == certifiers.end())
            continue;
        if (fields[0] == "sig" && type.size() == 3 && type.starts_with('1') && type[1] <= '3')
            certified.emplace_back(issuer);
        else if (fields[0] == "rev" && type.starts_with("30"))
            revoked.emplace_back(issuer);
    }
    std::sort(certified.begin(), certified.end());
    certified.erase(std::unique(certified.begin(), certified.end()), certified.end());
    return static_cast<std::size_t>(
        std::count_if(certified.begin(), certified.end(), [&](const std::string& issuer) {
            return std::find(revoked.begin(), revoked.end(), issuer) == revoked.end();
        }));
}

bool HeldValidByGnuPG(const std::string& keyringPath, std::string_view fingerprint,
                      std::int64_t signedAt) {
    const std::filesystem::path keyring = NativePath(keyringPath);
    const std::filesystem::path trust = keyring.parent_path() / "trustdb.gpg";
    std::error_code error;
    if (fingerprint.empty() || !std::filesystem::is_regular_file(trust, error))
        return false;
    const ScratchHome home;
    if (home.Path().empty())
        return false;
    // Copies under the names gpg looks for: its own check of the trust
    // database writes to it, which must never reach the user's.
    const std::filesystem::path folder = NativePath(home.Path());
    if (!std::filesystem::copy_file(keyring, folder / keyring.filename(), error) ||
        !std::filesystem::copy_file(trust, folder / "trustdb.gpg", error))
        return false;
    // The key's validity as GnuPG gives it, now or, frozen, at a moment.
    const auto validity = [&](const std::vector<std::string>& clock) -> std::string {
        std::vector<std::string> check = clock;
        check.push_back("--check-trustdb");
        if (!Gpg(home, check).started)
            return {};
        std::vector<std::string> list = clock;
        list.insert(list.end(), {"--with-colons", "--fixed-list-mode", "--list-keys",
                                 std::string(fingerprint)});
        // The records look into the listing: it is kept while they are read.
        const ProgramRun listed = Gpg(home, list);
        for (const std::vector<std::string_view>& fields : ColonRecords(listed.output)) {
            if (fields[0] == "pub")
                return fields.size() > 1 ? std::string(fields[1]) : std::string();
        }
        return {};
    };
    std::string held = validity({});
    // An expired key is valid to GnuPG no more, whoever certified it: it is
    // asked again as of the moment it signed.
    if (held == "e" && signedAt > 0)
        held = validity({"--faked-system-time", std::to_string(signedAt) + "!"});
    return held == "f" || held == "u";
}

std::string UtcTime(std::int64_t seconds, bool withTime) {
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss clock{moment - day};
    char text[32];
    if (withTime)
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                      static_cast<int>(clock.minutes().count()));
    else
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The last group may be shorter, and no blank follows it: "DF9B9C4912" gives "DF9B 9C49 12". An
// empty fingerprint gives an empty text.
std::string GroupedFingerprint(std::string_view fingerprint) {
    std::string grouped;
    for (std::size_t at = 0; at < fingerprint.size(); at += 4) {
        if (at != 0)
            grouped += ' ';
        grouped += fingerprint.substr(at, 4);
    }
    return grouped;
}

} // namespace tamsel
