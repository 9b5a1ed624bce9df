#include "core/signature/Ed25519Signature.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/ProviderDigest.h"
#include "core/hashing/Sha256.h"

namespace tamsel {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// The next line of text (without its line break and a CR before it), and
// where the rest starts; nothing at the end.
std::optional<std::string_view> NextLine(std::string_view& text) {
    if (text.empty())
        return std::nullopt;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The decoded line, if it is base64 of exactly size bytes.
std::optional<std::string> DecodeSized(std::optional<std::string_view> line, std::size_t size) {
    if (!line)
        return std::nullopt;
    auto bytes = DecodeBase64(*line);
    if (!bytes || bytes->size() != size)
        return std::nullopt;
    return bytes;
}

template <std::size_t N> void CopyInto(std::array<std::uint8_t, N>& to, std::string_view from) {
    std::memcpy(to.data(), from.data(), N);
}

SignatureVerdict VerdictOf(std::optional<bool> verified) {
    if (!verified)
        return SignatureVerdict::Unavailable;
    return *verified ? SignatureVerdict::Good : SignatureVerdict::Bad;
}

} // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + static_cast<std::size_t>(j)];
            // Padding only at the end of the last group, and at most two.
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            values[j] = padding == 0 ? Base64Value(c) : -1;
            if (values[j] < 0)
                return std::nullopt;
        }
        const auto group = static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 |
                                                      values[2] << 6 | values[3]);
        bytes += static_cast<char>(group >> 16);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
        // Bits under the padding must be zero, so that one text decodes one way.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
    }
    return bytes;
}

std::optional<Ed25519PublicKey> ReadPublicKey(std::string_view text, std::string& error) {
    const auto comment = NextLine(text);
    const auto blob = DecodeSized(NextLine(text), 42);
    if (!comment || !comment->starts_with(kUntrusted) || !blob || !blob->starts_with("Ed")) {
        error = "not a minisign or signify public key";
        return std::nullopt;
    }
    Ed25519PublicKey key;
    key.comment = std::string(comment->substr(kUntrusted.size()));
    CopyInto(key.keyId, std::string_view(*blob).substr(2, 8));
    CopyInto(key.key, std::string_view(*blob).substr(10, 32));
    return key;
}

std::optional<MinisignSignature> ReadMinisignSignature(std::string_view text, std::string& error) {
    const auto comment = NextLine(text);
    const auto blob = DecodeSized(NextLine(text), 74);
    const auto trusted = NextLine(text);
    const auto global = DecodeSized(NextLine(text), 64);
    if (!comment || !comment->starts_with(kUntrusted) || !blob || !trusted ||
        !trusted->starts_with(kTrusted) || !global ||
        (!blob->starts_with("Ed") && !blob->starts_with("ED"))) {
        error = "not a minisign signature";
        return std::nullopt;
    }
    MinisignSignature signature;
    signature.prehashed = blob->starts_with("ED");
    CopyInto(signature.keyId, std::string_view(*blob).substr(2, 8));
    CopyInto(signature.signature, std::string_view(*blob).substr(10, 64));
    signature.trustedComment = std::string(trusted->substr(kTrusted.size()));
    CopyInto(signature.globalSignature, *global);
    return signature;
}

std::optional<SignifySignature> ReadSignifySignature(std::string_view text, std::string& error) {
    const auto comment = NextLine(text);
    const auto blob = DecodeSized(NextLine(text), 74);
    if (!comment || !comment->starts_with(kUntrusted) || !blob || !blob->starts_with("Ed")) {
        error = "not a signify signature";
        return std::nullopt;
    }
    SignifySignature signature;
    CopyInto(signature.keyId, std::string_view(*blob).substr(2, 8));
    CopyInto(signature.signature, std::string_view(*blob).substr(10, 64));
    if (!text.empty())
        signature.embedded = std::string(text);
    return signature;
}

SignatureVerdict VerifyMinisign(const MinisignSignature& signature, const Ed25519PublicKey& key,
                                std::string_view message) {
    if (signature.keyId != key.keyId)
        return SignatureVerdict::OtherKey;
    std::optional<std::string> prehashed;
    if (signature.prehashed) {
        prehashed = Blake2b512(message);
        if (!prehashed)
            return SignatureVerdict::Unavailable;
        message = *prehashed;
    }
    const SignatureVerdict overMessage =
        VerdictOf(VerifyEd25519(key.key, signature.signature, message));
    if (overMessage != SignatureVerdict::Good)
        return overMessage;
    // The trusted comment is signed together with the signature.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()),
                       signature.signature.size());
    global += signature.trustedComment;
    return VerdictOf(VerifyEd25519(key.key, signature.globalSignature, global));
}

SignatureVerdict VerifySignify(const SignifySignature& signature, const Ed25519PublicKey& key,
                               std::string_view message) {
    if (signature.keyId != key.keyId)
        return SignatureVerdict::OtherKey;
    return VerdictOf(VerifyEd25519(key.key, signature.signature, message));
}

std::string KeyIdText(const KeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
        text += kDigits[*byte >> 4];
        text += kDigits[*byte & 0x0F];
    }
    // As minisign prints it: a number, without leading zeros.
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

std::string KeyFingerprint(const Ed25519PublicKey& key) {
    std::string blob = "Ed";
    blob.append(reinterpret_cast<const char*>(key.keyId.data()), key.keyId.size());
    blob.append(reinterpret_cast<const char*>(key.key.data()), key.key.size());
    Sha256Context context;
    Sha256Init(&context);
    Sha256Update(&context, blob.data(), static_cast<std::uint32_t>(blob.size()));
    unsigned char digest[kSha256DigestBytes];
    Sha256Final(digest, &context);
    std::string hex = ToHex(digest, sizeof digest);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    return hex;
}

} // namespace tamsel
