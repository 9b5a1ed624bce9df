#include "core/signature/SigstoreBundle.h"

#include <algorithm>
#include <chrono>

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/SigstoreCrypto.h"
#include "core/signature/SigstoreData.h"

namespace tamsel {

std::string_view SigstoreTrustedRootJson(); // generated from res/sigstore/trusted_root.json

namespace {

using sigstore::Authority;
using sigstore::Bundle;
using sigstore::Bytes;
using sigstore::InclusionProof;
using sigstore::Json;
using sigstore::LogEntry;
using sigstore::LogKey;
using sigstore::Member;
using sigstore::MemberOrNull;
using sigstore::ReadBundle;
using sigstore::ReadTrustedRoot;
using sigstore::Text;
using sigstore::TrustedRoot;
using sigstore::Window;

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
        // The log keeps the payload's digest, not the payload: where a body
        // still carries it, it must be this one.
        const std::optional<std::string> payload = Text(envelope, "payload");
        return bundle.envelope && Text(envelope, "payloadType") == bundle.payloadType &&
               (!payload || SameBytes(payload, bundle.payload)) &&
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
// the key; other lines are witnesses' cosignatures). The origin and the
// signer's name are the log's own, where the trusted root says where the
// log is: Rekor's "rekor.sigstore.dev - 1193050959916656506", or the host
// alone.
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
    const std::string_view origin = lines[0].substr(0, lines[0].find(" - "));
    if (!log.host.empty() && origin != log.host)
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
        const std::string_view name = line.substr(kDash.size(), space - kDash.size());
        if (!log.host.empty() && name != log.host)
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

// One log entry by the log of the root that log is.
std::optional<std::string> CheckEntryOfLog(const LogEntry& entry, const Bundle& bundle,
                                           const Signer& signer, std::string_view sha256,
                                           const LogKey& log, std::int64_t now,
                                           std::vector<std::int64_t>& times) {
    if (!BodyMatches(entry, bundle, signer, sha256))
        return "its log entry is not of this signature over this file";
    if (bundle.minor == 1 && !entry.promise)
        return "its log entry has no signed entry timestamp";
    if (bundle.minor >= 2 && (!entry.proof || !entry.proof->checkpoint))
        return "its log entry has no inclusion proof up to a checkpoint";
    if (entry.promise) {
        if (entry.integratedTime == 0 || !PromiseHolds(entry, log))
            return "its log entry's signed timestamp is not the log's";
        if (!Window{log.start, log.end}.Holds(entry.integratedTime))
            return "its log entry's time is outside its log's key's time";
        if (entry.integratedTime > now + 60)
            return "its log entry's time is in the future";
        times.push_back(entry.integratedTime);
    }
    if (entry.proof) {
        if (RootFromProof(*entry.proof, entry.body) != entry.proof->root)
            return "its log entry's inclusion proof does not lead to the tree head";
        if (entry.proof->checkpoint &&
            !CheckpointHolds(*entry.proof->checkpoint, log, *entry.proof))
            return "its log's checkpoint is not signed by the log or not of this tree";
    }
    return std::nullopt;
}

// One log entry: a log the root knows, a body that is this signature's, and
// the log's word for it. A signed entry timestamp adds its time to times.
std::optional<std::string> CheckEntry(const LogEntry& entry, const Bundle& bundle,
                                      const Signer& signer, std::string_view sha256,
                                      const TrustedRoot& root, std::int64_t now,
                                      std::vector<std::int64_t>& times) {
    // A log the root names more than once (its key kept, its window moved)
    // is any of them whose window holds the entry's time.
    std::optional<std::string> problem =
        "its log entry is from a log the trusted root does not know";
    for (const LogKey& log : root.logs) {
        if (log.keyId != entry.logId)
            continue;
        std::vector<std::int64_t> vouched;
        problem = CheckEntryOfLog(entry, bundle, signer, sha256, log, now, vouched);
        if (!problem) {
            times.insert(times.end(), vouched.begin(), vouched.end());
            return std::nullopt;
        }
    }
    return problem;
}

// The signature itself, by key: over the file's digest, or over the
// envelope.
bool SignatureHolds(const Bundle& bundle, const std::string& key, std::string_view sha256) {
    return bundle.envelope
               ? sigstore::VerifyMessage(key, PreAuthentication(bundle), bundle.signature)
               : sigstore::VerifySha256Digest(key, sha256, bundle.signature);
}

// What the signature is said to be over: the digest a message signature
// names, or the subjects of the envelope's in-toto statement. A subject
// names the file when its strongest digest Tamsel can take is the file's.
std::optional<std::string> ContentProblem(const Bundle& bundle, std::string_view sha256,
                                          const ArtifactDigest& digestOf) {
    if (!bundle.envelope) {
        if (bundle.digestAlgorithm != "SHA2_256" || bundle.digest != sha256)
            return "the file is not what was signed";
        return std::nullopt;
    }
    if (bundle.payloadType != "application/vnd.in-toto+json")
        return "its envelope holds no in-toto statement";
    const Json statement = Json::parse(bundle.payload, nullptr, false);
    const Json& subjects = MemberOrNull(statement, "subject");
    static constexpr std::pair<const char*, Algorithm> kStrongestFirst[] = {
        {"sha512", Algorithm::SHA512},
        {"sha384", Algorithm::SHA384},
        {"sha256", Algorithm::SHA256}};
    for (const Json& subject : subjects.is_array() ? subjects : Json::array()) {
        const Json& digests = MemberOrNull(subject, "digest");
        for (const auto& [name, algorithm] : kStrongestFirst) {
            const std::optional<std::string> named = Text(digests, name);
            if (!named)
                continue;
            const std::optional<std::string> digest = digestOf(algorithm);
            if (digest && EqualIgnoringAsciiCase(*named, Hex(*digest)))
                return std::nullopt;
            break;
        }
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
                                   const ArtifactDigest& digestOf, std::int64_t now,
                                   const std::vector<std::string>& managedKeys) {
    SigstoreCheck check;
    check.status = SigstoreStatus::Unreadable;
    const std::optional<TrustedRoot> root = ReadTrustedRoot(trustedRoot);
    if (!root) {
        check.problem = "the trusted root cannot be read";
        return check;
    }
    const std::optional<Bundle> bundle = ReadBundle(text, check.problem);
    if (!bundle)
        return check;

    // A message signature is over the file's SHA-256; an envelope's
    // statement names the digests it names.
    std::string sha256;
    if (!bundle->envelope) {
        const std::optional<std::string> digest = digestOf(Algorithm::SHA256);
        if (!digest) {
            check.problem = "its file could not be hashed";
            return check;
        }
        sha256 = *digest;
    }
    if (const auto problem = ContentProblem(*bundle, sha256, digestOf))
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
        // The certificates after the first are not used: only the trusted
        // root's authorities can vouch for it.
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
        if (const auto problem = CheckEntry(entry, *bundle, signer, sha256, *root, now, times))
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
        // At every time something vouches for, not only the first: which
        // one comes first in the bundle must not change the verdict.
        std::string issuerKey;
        for (const std::int64_t at : times) {
            bool chained = false;
            for (const Authority& authority : root->certificateAuthorities) {
                chained = authority.window.Holds(at) &&
                          sigstore::VerifyChain(leaf->der, authority.chain, at, issuerKey);
                if (chained)
                    break;
            }
            if (!chained)
                return Failed(
                    "its certificate is from no certificate authority the trusted root knows");
        }
        std::string problem;
        if (!sigstore::VerifyEmbeddedSct(leaf->der, issuerKey, root->ctLogs, problem))
            return Failed(problem);
        check.identity = leaf->identity;
        check.issuer = leaf->issuer;
        check.buildSigner = leaf->buildSigner;
        check.repository = leaf->sourceRepository;
        check.ref = leaf->sourceRef;
        check.owner = leaf->owner;
    } else {
        check.keyFingerprint = Hex(sigstore::Sha256(signer.key));
    }
    check.status = SigstoreStatus::Verified;
    check.signedAt = *std::min_element(times.begin(), times.end());
    return check;
}

} // namespace tamsel
