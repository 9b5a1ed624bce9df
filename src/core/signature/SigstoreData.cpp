#include "core/signature/SigstoreData.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "core/signature/Ed25519Signature.h"

namespace tamsel::sigstore {

// The JSON a bundle and a trusted root are written in, read without
// exceptions: nothing wherever a member is missing or of another type. As
// protobuf's JSON mapping has it, a member that is null is not there
// (npm's bundles of 2023 write "inclusionProof": null).
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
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
    return text ? ProtobufBytes(*text) : std::nullopt;
}

std::optional<std::string> ProtobufBytes(std::string_view text) {
    // Protobuf's JSON takes the standard alphabet or the URL-safe one, with
    // or without padding; line breaks are no part of it.
    std::string standard;
    standard.reserve(text.size() + 3);
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        standard += c == '-' ? '+' : c == '_' ? '/' : c;
    }
    if (standard.empty())
        return std::string();
    while (standard.size() % 4 != 0)
        standard += '=';
    return DecodeBase64(standard);
}

namespace {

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
    std::int64_t number = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (problem != std::errc() || end != text.data() + text.size() || text.empty() ||
        text.front() == '+')
        return std::nullopt;
    return number;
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

// A window as the trusted root gives it: a side it does not give is open.
// Nothing for a time that is none.
std::optional<Window> ReadWindow(const Json& validFor) {
    Window window;
    if (const std::optional<std::string> start = Text(validFor, "start")) {
        if (!(window.start = Rfc3339(*start)))
            return std::nullopt;
    }
    if (const std::optional<std::string> end = Text(validFor, "end")) {
        if (!(window.end = Rfc3339(*end)))
            return std::nullopt;
    }
    return window;
}

// The host of an address ("https://rekor.sigstore.dev/api" gives
// "rekor.sigstore.dev"): what a log's checkpoints name as their origin.
std::string HostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    return std::string(url.substr(0, url.find_first_of("/:?#")));
}

std::vector<LogKey> ReadLogs(const Json& list) {
    std::vector<LogKey> logs;
    if (!list.is_array())
        return logs;
    for (const Json& entry : list) {
        const Json& publicKey = MemberOrNull(entry, "publicKey");
        const std::optional<std::string> raw = Bytes(publicKey, "rawBytes");
        const std::optional<std::string> keyId = Bytes(MemberOrNull(entry, "logId"), "keyId");
        const std::optional<Window> window = ReadWindow(MemberOrNull(publicKey, "validFor"));
        // A log's key must say from when: one that does not is not used.
        if (!raw || !keyId || !window || !window->start)
            continue;
        const std::optional<std::string> key = sigstore::PublicKeyDer(*raw);
        if (key)
            logs.push_back({*keyId, *key, window->start, window->end,
                            HostOf(Text(entry, "baseUrl").value_or(""))});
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
            hash.is_string() ? ProtobufBytes(hash.get<std::string>()) : std::nullopt;
        if (!bytes || bytes->size() != 32) {
            error = "has an inclusion proof with a hash that is none";
            return std::nullopt;
        }
        proof.hashes.push_back(std::move(*bytes));
    }
    proof.checkpoint = Text(MemberOrNull(json, "checkpoint"), "envelope");
    if (!proof.checkpoint || proof.checkpoint->empty()) {
        error = "has an inclusion proof without the checkpoint it leads to";
        return std::nullopt;
    }
    return proof;
}

std::optional<LogEntry> ReadEntry(const Json& json, std::string& error) {
    LogEntry entry;
    const auto logId = Bytes(MemberOrNull(json, "logId"), "keyId");
    const auto index = Number(json, "logIndex");
    const Json& kindVersion = MemberOrNull(json, "kindVersion");
    const auto kind = Text(kindVersion, "kind"), version = Text(kindVersion, "version");
    const auto bodyText = Text(json, "canonicalizedBody");
    const auto body = bodyText ? ProtobufBytes(*bodyText) : std::nullopt;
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

} // namespace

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
    // What the bundle schema keeps apart (a oneof) is never given twice.
    const Json& material = MemberOrNull(json, "verificationMaterial");
    const auto given = [](const Json& object, std::initializer_list<const char*> keys) {
        return std::count_if(keys.begin(), keys.end(),
                             [&](const char* key) { return Member(object, key) != nullptr; });
    };
    if (given(material, {"certificate", "x509CertificateChain", "publicKey"}) > 1) {
        error = "names more than one of a certificate, a certificate chain and a key";
        return std::nullopt;
    }
    if (given(json, {"messageSignature", "dsseEnvelope"}) > 1) {
        error = "holds both a message signature and an envelope";
        return std::nullopt;
    }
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
    std::set<std::pair<std::string, std::int64_t>> seen;
    for (const Json& entry : entries.is_array() ? entries : Json::array()) {
        std::optional<LogEntry> read = ReadEntry(entry, error);
        if (!read)
            return std::nullopt;
        // One entry counted twice would count as two logs' word.
        if (!seen.emplace(read->logId, read->index).second) {
            error = "has the same log entry twice";
            return std::nullopt;
        }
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
        const Json& digest = MemberOrNull(*message, "messageDigest");
        bundle.digestAlgorithm = Text(digest, "algorithm");
        bundle.digest = Bytes(digest, "digest");
        if (!bundle.digestAlgorithm || !bundle.digest) {
            error = "has a message signature without the digest it signs";
            return std::nullopt;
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

} // namespace tamsel::sigstore
