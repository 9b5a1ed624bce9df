#include "core/signature/SigstoreBundle.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/hashing/FileDigest.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/SigstoreCrypto.h"

namespace tamsel {

std::string_view SigstoreTrustedRootJson(); // generated from res/sigstore/trusted_root.json

namespace {

using Json = nlohmann::json;
using sigstore::LogKey;

// The JSON a bundle and a trusted root are written in, read without
// exceptions: nothing wherever a member is missing or of another type.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json& MemberOrNull(const Json& object, const char* key) {
    static const Json kNull;
    const Json* value = Member(object, key);
    return value != nullptr ? *value : kNull;
}

std::optional<std::string> Text(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> Bytes(const Json& object, const char* key) {
    const std::optional<std::string> text = Text(object, key);
    return text ? DecodeBase64(*text) : std::nullopt;
}

// A 64-bit number, written as protobuf's JSON writes one: a string of
// digits (or a plain number).
std::optional<std::int64_t> Number(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (!value->is_string())
        return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    const bool negative = text.starts_with('-');
    if (text.size() == (negative ? 1u : 0u) || text.size() > 19)
        return std::nullopt;
    std::int64_t number = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    return negative ? -number : number;
}

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// An RFC 3339 time ("2025-04-16T00:00:00Z", fractions and offsets allowed)
// as seconds since 1970.
std::optional<std::int64_t> Rfc3339(std::string_view text) {
    auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
        if (at + count > text.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
               minute = digits(14, 2), second = digits(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
        text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' ||
        text[16] != ':' || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        }
    std::int64_t offset = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const auto hours = digits(at + 1, 2), minutes = digits(at + 4, 2);
        if (!hours || !minutes || text[at + 3] != ':')
            return std::nullopt;
        offset = (*hours * 60 + *minutes) * 60 * (text[at] == '+' ? 1 : -1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    return DaysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) *
               86400 +
           *hour * 3600 + *minute * 60 + *second - offset;
}

struct Window {
    std::optional<std::int64_t> start, end;
    bool Holds(std::int64_t at) const { return start && *start <= at && (!end || at <= *end); }
};

// A window as the trusted root gives it; one without a start is no window:
// what it bounds is not used.
std::optional<Window> ReadWindow(const Json& validFor) {
    Window window;
    const std::optional<std::string> start = Text(validFor, "start");
    if (!start || !(window.start = Rfc3339(*start)))
        return std::nullopt;
    if (const std::optional<std::string> end = Text(validFor, "end")) {
        if (!(window.end = Rfc3339(*end)))
            return std::nullopt;
    }
    return window;
}

struct Authority {
    std::vector<std::string> chain; // DER, leaf first, root last
    Window window;
};

struct TrustedRoot {
    std::vector<LogKey> logs, ctLogs;
    std::vector<Authority> certificateAuthorities, timestampAuthorities;
};

std::vector<LogKey> ReadLogs(const Json& list) {
    std::vector<LogKey> logs;
    if (!list.is_array())
        return logs;
    for (const Json& entry : list) {
        const Json& publicKey = MemberOrNull(entry, "publicKey");
        const std::optional<std::string> raw = Bytes(publicKey, "rawBytes");
        const std::optional<std::string> keyId = Bytes(MemberOrNull(entry, "logId"), "keyId");
        const std::optional<Window> window = ReadWindow(MemberOrNull(publicKey, "validFor"));
        if (!raw || !keyId || !window)
            continue;
        const std::optional<std::string> key = sigstore::PublicKeyDer(*raw);
        if (key)
            logs.push_back({*keyId, *key, window->start, window->end});
    }
    return logs;
}

std::vector<Authority> ReadAuthorities(const Json& list) {
    std::vector<Authority> authorities;
    if (!list.is_array())
        return authorities;
    for (const Json& entry : list) {
        const std::optional<Window> window = ReadWindow(MemberOrNull(entry, "validFor"));
        const Json& certificates = MemberOrNull(MemberOrNull(entry, "certChain"), "certificates");
        if (!window || !certificates.is_array())
            continue;
        Authority authority{{}, *window};
        for (const Json& certificate : certificates) {
            if (const auto der = Bytes(certificate, "rawBytes"))
                authority.chain.push_back(*der);
        }
        if (!authority.chain.empty())
            authorities.push_back(std::move(authority));
    }
    return authorities;
}

std::optional<TrustedRoot> ReadTrustedRoot(std::string_view text) {
    const Json root = Json::parse(text, nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    TrustedRoot trusted;
    trusted.logs = ReadLogs(MemberOrNull(root, "tlogs"));
    trusted.ctLogs = ReadLogs(MemberOrNull(root, "ctlogs"));
    trusted.certificateAuthorities = ReadAuthorities(MemberOrNull(root, "certificateAuthorities"));
    trusted.timestampAuthorities = ReadAuthorities(MemberOrNull(root, "timestampAuthorities"));
    return trusted;
}

struct InclusionProof {
    std::int64_t index = 0, size = 0;
    std::string root;
    std::vector<std::string> hashes;
    std::optional<std::string> checkpoint;
};

struct LogEntry {
    std::string logId;
    std::int64_t index = 0;
    std::string kind, version;
    std::int64_t integratedTime = 0;
    std::optional<std::string> promise; // the signed entry timestamp
    std::optional<InclusionProof> proof;
    std::string bodyText; // as written: base64
    std::string body;
};

struct Bundle {
    int minor = 0; // 1, 2 or 3: the media type's version 0.x
    std::vector<std::string> certificates;
    std::vector<LogEntry> entries;
    std::vector<std::string> timestamps;
    bool envelope = false;
    std::optional<std::string> digestAlgorithm, digest;
    std::string signature;
    std::string payload, payloadType;
};

int MinorVersion(std::string_view mediaType) {
    for (const auto& [text, minor] :
         {std::pair{"application/vnd.dev.sigstore.bundle+json;version=0.1", 1},
          std::pair{"application/vnd.dev.sigstore.bundle+json;version=0.2", 2},
          std::pair{"application/vnd.dev.sigstore.bundle+json;version=0.3", 3},
          std::pair{"application/vnd.dev.sigstore.bundle.v0.3+json", 3}}) {
        if (mediaType == text)
            return minor;
    }
    return 0;
}

std::optional<InclusionProof> ReadProof(const Json& json, std::string& error) {
    InclusionProof proof;
    const auto index = Number(json, "logIndex"), size = Number(json, "treeSize");
    const auto root = Bytes(json, "rootHash");
    const Json& hashes = MemberOrNull(json, "hashes");
    if (!index || !size || !root || *index < 0 || *size <= *index || root->size() != 32 ||
        !(hashes.is_array() || hashes.is_null())) {
        error = "has an inclusion proof it does not give in full";
        return std::nullopt;
    }
    proof.index = *index;
    proof.size = *size;
    proof.root = *root;
    for (const Json& hash : hashes.is_array() ? hashes : Json::array()) {
        std::optional<std::string> bytes =
            hash.is_string() ? DecodeBase64(hash.get<std::string>()) : std::nullopt;
        if (!bytes || bytes->size() != 32) {
            error = "has an inclusion proof with a hash that is none";
            return std::nullopt;
        }
        proof.hashes.push_back(std::move(*bytes));
    }
    proof.checkpoint = Text(MemberOrNull(json, "checkpoint"), "envelope");
    return proof;
}

std::optional<LogEntry> ReadEntry(const Json& json, std::string& error) {
    LogEntry entry;
    const auto logId = Bytes(MemberOrNull(json, "logId"), "keyId");
    const auto index = Number(json, "logIndex");
    const Json& kindVersion = MemberOrNull(json, "kindVersion");
    const auto kind = Text(kindVersion, "kind"), version = Text(kindVersion, "version");
    const auto bodyText = Text(json, "canonicalizedBody");
    const auto body = bodyText ? DecodeBase64(*bodyText) : std::nullopt;
    if (!logId || !index || !kind || !version || !body) {
        error = "has a log entry it does not give in full";
        return std::nullopt;
    }
    if (*index < 0) {
        error = "has a log entry at a negative index";
        return std::nullopt;
    }
    entry.logId = *logId;
    entry.index = *index;
    entry.kind = *kind;
    entry.version = *version;
    entry.bodyText = *bodyText;
    entry.body = *body;
    if (Member(json, "integratedTime") != nullptr) {
        const auto time = Number(json, "integratedTime");
        if (!time || *time < 0) {
            error = "has a log entry whose time is none";
            return std::nullopt;
        }
        entry.integratedTime = *time;
    }
    if (const Json* promise = Member(json, "inclusionPromise")) {
        entry.promise = Bytes(*promise, "signedEntryTimestamp");
        if (!entry.promise) {
            error = "has a log entry whose signed timestamp is none";
            return std::nullopt;
        }
    }
    if (const Json* proof = Member(json, "inclusionProof")) {
        entry.proof = ReadProof(*proof, error);
        if (!entry.proof)
            return std::nullopt;
    }
    return entry;
}

std::optional<Bundle> ReadBundle(std::string_view text, std::string& error) {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) {
        error = "is not a bundle: it is not JSON";
        return std::nullopt;
    }
    Bundle bundle;
    bundle.minor = MinorVersion(Text(json, "mediaType").value_or(""));
    if (bundle.minor == 0) {
        error = "is not a Sigstore bundle of a version Tamsel knows";
        return std::nullopt;
    }
    const Json& material = MemberOrNull(json, "verificationMaterial");
    if (const Json* single = Member(material, "certificate")) {
        if (const auto der = Bytes(*single, "rawBytes"))
            bundle.certificates.push_back(*der);
    } else if (const Json* chain = Member(material, "x509CertificateChain")) {
        const Json& certificates = MemberOrNull(*chain, "certificates");
        for (const Json& certificate : certificates.is_array() ? certificates : Json::array()) {
            if (const auto der = Bytes(certificate, "rawBytes"))
                bundle.certificates.push_back(*der);
        }
        if (bundle.minor >= 3) {
            error = "is a version 0.3 bundle with a certificate chain, which that version has not";
            return std::nullopt;
        }
    } else if (Member(material, "publicKey") == nullptr) {
        error = "names neither a certificate nor a key";
        return std::nullopt;
    }
    if (Member(material, "publicKey") == nullptr && bundle.certificates.empty()) {
        error = "has an empty certificate chain";
        return std::nullopt;
    }
    const Json& entries = MemberOrNull(material, "tlogEntries");
    for (const Json& entry : entries.is_array() ? entries : Json::array()) {
        std::optional<LogEntry> read = ReadEntry(entry, error);
        if (!read)
            return std::nullopt;
        bundle.entries.push_back(std::move(*read));
    }
    const Json& stamps =
        MemberOrNull(MemberOrNull(material, "timestampVerificationData"), "rfc3161Timestamps");
    for (const Json& stamp : stamps.is_array() ? stamps : Json::array()) {
        const auto der = Bytes(stamp, "signedTimestamp");
        if (!der) {
            error = "has a timestamp that is none";
            return std::nullopt;
        }
        bundle.timestamps.push_back(*der);
    }

    if (const Json* message = Member(json, "messageSignature")) {
        const auto signature = Bytes(*message, "signature");
        if (!signature) {
            error = "has a message signature that is none";
            return std::nullopt;
        }
        bundle.signature = *signature;
        if (const Json* digest = Member(*message, "messageDigest")) {
            bundle.digestAlgorithm = Text(*digest, "algorithm");
            bundle.digest = Bytes(*digest, "digest");
        }
    } else if (const Json* envelope = Member(json, "dsseEnvelope")) {
        bundle.envelope = true;
        const auto payload = Bytes(*envelope, "payload");
        const auto payloadType = Text(*envelope, "payloadType");
        const Json& signatures = MemberOrNull(*envelope, "signatures");
        const auto signature = signatures.is_array() && signatures.size() == 1
                                   ? Bytes(signatures[0], "sig")
                                   : std::nullopt;
        if (!payload || !payloadType || !signature) {
            error = "has an envelope without a payload and one signature";
            return std::nullopt;
        }
        bundle.payload = *payload;
        bundle.payloadType = *payloadType;
        bundle.signature = *signature;
    } else {
        error = "holds no signature";
        return std::nullopt;
    }
    return bundle;
}

std::string Hex(std::string_view bytes) {
    return ToHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// DSSE's pre-authentication encoding: what an envelope's signature is over.
std::string PreAuthentication(const Bundle& bundle) {
    return "DSSEv1 " + std::to_string(bundle.payloadType.size()) + " " + bundle.payloadType + " " +
           std::to_string(bundle.payload.size()) + " " + bundle.payload;
}

// What the bundle's signer is known by: the certificate, or the managed key.
struct Signer {
    std::string certificate; // DER; empty for a managed key
    std::string key;         // SubjectPublicKeyInfo DER
};

// A log body's field against expected bytes; the intoto kind wraps its
// fields in base64 twice.
bool SameBytes(const std::optional<std::string>& text, std::string_view expected) {
    if (!text)
        return false;
    const std::optional<std::string> once = DecodeBase64(*text);
    if (once && *once == expected)
        return true;
    const std::optional<std::string> twice = once ? DecodeBase64(*once) : std::nullopt;
    return twice && *twice == expected;
}

// A log body's PEM for the signer (a certificate or a public key),
// possibly wrapped in base64 once more.
bool SameSignerPem(const std::optional<std::string>& text, const Signer& signer) {
    std::optional<std::string> pem = text ? DecodeBase64(*text) : std::nullopt;
    if (pem && !pem->starts_with("-----"))
        pem = DecodeBase64(*pem);
    if (!pem)
        return false;
    if (!signer.certificate.empty())
        return sigstore::CertificateFromPem(*pem) == signer.certificate;
    return sigstore::PublicKeyFromPem(*pem) == signer.key;
}

// The newer kinds name the signer by its DER.
bool SameVerifier(const Json& verifier, const Signer& signer) {
    if (!signer.certificate.empty())
        return Bytes(MemberOrNull(verifier, "x509Certificate"), "rawBytes") == signer.certificate;
    const auto raw = Bytes(MemberOrNull(verifier, "publicKey"), "rawBytes");
    return raw && sigstore::PublicKeyDer(*raw) == signer.key;
}

// Whether a log entry's body records this very signature, by this signer,
// over this file (or this envelope).
bool BodyMatches(const LogEntry& entry, const Bundle& bundle, const Signer& signer,
                 std::string_view sha256) {
    const Json body = Json::parse(entry.body, nullptr, false);
    if (Text(body, "kind") != entry.kind || Text(body, "apiVersion") != entry.version)
        return false;
    const Json& spec = MemberOrNull(body, "spec");
    const std::string kind = entry.kind + " " + entry.version;
    if (kind == "hashedrekord 0.0.1") {
        const Json& hash = MemberOrNull(MemberOrNull(spec, "data"), "hash");
        const Json& signature = MemberOrNull(spec, "signature");
        return !bundle.envelope && Text(hash, "algorithm") == "sha256" &&
               Text(hash, "value") == Hex(sha256) &&
               SameBytes(Text(signature, "content"), bundle.signature) &&
               SameSignerPem(Text(MemberOrNull(signature, "publicKey"), "content"), signer);
    }
    if (kind == "hashedrekord 0.0.2") {
        const Json& record = MemberOrNull(spec, "hashedRekordV002");
        const Json& data = MemberOrNull(record, "data");
        const Json& signature = MemberOrNull(record, "signature");
        const std::string digest =
            bundle.envelope ? sigstore::Sha256(PreAuthentication(bundle)) : std::string(sha256);
        return Text(data, "algorithm") == "SHA2_256" && Bytes(data, "digest") == digest &&
               Bytes(signature, "content") == bundle.signature &&
               SameVerifier(MemberOrNull(signature, "verifier"), signer);
    }
    if (kind == "dsse 0.0.1") {
        const Json& payloadHash = MemberOrNull(spec, "payloadHash");
        const Json& signatures = MemberOrNull(spec, "signatures");
        return bundle.envelope && Text(payloadHash, "algorithm") == "sha256" &&
               Text(payloadHash, "value") == Hex(sigstore::Sha256(bundle.payload)) &&
               signatures.is_array() && signatures.size() == 1 &&
               SameBytes(Text(signatures[0], "signature"), bundle.signature) &&
               SameSignerPem(Text(signatures[0], "verifier"), signer);
    }
    if (kind == "dsse 0.0.2") {
        const Json& record = MemberOrNull(spec, "dsseV002");
        const Json& payloadHash = MemberOrNull(record, "payloadHash");
        const Json& signatures = MemberOrNull(record, "signatures");
        return bundle.envelope && Text(payloadHash, "algorithm") == "SHA2_256" &&
               Bytes(payloadHash, "digest") == sigstore::Sha256(bundle.payload) &&
               signatures.is_array() && signatures.size() == 1 &&
               Bytes(signatures[0], "content") == bundle.signature &&
               SameVerifier(MemberOrNull(signatures[0], "verifier"), signer);
    }
    if (kind == "intoto 0.0.2") {
        const Json& content = MemberOrNull(spec, "content");
        const Json& envelope = MemberOrNull(content, "envelope");
        const Json& signatures = MemberOrNull(envelope, "signatures");
        return bundle.envelope && Text(envelope, "payloadType") == bundle.payloadType &&
               SameBytes(Text(envelope, "payload"), bundle.payload) &&
               Text(MemberOrNull(content, "payloadHash"), "value") ==
                   Hex(sigstore::Sha256(bundle.payload)) &&
               signatures.is_array() && signatures.size() == 1 &&
               SameBytes(Text(signatures[0], "sig"), bundle.signature) &&
               SameSignerPem(Text(signatures[0], "publicKey"), signer);
    }
    return false;
}

std::string NodeHash(std::string_view left, std::string_view right) {
    std::string node(1, '\x01');
    node.append(left).append(right);
    return sigstore::Sha256(node);
}

// The tree head an inclusion proof leads to from a leaf (RFC 9162, 2.1.3.2).
std::optional<std::string> RootFromProof(const InclusionProof& proof, std::string_view body) {
    std::string leaf(1, '\0');
    leaf.append(body);
    std::string root = sigstore::Sha256(leaf);
    auto index = static_cast<std::uint64_t>(proof.index);
    auto last = static_cast<std::uint64_t>(proof.size - 1);
    for (const std::string& hash : proof.hashes) {
        if (last == 0)
            return std::nullopt;
        if ((index & 1) != 0 || index == last) {
            root = NodeHash(hash, root);
            while ((index & 1) == 0 && index != 0) {
                index >>= 1;
                last >>= 1;
            }
        } else {
            root = NodeHash(root, hash);
        }
        index >>= 1;
        last >>= 1;
    }
    if (last != 0)
        return std::nullopt;
    return root;
}

// A checkpoint (a signed note): its origin, the tree's size and head, and a
// signature by the log's key (the first four bytes of a signature line name
// the key; other lines are witnesses' cosignatures).
bool CheckpointHolds(std::string_view note, const LogKey& log, const InclusionProof& proof) {
    const std::size_t split = note.find("\n\n");
    if (split == std::string_view::npos)
        return false;
    const std::string_view body = note.substr(0, split + 1);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find('\n', at);
        lines.push_back(body.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 3 || lines[0].empty() || lines[1].empty() ||
        lines[1].find_first_not_of("0123456789") != std::string_view::npos ||
        lines[1] != std::to_string(proof.size) || DecodeBase64(lines[2]) != proof.root)
        return false;
    constexpr std::string_view kDash = "\xe2\x80\x94 ";
    std::string_view signatures = note.substr(split + 2);
    while (!signatures.empty()) {
        const std::size_t end = signatures.find('\n');
        const std::string_view line = signatures.substr(0, end);
        signatures =
            end == std::string_view::npos ? std::string_view() : signatures.substr(end + 1);
        const std::size_t space = line.rfind(' ');
        if (!line.starts_with(kDash) || space == std::string_view::npos || space < kDash.size())
            continue;
        const std::optional<std::string> signature = DecodeBase64(line.substr(space + 1));
        if (signature && signature->size() > 4 && log.keyId.size() >= 4 &&
            signature->compare(0, 4, log.keyId, 0, 4) == 0 &&
            sigstore::VerifyMessage(log.key, body, std::string_view(*signature).substr(4)))
            return true;
    }
    return false;
}

// The signed entry timestamp: the log's promise over the entry as it
// canonically writes it.
bool PromiseHolds(const LogEntry& entry, const LogKey& log) {
    const std::string promised = "{\"body\":\"" + entry.bodyText +
                                 "\",\"integratedTime\":" + std::to_string(entry.integratedTime) +
                                 ",\"logID\":\"" + Hex(entry.logId) +
                                 "\",\"logIndex\":" + std::to_string(entry.index) + "}";
    return sigstore::VerifyMessage(log.key, promised, *entry.promise);
}

SigstoreCheck Failed(std::string problem) {
    SigstoreCheck check;
    check.status = SigstoreStatus::Failed;
    check.problem = std::move(problem);
    return check;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One log entry: a log the root knows, a body that is this signature's, and
// the log's word for it. A signed entry timestamp adds its time to times.
std::optional<std::string> CheckEntry(const LogEntry& entry, const Bundle& bundle,
                                      const Signer& signer, std::string_view sha256,
                                      const TrustedRoot& root, std::vector<std::int64_t>& times) {
    const LogKey* log = nullptr;
    for (const LogKey& known : root.logs) {
        if (known.keyId == entry.logId)
            log = &known;
    }
    if (log == nullptr)
        return "its log entry is from a log the trusted root does not know";
    if (!BodyMatches(entry, bundle, signer, sha256))
        return "its log entry is not of this signature over this file";
    if (bundle.minor == 1 && !entry.promise)
        return "its log entry has no signed entry timestamp";
    if (bundle.minor >= 2 && (!entry.proof || !entry.proof->checkpoint))
        return "its log entry has no inclusion proof up to a checkpoint";
    if (entry.promise) {
        if (entry.integratedTime == 0 || !PromiseHolds(entry, *log))
            return "its log entry's signed timestamp is not the log's";
        if (!Window{log->start, log->end}.Holds(entry.integratedTime))
            return "its log entry's time is outside its log's key's time";
        if (entry.integratedTime > Now() + 60)
            return "its log entry's time is in the future";
        times.push_back(entry.integratedTime);
    }
    if (entry.proof) {
        if (RootFromProof(*entry.proof, entry.body) != entry.proof->root)
            return "its log entry's inclusion proof does not lead to the tree head";
        if (entry.proof->checkpoint &&
            !CheckpointHolds(*entry.proof->checkpoint, *log, *entry.proof))
            return "its log's checkpoint is not signed by the log or not of this tree";
    }
    return std::nullopt;
}

// The signature itself, by key: over the file's digest, or over the
// envelope.
bool SignatureHolds(const Bundle& bundle, const std::string& key, std::string_view sha256) {
    return bundle.envelope
               ? sigstore::VerifyMessage(key, PreAuthentication(bundle), bundle.signature)
               : sigstore::VerifySha256Digest(key, sha256, bundle.signature);
}

// What the signature is said to be over: the digest a message signature
// names, or the subjects of the envelope's in-toto statement.
std::optional<std::string> ContentProblem(const Bundle& bundle, std::string_view sha256) {
    if (!bundle.envelope) {
        if (bundle.digest && (bundle.digestAlgorithm != "SHA2_256" || *bundle.digest != sha256))
            return "the file is not what was signed";
        return std::nullopt;
    }
    if (bundle.payloadType != "application/vnd.in-toto+json")
        return "its envelope holds no in-toto statement";
    const Json statement = Json::parse(bundle.payload, nullptr, false);
    const Json& subjects = MemberOrNull(statement, "subject");
    const std::string hex = Hex(sha256);
    for (const Json& subject : subjects.is_array() ? subjects : Json::array()) {
        if (Text(MemberOrNull(subject, "digest"), "sha256") == hex)
            return std::nullopt;
    }
    return "its statement does not name this file";
}

} // namespace

bool LooksLikeSigstoreBundle(std::string_view text) {
    // A JSON object that names a bundle media type; where the writer put
    // that member among the others is its own choice.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && text[start] == '{' &&
           text.find("application/vnd.dev.sigstore.bundle") != std::string_view::npos;
}

std::string_view BuiltInSigstoreRoot() {
    return SigstoreTrustedRootJson();
}

bool IsSigstoreTrustedRoot(std::string_view text) {
    const std::optional<TrustedRoot> root = ReadTrustedRoot(text);
    return root && !root->logs.empty();
}

bool ReadSigstorePublicKey(std::string_view pem, std::string& fingerprint) {
    const std::optional<std::string> der = sigstore::PublicKeyFromPem(pem);
    if (!der)
        return false;
    fingerprint = Hex(sigstore::Sha256(*der));
    return true;
}

SigstoreCheck VerifySigstoreBundle(std::string_view text, std::string_view trustedRoot,
                                   std::string_view sha256,
                                   const std::vector<std::string>& managedKeys) {
    SigstoreCheck check;
    if (!sigstore::CryptoAvailable()) {
        check.status = SigstoreStatus::Unavailable;
        return check;
    }
    check.status = SigstoreStatus::Unreadable;
    const std::optional<TrustedRoot> root = ReadTrustedRoot(trustedRoot);
    if (!root) {
        check.problem = "the trusted root cannot be read";
        return check;
    }
    const std::optional<Bundle> bundle = ReadBundle(text, check.problem);
    if (!bundle)
        return check;

    if (const auto problem = ContentProblem(*bundle, sha256))
        return Failed(*problem);

    // Who signed: the certificate's key, or the managed key that verifies.
    Signer signer;
    std::optional<sigstore::Certificate> leaf;
    if (!bundle->certificates.empty()) {
        leaf = sigstore::ReadCertificate(bundle->certificates.front());
        const std::optional<std::string> key =
            leaf ? sigstore::CertificateKey(leaf->der) : std::nullopt;
        if (!key) {
            check.problem = "has a certificate that cannot be read";
            return check;
        }
        for (std::size_t i = 1; i < bundle->certificates.size(); ++i) {
            const auto other = sigstore::ReadCertificate(bundle->certificates[i]);
            if (!other || other->selfIssued)
                return Failed("its certificate chain carries a root of its own");
        }
        if (leaf->authority)
            return Failed("its certificate is a certificate authority's");
        signer = {leaf->der, *key};
        if (!SignatureHolds(*bundle, signer.key, sha256))
            return Failed(bundle->envelope ? "its envelope's signature is not its certificate's"
                                           : "its signature is not over this file");
    } else {
        for (const std::string& pem : managedKeys) {
            const std::optional<std::string> key = sigstore::PublicKeyFromPem(pem);
            if (key && SignatureHolds(*bundle, *key, sha256)) {
                signer.key = *key;
                break;
            }
        }
        if (signer.key.empty()) {
            check.status = SigstoreStatus::NoKey;
            check.problem = "it was made with a key that was not given";
            return check;
        }
    }

    // The log's entries and the timestamps: each must hold, and together
    // they say when it was signed.
    if (bundle->entries.empty())
        return Failed("it has no transparency log entry");
    std::vector<std::int64_t> times;
    for (const LogEntry& entry : bundle->entries) {
        if (const auto problem = CheckEntry(entry, *bundle, signer, sha256, *root, times))
            return Failed(*problem);
    }
    for (const std::string& stamp : bundle->timestamps) {
        std::string problem =
            "a timestamp in it is by no timestamp authority the trusted root knows";
        std::optional<std::int64_t> at;
        for (const Authority& authority : root->timestampAuthorities) {
            at = sigstore::VerifyTimestamp(stamp, bundle->signature, authority.chain, problem);
            if (at && !authority.window.Holds(*at)) {
                problem = "a timestamp in it is outside its authority's time";
                at.reset();
            }
            if (at)
                break;
        }
        if (!at)
            return Failed(problem);
        times.push_back(*at);
    }
    if (times.empty())
        return Failed("nothing in it vouches for when it was signed");

    if (leaf) {
        for (const std::int64_t at : times) {
            if (at < leaf->notBefore || at > leaf->notAfter)
                return Failed("it was signed outside its certificate's time");
        }
        std::string issuerKey;
        bool chained = false;
        for (const Authority& authority : root->certificateAuthorities) {
            chained = authority.window.Holds(times.front()) &&
                      sigstore::VerifyChain(leaf->der, authority.chain, times.front(), issuerKey);
            if (chained)
                break;
        }
        if (!chained)
            return Failed(
                "its certificate is from no certificate authority the trusted root knows");
        std::string problem;
        if (!sigstore::VerifyEmbeddedSct(leaf->der, issuerKey, root->ctLogs, problem))
            return Failed(problem);
        check.identity = leaf->identity;
        check.issuer = leaf->issuer;
    } else {
        check.keyFingerprint = Hex(sigstore::Sha256(signer.key));
    }
    check.status = SigstoreStatus::Verified;
    check.signedAt = *std::min_element(times.begin(), times.end());
    return check;
}

} // namespace tamsel
