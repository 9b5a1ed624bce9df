#include "core/signature/SigstoreDecision.h"

#include "core/signature/SigstoreBundle.h"

#include <cctype>

#include "core/text/VisibleText.h"

namespace tamsel {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Whether a bundle that verified was signed by a GitHub Actions workflow
// of repository ("OWNER/NAME", as GitHub spells names: in any case) while
// it built one of the repository's tags: the workflow itself in that
// repository, the certificate's repository and owner its, the ref a tag.
// A fork of the same name is another owner's.
bool BuiltBy(const SigstoreCheck& check, std::string_view repository) {
    const std::size_t slash = repository.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == repository.size() ||
        repository.find('/', slash + 1) != std::string_view::npos)
        return false;
    const std::string home = "https://github.com/" + Lower(repository);
    const std::string owner = "https://github.com/" + Lower(repository.substr(0, slash));
    return check.issuer == "https://token.actions.githubusercontent.com" &&
           Lower(check.repository) == home && Lower(check.owner) == owner &&
           Lower(check.identity).starts_with(home + "/") && check.ref.starts_with("refs/tags/");
}

// A CI workflow's build, as the good line says it: "built by
// github.com/OWNER/NAME's workflow .github/workflows/release.yml on
// refs/tags/v1.0".
std::string BuildWords(const SigstoreCheck& check) {
    std::string repository = check.repository;
    if (repository.starts_with("https://"))
        repository.erase(0, 8);
    std::string workflow = check.buildSigner.empty() ? check.identity : check.buildSigner;
    if (const std::size_t at = workflow.find('@'); at != std::string::npos)
        workflow.erase(at);
    if (Lower(workflow).starts_with(Lower(check.repository) + "/"))
        workflow.erase(0, check.repository.size() + 1);
    return "built by " + VisibleText(repository) + "'s workflow " + VisibleText(workflow) + " on " +
           VisibleText(check.ref);
}

} // namespace

ListSignature CheckSigstore(std::string_view bundle, const ArtifactDigest& digestOf,
                            const KeySet& keys, const ListPolicy& policy,
                            const std::vector<std::string>& names, std::string file,
                            std::int64_t now) {
    ListSignature result;
    result.tool = "Sigstore";
    result.signatureFile = std::move(file);
    std::vector<std::string> managedKeys;
    for (const TrustedSigstoreSigner& signer : keys.sigstore) {
        if (!signer.keyPem.empty())
            managedKeys.push_back(signer.keyPem);
    }
    const SigstoreCheck check = VerifySigstoreBundle(
        bundle, policy.trustedRoot ? std::string_view(*policy.trustedRoot) : BuiltInSigstoreRoot(),
        digestOf, now, managedKeys);
    result.keyId = check.identity;
    result.made = check.signedAt;
    result.signer = check.issuer;
    switch (check.status) {
    case SigstoreStatus::Unreadable:
        result.outcome = SignatureOutcome::Unreadable;
        result.problem = check.problem;
        return result;
    case SigstoreStatus::NoKey:
        result.outcome = keys.given ? SignatureOutcome::OtherKey : SignatureOutcome::NoKey;
        result.note = check.problem;
        return result;
    case SigstoreStatus::Failed:
        result.outcome = SignatureOutcome::Bad;
        result.note = check.problem;
        return result;
    case SigstoreStatus::Verified:
        break;
    }
    if (!check.keyFingerprint.empty()) {
        // Only a key that counts can have verified a managed key's bundle.
        result.fingerprint = check.keyFingerprint;
        result.outcome = SignatureOutcome::Good;
        for (const TrustedSigstoreSigner& signer : keys.sigstore) {
            if (!signer.keyPem.empty())
                result.source = SourceWords(signer.source, signer.sourceName);
        }
        return result;
    }
    std::string outside; // a publisher's identity, for other files than these
    for (const TrustedSigstoreSigner& signer : keys.sigstore) {
        const bool matches = !signer.repository.empty()
                                 ? BuiltBy(check, signer.repository)
                                 : signer.keyPem.empty() && signer.identity == check.identity &&
                                       signer.issuer == check.issuer;
        if (!matches)
            continue;
        if (signer.scope && !signer.scope->Cover(names)) {
            outside = signer.scope->WhyNot(names);
            continue;
        }
        result.outcome = SignatureOutcome::Good;
        result.publisher = signer.scope;
        // What a CI workflow's certificate says of its build.
        if (!check.repository.empty() && !check.ref.empty())
            result.note = BuildWords(check);
        result.source = signer.source == KeySource::Given && !signer.repository.empty()
                            ? "a workflow of the repository given"
                        : signer.source == KeySource::Given ? "the identity given"
                        : signer.source == KeySource::Publisher
                            ? signer.sourceName
                            : "an identity you trusted in Tamsel";
        return result;
    }
    result.outcome = keys.given ? SignatureOutcome::OtherKey : SignatureOutcome::NoKey;
    if (!outside.empty())
        result.note = std::move(outside);
    return result;
}

std::optional<ListSignature> DetachedSigstorePair(const std::string& signature,
                                                  std::string_view text, FileSystem& files) {
    if (!signature.ends_with(".sig"))
        return std::nullopt;
    const std::string stem = signature.substr(0, signature.size() - 4);
    const bool certificate = files.Stat(stem + ".pem").kind == EntryKind::Regular ||
                             files.Stat(stem + ".cert").kind == EntryKind::Regular ||
                             files.Stat(stem + ".crt").kind == EntryKind::Regular;
    const std::string_view trimmed = text.substr(0, text.find_last_not_of("\r\n") + 1);
    if (!certificate || trimmed.empty() || !DecodeBase64(trimmed))
        return std::nullopt;
    ListSignature result;
    result.tool = "Sigstore";
    result.signatureFile = signature;
    result.outcome = SignatureOutcome::Unavailable;
    result.note = "a signature with its certificate beside it carries no transparency log entry, "
                  "so when it was made cannot be checked offline; its bundle "
                  "(.sigstore.json) can be";
    return result;
}

} // namespace tamsel
