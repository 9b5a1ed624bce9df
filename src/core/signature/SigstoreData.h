// What a Sigstore bundle and a trusted root say, read from their JSON into
// plain data, without exceptions: used by SigstoreBundle.cpp, which checks
// it. Nothing here judges a signature.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/signature/SigstoreCrypto.h"

namespace tamsel::sigstore {

using Json = nlohmann::json;

// A member of a JSON object; nothing (or null) where it is missing or the
// value is no object. Text: a string member; Bytes: a base64 one, decoded.
const Json* Member(const Json& object, const char* key);
const Json& MemberOrNull(const Json& object, const char* key);
std::optional<std::string> Text(const Json& object, const char* key);
std::optional<std::string> Bytes(const Json& object, const char* key);
// Bytes as protobuf's JSON writes them: base64, standard or URL-safe,
// padded or not.
std::optional<std::string> ProtobufBytes(std::string_view text);

// A time the trusted root gives a key or an authority: from start to end,
// both included; a side not given is open.
struct Window {
    std::optional<std::int64_t> start, end;
    bool Holds(std::int64_t at) const { return (!start || *start <= at) && (!end || at <= *end); }
};

// A certificate or timestamp authority of the trusted root.
struct Authority {
    std::vector<std::string> chain; // DER, leaf first, root last
    Window window;
};

// What a trusted root names: transparency logs, certificate transparency
// logs, certificate authorities and timestamp authorities.
struct TrustedRoot {
    std::vector<LogKey> logs, ctLogs;
    std::vector<Authority> certificateAuthorities, timestampAuthorities;
};

// Where an entry stands in its log's tree (RFC 6962), and the checkpoint
// that signs the tree's head.
struct InclusionProof {
    std::int64_t index = 0, size = 0;
    std::string root;
    std::vector<std::string> hashes;
    std::optional<std::string> checkpoint;
};

// One transparency log entry of a bundle.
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

// What a bundle holds: the certificates (none for a managed key), its log
// entries and timestamps, and the signature over the file (with the digest
// it names) or over a DSSE envelope.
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

// A trusted root's text; nothing for a text that is no JSON object. Logs it
// gives without their key's start are left out.
std::optional<TrustedRoot> ReadTrustedRoot(std::string_view text);

// A bundle's text; nothing, with why in error, for anything else.
std::optional<Bundle> ReadBundle(std::string_view text, std::string& error);

} // namespace tamsel::sigstore
