#include "core/signature/SshSignature.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "core/hashing/ProviderDigest.h"

namespace tamsel {
namespace {

constexpr std::string_view kBegin = "-----BEGIN SSH SIGNATURE-----";
constexpr std::string_view kEnd = "-----END SSH SIGNATURE-----";
constexpr std::string_view kMagic = "SSHSIG";

// SSH's wire form (RFC 4251): big-endian 32-bit lengths before each string.
class WireReader {
public:
    explicit WireReader(std::string_view data) : m_data(data) {}

    bool Uint32(std::uint32_t& value) {
        if (m_data.size() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(m_data[static_cast<std::size_t>(i)]);
        m_data.remove_prefix(4);
        return true;
    }
    bool String(std::string_view& value) {
        std::uint32_t length = 0;
        if (!Uint32(length) || length > m_data.size())
            return false;
        value = m_data.substr(0, length);
        m_data.remove_prefix(length);
        return true;
    }
    // A positive multiple-precision integer, without its leading zeros.
    bool Positive(std::string_view& value) {
        if (!String(value) || value.empty() || (static_cast<unsigned char>(value[0]) & 0x80))
            return false;
        while (!value.empty() && value[0] == '\0')
            value.remove_prefix(1);
        return !value.empty();
    }
    bool AtEnd() const { return m_data.empty(); }

private:
    std::string_view m_data;
};

void AppendString(std::string& out, std::string_view value) {
    const auto length = static_cast<std::uint32_t>(value.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(length >> shift & 0xFF);
    out += value;
}

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t j = 0; j < 3; ++j)
            group = group << 8 | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0);
        for (std::size_t j = 0; j < 4; ++j)
            text += j <= count ? kDigits[group >> (18 - 6 * j) & 0x3F] : '=';
    }
    return text;
}

struct Curve {
    std::string_view keyType, name, openSslName, digest;
    std::size_t pointSize;
};
constexpr Curve kCurves[] = {
    {"ecdsa-sha2-nistp256", "nistp256", "P-256", "SHA256", 65},
    {"ecdsa-sha2-nistp384", "nistp384", "P-384", "SHA384", 97},
    {"ecdsa-sha2-nistp521", "nistp521", "P-521", "SHA512", 133},
};

const Curve* CurveOf(std::string_view keyType) {
    for (const Curve& curve : kCurves) {
        if (curve.keyType == keyType)
            return &curve;
    }
    return nullptr;
}

// Whether blob is a whole key of type, in a form Tamsel can check.
bool WellFormedKey(std::string_view type, std::string_view blob, std::string& error) {
    WireReader reader(blob);
    std::string_view inner;
    if (!reader.String(inner) || inner != type) {
        error = "its key is damaged";
        return false;
    }
    std::string_view a, b;
    bool whole = false;
    if (type == "ssh-ed25519") {
        whole = reader.String(a) && a.size() == 32;
    } else if (const Curve* curve = CurveOf(type)) {
        whole = reader.String(a) && a == curve->name && reader.String(b) &&
                b.size() == curve->pointSize && b[0] == '\x04';
    } else if (type == "ssh-rsa") {
        whole = reader.Positive(a) && reader.Positive(b);
    } else {
        error = "an SSH key of type " + std::string(type) + ", which Tamsel cannot check";
        return false;
    }
    if (!whole || !reader.AtEnd()) {
        error = "its key is damaged";
        return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The next field of a line: up to a blank outside double quotes.
std::string_view NextField(std::string_view& line) {
    line = Trimmed(line);
    bool quoted = false;
    std::size_t end = 0;
    for (; end < line.size(); ++end) {
        if (line[end] == '"')
            quoted = !quoted;
        else if (!quoted && (line[end] == ' ' || line[end] == '\t'))
            break;
    }
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

bool IsKeyType(std::string_view field) {
    return field.starts_with("ssh-") || field.starts_with("ecdsa-") || field.starts_with("sk-");
}

// An allowed signers time: YYYYMMDD[HHMM[SS]], local unless it ends in Z.
std::optional<std::int64_t> ReadTime(std::string_view text) {
    const bool utc = text.ends_with('Z') || text.ends_with('z');
    if (utc)
        text.remove_suffix(1);
    if ((text.size() != 8 && text.size() != 12 && text.size() != 14) ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length && i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm time{};
    time.tm_year = number(0, 4) - 1900;
    time.tm_mon = number(4, 2) - 1;
    time.tm_mday = number(6, 2);
    time.tm_hour = number(8, 2);
    time.tm_min = number(10, 2);
    time.tm_sec = number(12, 2);
    time.tm_isdst = -1;
    if (time.tm_mon > 11 || time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 ||
        time.tm_min > 59 || time.tm_sec > 60)
        return std::nullopt;
#if defined(_WIN32)
    const std::time_t seconds = utc ? _mkgmtime(&time) : std::mktime(&time);
#else
    const std::time_t seconds = utc ? timegm(&time) : std::mktime(&time);
#endif
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

// The options of an allowed signers line into signer; false for one that
// is not understood. certificateAuthority is set for cert-authority.
bool ReadOptions(std::string_view options, AllowedSigner& signer, bool& certificateAuthority) {
    while (!options.empty()) {
        bool quoted = false;
        std::size_t end = 0;
        for (; end < options.size() && (quoted || options[end] != ','); ++end) {
            if (options[end] == '"')
                quoted = !quoted;
        }
        const std::string_view option = options.substr(0, end);
        options.remove_prefix(std::min(options.size(), end + 1));
        const std::size_t equals = option.find('=');
        std::string name(option.substr(0, equals));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (name == "cert-authority" && equals == std::string_view::npos) {
            certificateAuthority = true;
        } else if (name == "namespaces" && !value.empty()) {
            for (std::size_t start = 0; start <= value.size();) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                signer.namespaces.emplace_back(Trimmed(value.substr(start, comma - start)));
                start = comma + 1;
            }
        } else if (name == "valid-after" || name == "valid-before") {
            const std::optional<std::int64_t> time = ReadTime(value);
            if (!time)
                return false;
            (name == "valid-after" ? signer.validAfter : signer.validBefore) = time;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<SshPublicKey> ReadSshPublicKey(std::string_view line, std::string& error) {
    line = Trimmed(line);
    const std::string_view type = NextField(line);
    const std::optional<std::string> blob = DecodeBase64(NextField(line));
    if (type.empty() || !IsKeyType(type) || !blob) {
        error = "is no SSH public key";
        return std::nullopt;
    }
    if (!WellFormedKey(type, *blob, error))
        return std::nullopt;
    return SshPublicKey{std::string(type), *blob, std::string(Trimmed(line))};
}

std::optional<SshPublicKey> ReadSshPublicKeyFile(std::string_view text, std::string& error) {
    error = "is no SSH public key";
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + 1));
        if (line.empty() || line.front() == '#')
            continue;
        auto key = ReadSshPublicKey(line, error);
        // One key only: a file of more is an allowed signers file, or none.
        if (key && !Trimmed(text).empty()) {
            error = "holds more than one line";
            return std::nullopt;
        }
        return key;
    }
    return std::nullopt;
}

std::string SshFingerprint(const SshPublicKey& key) {
    std::string digest = EncodeBase64(RawDigest("SHA256", key.blob).value_or(std::string()));
    while (digest.ends_with('='))
        digest.pop_back();
    return "SHA256:" + digest;
}

std::optional<std::vector<AllowedSigner>> ReadAllowedSigners(std::string_view text,
                                                             std::string& error) {
    std::vector<AllowedSigner> signers;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + 1));
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(lineNumber);
        AllowedSigner signer;
        signer.principals = std::string(NextField(line));
        std::string_view field = NextField(line);
        bool certificateAuthority = false;
        if (!field.empty() && !IsKeyType(field)) {
            if (!ReadOptions(field, signer, certificateAuthority)) {
                error = where + " has an option Tamsel does not know";
                return std::nullopt;
            }
            field = NextField(line);
        }
        const std::string_view keyText = NextField(line);
        if (!IsKeyType(field) || keyText.empty()) {
            error = where + " is no allowed signers line";
            return std::nullopt;
        }
        std::string keyError;
        const std::optional<SshPublicKey> key =
            ReadSshPublicKey(std::string(field) + " " + std::string(keyText), keyError);
        // A certificate authority, or a kind of key Tamsel cannot check,
        // vouches for nothing here; the file's other lines still count.
        if (!key || certificateAuthority)
            continue;
        signer.key = *key;
        signers.push_back(std::move(signer));
    }
    if (signers.empty()) {
        error = "holds no SSH key that Tamsel can check";
        return std::nullopt;
    }
    return signers;
}

bool LooksLikeSshSignature(std::string_view text) {
    return Trimmed(text).starts_with(kBegin);
}

std::optional<SshSignature> ReadSshSignature(std::string_view text, std::string& error) {
    error = "is no SSH signature";
    text = Trimmed(text);
    if (!text.starts_with(kBegin) || !text.ends_with(kEnd))
        return std::nullopt;
    text = text.substr(kBegin.size(), text.size() - kBegin.size() - kEnd.size());
    std::string base64;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            base64 += c;
    }
    const std::optional<std::string> blob = DecodeBase64(base64);
    if (!blob || !std::string_view(*blob).starts_with(kMagic))
        return std::nullopt;
    WireReader reader(std::string_view(*blob).substr(kMagic.size()));
    std::uint32_t version = 0;
    std::string_view key, nameSpace, reserved, hash, signature;
    if (!reader.Uint32(version) || !reader.String(key) || !reader.String(nameSpace) ||
        !reader.String(reserved) || !reader.String(hash) || !reader.String(signature) ||
        !reader.AtEnd())
        return std::nullopt;
    if (version != 1) {
        error = "is an SSH signature of version " + std::to_string(version) +
                ", which Tamsel cannot check";
        return std::nullopt;
    }
    SshSignature result;
    WireReader keyReader(key);
    std::string_view keyType;
    if (!keyReader.String(keyType) || !WellFormedKey(keyType, key, error))
        return std::nullopt;
    result.key = {std::string(keyType), std::string(key), {}};
    if (nameSpace.empty() || (hash != "sha256" && hash != "sha512")) {
        error = "is an SSH signature without a namespace or with an unknown digest";
        return std::nullopt;
    }
    WireReader signatureReader(signature);
    std::string_view format, bytes;
    if (!signatureReader.String(format) || !signatureReader.String(bytes) ||
        !signatureReader.AtEnd()) {
        error = "is an SSH signature whose signature is damaged";
        return std::nullopt;
    }
    result.nameSpace = std::string(nameSpace);
    result.hashAlgorithm = std::string(hash);
    result.format = std::string(format);
    result.signature = std::string(bytes);
    error.clear();
    return result;
}

SignatureVerdict VerifySsh(const SshSignature& signature, std::string_view message) {
    const std::optional<std::string> digest =
        RawDigest(signature.hashAlgorithm == "sha256" ? "SHA256" : "SHA512", message);
    if (!digest)
        return SignatureVerdict::Unavailable;
    return VerifySshDigest(signature, *digest);
}

SignatureVerdict VerifySshDigest(const SshSignature& signature, std::string_view digest) {
    // What the signer signed: the namespace and the message's digest, framed.
    std::string framed(kMagic);
    AppendString(framed, signature.nameSpace);
    AppendString(framed, "");
    AppendString(framed, signature.hashAlgorithm);
    AppendString(framed, digest);

    WireReader key(signature.key.blob);
    std::string_view type, a, b;
    key.String(type);
    std::optional<bool> good;
    if (type == "ssh-ed25519") {
        key.String(a);
        if (signature.format != type || signature.signature.size() != 64 || a.size() != 32)
            return SignatureVerdict::Bad;
        std::array<std::uint8_t, 32> publicKey{};
        std::array<std::uint8_t, 64> bytes{};
        std::memcpy(publicKey.data(), a.data(), publicKey.size());
        std::memcpy(bytes.data(), signature.signature.data(), bytes.size());
        good = VerifyEd25519(publicKey, bytes, framed);
    } else if (const Curve* curve = CurveOf(type)) {
        key.String(a);
        key.String(b); // the point
        WireReader pair(signature.signature);
        std::string_view r, s;
        if (signature.format != type || !pair.Positive(r) || !pair.Positive(s) || !pair.AtEnd())
            return SignatureVerdict::Bad;
        good = VerifyEcdsa(curve->openSslName, b, r, s, curve->digest, framed);
    } else if (type == "ssh-rsa") {
        key.Positive(a); // the exponent
        key.Positive(b); // the modulus
        // SHA-1 signatures ("ssh-rsa") are refused, as OpenSSH refuses them.
        const std::string_view digestName = signature.format == "rsa-sha2-256"   ? "SHA256"
                                            : signature.format == "rsa-sha2-512" ? "SHA512"
                                                                                 : "";
        if (digestName.empty())
            return SignatureVerdict::Bad;
        good = VerifyRsaPkcs1(b, a, signature.signature, digestName, framed);
    }
    if (!good)
        return SignatureVerdict::Unavailable;
    return *good ? SignatureVerdict::Good : SignatureVerdict::Bad;
}

} // namespace tamsel
