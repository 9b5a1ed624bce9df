#include "core/signature/ListSignature.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "core/checksum/ChecksumLine.h"
#include "core/hashing/ProviderDigest.h"
#include "core/io/NativePath.h"
#include "core/io/WholeFile.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/OpenPgpSignature.h"
#include "core/signature/SigstoreBundle.h"
#include "core/signature/SigstoreDecision.h"
#include "core/signature/SshSignature.h"
#include "core/text/VisibleText.h"

namespace tamsel {
namespace {

constexpr const char* kSignatureSuffixes[] = {".minisig", ".sig",           ".gpg",      ".asc",
                                              ".sign",    ".sigstore.json", ".sigstore", ".bundle"};
// A download's own signature: a Sigstore bundle, or an SSH signature.
constexpr const char* kFileSignatureSuffixes[] = {".sigstore.json", ".sigstore", ".bundle",
                                                  ".sig",           ".asc",      ".gpg"};
constexpr std::string_view kEmbedded = "untrusted comment: ";
// Why a signature went unjudged when the cryptographic library refused it.
constexpr std::string_view kLibraryFailed = "the cryptographic library could not check it";

// The problem is worded to follow a colon, since DescribeSignature writes "signature NAME: cannot
// be read", or "its signature: ..." when the file name is empty.
ListSignature Unreadable(std::string tool, std::string file, std::string problem) {
    ListSignature result;
    result.outcome = SignatureOutcome::Unreadable;
    result.tool = std::move(tool);
    result.signatureFile = std::move(file);
    result.problem = std::move(problem);
    return result;
}

// Which of two outcomes for the same list says more: a good signature
// wins; then a bad one by a key that counts, whatever else lies beside.
int Weight(SignatureOutcome outcome) {
    // Only the order of the numbers matters. A Bad .minisig (5) beside a Good .asc (6) gives Good,
    // while a Bad one beside an OtherKey (4) stays Bad. None weighs least, so an outcome from a
    // real signature file outranks it.
    switch (outcome) {
    case SignatureOutcome::Good:
        return 6;
    case SignatureOutcome::Bad:
        return 5;
    case SignatureOutcome::OtherKey:
        return 4;
    case SignatureOutcome::Unreadable:
        return 3;
    case SignatureOutcome::NoKey:
        return 2;
    case SignatureOutcome::Unavailable:
        return 1;
    case SignatureOutcome::None:
        break;
    }
    return 0;
}

int Weight(OpenPgpSignatureStatus::Verdict verdict) {
    using Verdict = OpenPgpSignatureStatus::Verdict;
    // Orders the signatures within one OpenPGP check. NoKey is lowest, so it comes out on top only
    // if no signature in that check has a known key; CheckOpenPgp relies on this to go on to the
    // next source.
    switch (verdict) {
    case Verdict::Good:
        return 3;
    case Verdict::Bad:
        return 2;
    case Verdict::Unreadable:
        return 1;
    case Verdict::NoKey:
        break;
    }
    return 0;
}

// A minisign or signify signature, checked against every key that counts
// and carries its id: two keys sharing an id are two keys.
template <typename Signature, typename Verify>
void CheckEd25519(const Signature& signature, const KeySet& keys, std::string_view message,
                  const std::vector<std::string>& names, Verify verify, ListSignature& result) {
    result.keyId = KeyIdText(signature.keyId);
    bool any = false;
    for (const TrustedEd25519Key& trusted : keys.ed25519) {
        if (trusted.key.keyId != signature.keyId || (trusted.scope && !trusted.scope->Cover(names)))
            continue;
        const SignatureVerdict verdict = verify(signature, trusted.key, message);
        if (verdict == SignatureVerdict::Unavailable) {
            result.outcome = SignatureOutcome::Unavailable;
            result.note = std::string(kLibraryFailed);
            return;
        }
        if (!any || verdict == SignatureVerdict::Good) {
            result.fingerprint = KeyFingerprint(trusted.key);
            result.source = SourceWords(trusted.source, trusted.sourceName);
            result.publisher = trusted.scope;
        }
        any = true;
        if (verdict == SignatureVerdict::Good) {
            result.outcome = SignatureOutcome::Good;
            return;
        }
    }
    if (any) {
        result.outcome = SignatureOutcome::Bad;
        result.note = "the list is not what was signed, or another key with the same id made it";
        return;
    }
    result.outcome = keys.given ? SignatureOutcome::OtherKey : SignatureOutcome::NoKey;
    // A publisher's key that made it, for files not its publisher's, is
    // named with why it does not count.
    for (const TrustedEd25519Key& trusted : keys.ed25519) {
        if (trusted.key.keyId == signature.keyId && trusted.scope &&
            verify(signature, trusted.key, message) == SignatureVerdict::Good) {
            result.fingerprint = KeyFingerprint(trusted.key);
            result.note = trusted.scope->WhyNot(names);
            return;
        }
    }
}

// What gpgv says of the signature that first said status, with the merged
// copy of its key alone; status as it was where the key cannot be merged.
// What gpgv says of a signature with the keys of keyrings: over a list's
// bytes, or over a file read where it lies.
using OpenPgpVerify = std::function<OpenPgpCheck(const std::vector<OpenPgpKeyring>&)>;

OpenPgpSignatureStatus JudgedByMergedKey(const OpenPgpVerify& verify,
                                         const std::vector<OpenPgpKeyring>& copies,
                                         const OpenPgpSignatureStatus& status, bool& unavailable) {
    const std::optional<std::string> merged =
        MergedOpenPgpKey(copies, status.fingerprint, &unavailable);
    if (!merged)
        return status;
    OpenPgpCheck check = verify({{{}, *merged}});
    for (OpenPgpSignatureStatus& again : check.signatures) {
        if (again.fingerprint == status.fingerprint &&
            again.verdict != OpenPgpSignatureStatus::Verdict::NoKey) {
            // The signer's words are the ones the counting keyring gave.
            again.signer = status.signer;
            return again;
        }
    }
    return status;
}

// A path's last part.
std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of("/\\") + 1);
}

// The files a list names, for a publisher's keyring to vouch for; a list
// of one bare hash (FILE.sha256) names the file its own name names.
std::vector<std::string> NamesInList(std::string_view text, const std::string& list) {
    std::vector<std::string> names;
    ChecksumListReader reader = ChecksumListReader::ForList(list);
    for (const std::string_view line : SplitLines(text)) {
        if (const std::optional<ChecksumLine> read = reader.Read(line);
            read && read->fileName && read->Valid())
            names.push_back(*read->fileName);
    }
    if (names.empty() && !list.empty() && list != "-") {
        const std::string name = list.substr(list.find_last_of("/\\") + 1);
        names.push_back(name.substr(0, name.rfind('.')));
    }
    return names;
}

// The names a signer of the publisher table must vouch for: those the list
// names, and the download its hash is taken for.
std::vector<std::string> ScopeNames(std::string_view text, const std::string& list,
                                    const std::string& download) {
    std::vector<std::string> names = NamesInList(text, list);
    if (!download.empty())
        names.push_back(download);
    return names;
}

// Why a key of group that made a good signature does not count, by the
// rules of the source it came from; empty when it counts. names: the files
// the signed list names.
std::string WhyNotCounting(const TrustedKeyrings& group, const OpenPgpSignatureStatus& status,
                           const std::vector<std::string>& names) {
    // A key file that lay beside the download vouches for nothing by
    // being there: only the publisher table can make its key count.
    if (group.source == KeySource::Beside)
        return "its key is in " + VisibleText(NameOf(group.sourceName)) +
               ", a key file beside the list, which Tamsel's publisher table does not pin: trust "
               "it only if the publisher gives its fingerprint on its own web site";
    // A key imported into the user's keyring for any reason vouches for
    // nothing by being there: it counts as GnuPG would count it.
    if (group.source == KeySource::UserKeyring &&
        !HeldValidByGnuPG(group.keyrings.front().path, status.fingerprint, status.made))
        return "its key is in your GnuPG keyring, but GnuPG does not hold it valid: neither you "
               "nor a key you trust has certified it";
    if (!group.system)
        return {};
    // A system's keyring says who a publisher's keys are, not that they
    // may vouch for everything.
    const SystemKeyring& system = *group.system;
    if (!VouchesFor(system, names))
        return "its key is in your system's " + system.name + ", which vouches only for " +
               system.publisher + "'s own files, and not for this one";
    if (!system.trustedList.empty()) {
        const std::optional<std::string> text =
            ReadSmallFile(system.trustedList, SystemFileSystem());
        const std::vector<std::string> masters = FingerprintList(text.value_or(""));
        constexpr std::size_t kCertificationsNeeded = 3;
        if (std::find(masters.begin(), masters.end(), status.fingerprint) == masters.end() &&
            CertifiedBy(group.keyrings.front().path, status.fingerprint, masters) <
                kCertificationsNeeded)
            return "its key is in your system's " + system.name +
                   ", but not certified by three "
                   "of " +
                   system.publisher + "'s master keys";
    }
    return {};
}

// An OpenPGP signature (detached, or the list clearsigned) of the list at
// list: gpgv is asked with the keys of each source in turn. Every signature
// of every source is weighed: one good signature by a key that counts
// makes the list good, whatever else the file or an earlier source holds;
// else a bad one by a key that counts decides; else what is said of a key
// that is there but does not count, or of the first unknown key.
ListSignature CheckOpenPgp(const OpenPgpVerify& verify, std::string_view message, bool detached,
                           const KeySet& keys, std::string file, const std::string& list,
                           const std::string& download) {
    ListSignature result;
    result.tool = "OpenPGP";
    result.signatureFile = std::move(file);
    std::vector<const TrustedKeyrings*> groups;
    for (const TrustedKeyrings& group : keys.openPgp)
        groups.push_back(&group);
    static const TrustedKeyrings kNone;
    if (groups.empty())
        groups.push_back(&kNone); // still asked: for what the signature names
    std::optional<OpenPgpCheck> unknown;
    std::optional<ListSignature>
        refused;                       // the first bad or unreadable verdict by a key that counts
    std::optional<ListSignature> held; // the first good one by a key that does not count
    for (const TrustedKeyrings* group : groups) {
        OpenPgpCheck check = verify(group->keyrings);
        if (!check.available) {
            result.outcome = SignatureOutcome::Unavailable;
            result.note = "GnuPG's gpgv, which checks OpenPGP signatures, cannot be found or "
                          "started here";
            return result;
        }
        if (check.signatures.empty()) {
            result.outcome = SignatureOutcome::Unreadable;
            result.problem = check.problem;
            return result;
        }
        const std::string& covered = detached ? std::string(message) : check.signedText;
        const auto named = [&](const OpenPgpSignatureStatus& status) {
            ListSignature one = result;
            one.keyId = status.fingerprint;
            one.fingerprint = status.fingerprint;
            one.signer = status.signer;
            one.note = status.note;
            one.made = status.made;
            one.textOutside = check.textOutside;
            return one;
        };
        std::vector<const OpenPgpSignatureStatus*> byWeight;
        for (const OpenPgpSignatureStatus& status : check.signatures)
            byWeight.push_back(&status);
        std::stable_sort(byWeight.begin(), byWeight.end(), [](const auto* a, const auto* b) {
            return Weight(a->verdict) > Weight(b->verdict);
        });
        for (const OpenPgpSignatureStatus* status : byWeight) {
            using Verdict = OpenPgpSignatureStatus::Verdict;
            if (status->verdict == Verdict::NoKey) {
                if (!unknown)
                    unknown = check;
                continue;
            }
            std::string source = SourceWords(group->source, group->sourceName);
            std::optional<PublisherFiles> publisher; // a key the publisher table pins
            if (status->verdict == Verdict::Good) {
                const std::vector<std::string> names = ScopeNames(covered, list, download);
                std::string why = WhyNotCounting(*group, *status, names);
                // A key the publisher table pins counts for its publisher's
                // files, wherever its copy came from, and for no other.
                const auto pin = std::find_if(keys.pinned.begin(), keys.pinned.end(),
                                              [&](const KeySet::PinnedKey& pinned) {
                                                  return pinned.fingerprint == status->fingerprint;
                                              });
                if (!why.empty() && pin != keys.pinned.end()) {
                    why = pin->scope.WhyNot(names);
                    source = pin->words;
                    publisher = pin->scope;
                    if (group->source == KeySource::Beside)
                        source +=
                            " (its key read from " + VisibleText(NameOf(group->sourceName)) + ")";
                }
                if (!why.empty()) {
                    if (!held) {
                        held = named(*status);
                        held->note = std::move(why);
                        if (group->source == KeySource::UserKeyring)
                            held->uncertifiedIn = group->keyrings.front().path;
                        if (group->source == KeySource::Beside && pin == keys.pinned.end())
                            held->keyFileBeside = group->sourceName;
                        if (!detached)
                            held->signedText = check.signedText;
                    }
                    continue;
                }
            }
            // The key as every copy of it says now: a revocation or a new
            // expiry that reached another keyring, or a newer copy, decides.
            OpenPgpSignatureStatus judged = *status;
            bool unmerged = false;
            if (keys.openPgpCopies.size() > 1)
                judged = JudgedByMergedKey(verify, keys.openPgpCopies, *status, unmerged);
            if (unmerged) {
                // Judged by one copy alone, a revocation in another would
                // go unseen: no verdict, rather than a good one that may be
                // false.
                ListSignature unjudged = named(*status);
                unjudged.outcome = SignatureOutcome::Unavailable;
                unjudged.note = "its key's other copies cannot be read here (GnuPG, or a folder "
                                "of Tamsel's own in your cache folder, cannot be had), so whether "
                                "it has been revoked cannot be told";
                return unjudged;
            }
            // A publisher's list of revoked keys revokes its keys wherever
            // they come from.
            for (const auto& [fingerprint, revokedBy] : keys.revoked) {
                if (fingerprint == judged.fingerprint) {
                    judged.verdict = Verdict::Bad;
                    judged.note = "its key is on " + revokedBy + "'s list of revoked keys";
                }
            }
            ListSignature decided = named(judged);
            decided.source = std::move(source);
            decided.publisher = std::move(publisher);
            switch (judged.verdict) {
            case Verdict::Good:
                decided.outcome = SignatureOutcome::Good;
                decided.signedText = covered;
                return decided;
            case Verdict::Bad:
                decided.outcome = SignatureOutcome::Bad;
                break;
            default:
                decided.outcome = SignatureOutcome::Unreadable;
                decided.problem = judged.note;
                decided.source.clear();
                break;
            }
            if (!refused || (refused->outcome != SignatureOutcome::Bad &&
                             decided.outcome == SignatureOutcome::Bad))
                refused = std::move(decided);
        }
    }
    if (refused)
        return *refused;
    result.outcome = keys.given ? SignatureOutcome::OtherKey : SignatureOutcome::NoKey;
    if (held) {
        // Named as the keyring has it, and why it does not count.
        held->outcome = result.outcome;
        return *held;
    }
    // No key that counts made any of them: the first is named.
    result.keyId = unknown->signatures.front().fingerprint;
    result.textOutside = unknown->textOutside;
    if (!detached)
        result.signedText = std::move(unknown->signedText);
    return result;
}

// Why an SSH key that counts may not vouch for a signature checked at now,
// for nameSpace and, when one is asked, as principal; empty when it may. The
// allowed signers file's limits are ssh-keygen's: patterns, both ends of a
// time inclusive.
std::string SshLimit(const AllowedSigner& signer, const ListPolicy& policy, std::int64_t now) {
    if (policy.sshPrincipal && MatchesPatternList(*policy.sshPrincipal, signer.principals) != 1)
        return "the allowed signers file does not let this key sign as \"" +
               VisibleText(*policy.sshPrincipal) + "\"";
    if (signer.validAfter && now < *signer.validAfter)
        return "the allowed signers file lets this key sign only later";
    if (signer.validBefore && now > *signer.validBefore)
        return "the allowed signers file lets this key sign no longer: it has expired";
    if (signer.namespaces && MatchesPatternList(policy.sshNamespace, *signer.namespaces) != 1)
        return "the allowed signers file does not let this key sign for \"" +
               VisibleText(policy.sshNamespace) + "\"";
    return {};
}

// An SSH signature: the key it names must be one that counts, allowed to
// sign now and for the namespace expected; then the signature must hold,
// as verify says (over a list's bytes, or a file's digest).
template <typename Verify>
ListSignature CheckSsh(std::string_view text, const KeySet& keys, const ListPolicy& policy,
                       const std::vector<std::string>& names, std::string file, std::int64_t now,
                       Verify verify) {
    std::string error;
    const std::optional<SshSignature> signature = ReadSshSignature(text, error);
    if (!signature)
        return Unreadable("SSH", std::move(file), error);
    ListSignature result;
    result.tool = "SSH";
    result.signatureFile = std::move(file);
    result.keyId = SshFingerprint(signature->key);
    const TrustedSshKey* chosen = nullptr;
    std::string limit;
    std::string outside; // a publisher's key, for other files than these
    for (const TrustedSshKey& trusted : keys.ssh) {
        if (trusted.signer.key.blob != signature->key.blob)
            continue;
        if (trusted.scope && !trusted.scope->Cover(names)) {
            outside = trusted.scope->WhyNot(names);
            continue;
        }
        // A publisher's key signs for the namespace the table gives it.
        ListPolicy forKey = policy;
        if (trusted.source == KeySource::Publisher && trusted.signer.namespaces)
            forKey.sshNamespace = *trusted.signer.namespaces;
        std::string why = SshLimit(trusted.signer, forKey, now);
        if (chosen == nullptr || why.empty()) {
            chosen = &trusted;
            limit = std::move(why);
        }
        if (limit.empty())
            break;
    }
    if (chosen == nullptr) {
        result.outcome = keys.given ? SignatureOutcome::OtherKey : SignatureOutcome::NoKey;
        result.note = std::move(outside);
        return result;
    }
    result.signer = chosen->signer.principals;
    result.source = SourceWords(chosen->source, chosen->sourceName);
    result.publisher = chosen->scope;
    result.outcome = SignatureOutcome::Bad;
    if (!limit.empty()) {
        result.note = std::move(limit);
        return result;
    }
    const std::string& nameSpace =
        chosen->source == KeySource::Publisher && chosen->signer.namespaces
            ? *chosen->signer.namespaces
            : policy.sshNamespace;
    if (signature->nameSpace != nameSpace) {
        result.note = "it was made for \"" + VisibleText(signature->nameSpace) + "\", not for \"" +
                      VisibleText(nameSpace) + "\"";
        return result;
    }
    switch (verify(*signature)) {
    case SignatureVerdict::Good:
        result.outcome = SignatureOutcome::Good;
        break;
    case SignatureVerdict::Unavailable:
        result.outcome = SignatureOutcome::Unavailable;
        result.note = std::string(kLibraryFailed);
        break;
    default:
        break;
    }
    return result;
}

// One signature file's outcome for the list.
ListSignature CheckSignatureFile(const std::string& list, std::string_view listText,
                                 const std::string& file, const KeySet& keys,
                                 const ListPolicy& policy, std::int64_t now, FileSystem& files) {
    const std::optional<std::string> text = ReadSmallFile(file, files);
    if (!text)
        return Unreadable("", file, "cannot be read");
    std::string error;
    ListSignature result;
    result.signatureFile = file;
    const std::vector<std::string> names = ScopeNames(listText, list, policy.download);
    if (const auto minisign = ReadMinisignSignature(*text, error)) {
        result.tool = "minisign";
        result.trustedComment = minisign->trustedComment;
        CheckEd25519(*minisign, keys, listText, names, VerifyMinisign, result);
    } else if (const auto signify = ReadSignifySignature(*text, error);
               signify && !signify->embedded) {
        result.tool = "signify";
        CheckEd25519(*signify, keys, listText, names, VerifySignify, result);
    } else if (LooksLikeSshSignature(*text)) {
        result = CheckSsh(*text, keys, policy, names, file, now,
                          [&](const SshSignature& ssh) { return VerifySsh(ssh, listText); });
    } else if (LooksLikeSigstoreBundle(*text)) {
        result = CheckSigstore(
            *text,
            [&](Algorithm algorithm) { return RawDigest(InfoFor(algorithm).name, listText); }, keys,
            policy, names, file, now);
    } else if (LooksLikeOpenPgp(*text)) {
        return CheckOpenPgp(
            [&](const std::vector<OpenPgpKeyring>& keyrings) {
                return VerifyOpenPgp(listText, *text, keyrings, now);
            },
            listText, true, keys, file, list, policy.download);
    } else if (auto pair = DetachedSigstorePair(file, *text, files)) {
        return std::move(*pair);
    } else {
        return Unreadable("", file, "is no minisign, signify, OpenPGP, SSH or Sigstore signature");
    }
    if (result.outcome == SignatureOutcome::Good)
        result.signedText = std::string(listText);
    return result;
}

} // namespace

std::optional<std::string> SignatureOfFile(const std::string& file, FileSystem& files) {
    for (const char* suffix : kFileSignatureSuffixes) {
        const std::string beside = file + suffix;
        if (files.Stat(beside).kind != EntryKind::Regular)
            continue;
        const std::optional<std::string> text = ReadSmallFile(beside, files);
        if (text && (LooksLikeSigstoreBundle(*text) || LooksLikeSshSignature(*text) ||
                     (LooksLikeOpenPgp(*text) && !IsOpenPgpPublicKey(*text)) ||
                     DetachedSigstorePair(beside, *text, files)))
            return beside;
    }
    return std::nullopt;
}

namespace {

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".")
                                      : file.substr(0, std::max<std::size_t>(slash, 1));
}

} // namespace

bool AttestationsBeside(const std::string& file, FileSystem& files) {
    const std::vector<std::string> names = files.Names(FolderOf(file));
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with("sha256:") && name.ends_with(".jsonl");
    });
}

std::optional<std::string> AttestationsOfFile(const std::string& file, const std::string& sha256,
                                              FileSystem& files) {
    std::string hex = sha256;
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string folder = FolderOf(file);
    const std::string path =
        folder + (folder.ends_with('/') ? "" : "/") + "sha256:" + hex + ".jsonl";
    if (files.StatLink(path).kind != EntryKind::Regular)
        return std::nullopt;
    return path;
}

SignedFile CheckSignedFile(const std::string& file, const std::string& signatureFile,
                           const KeySet& keys, const ListPolicy& policy, DigestProgress& progress,
                           std::stop_token stop, FileSystem& files,
                           const std::optional<std::string>& sha256) {
    SignedFile result;
    const std::int64_t now = files.Now();
    const std::vector<std::string> names{file};
    const std::optional<std::string> text = ReadSmallFile(signatureFile, files);
    if (!text) {
        result.signature = Unreadable("", signatureFile, "cannot be read");
        return result;
    }
    // Hashed as the signature says, then checked over that digest.
    const auto hash = [&](Algorithm algorithm) -> std::optional<std::string> {
        result.algorithm = algorithm;
        if (algorithm == Algorithm::SHA256 && sha256) {
            result.digest = *sha256;
        } else if (HashFile(algorithm, file, result.digest, progress, stop, files) !=
                   DigestStatus::Ok) {
            result.fileUnreadable = true;
            result.digest.clear();
            return std::nullopt;
        }
        unsigned char digest[64];
        const std::optional<std::size_t> size = FromHex(result.digest, digest, sizeof digest);
        if (!size)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(digest), *size);
    };
    if (signatureFile.ends_with(".jsonl")) {
        // GitHub's attestations of the file: a bundle a line, each checked;
        // the one that weighs most decides, a good one first. Hashed by each
        // algorithm a bundle names, once.
        std::map<Algorithm, std::pair<std::optional<std::string>, std::string>> digests;
        std::optional<ListSignature> best;
        Algorithm bestAlgorithm = Algorithm::SHA256;
        // A release has a few: more are not looked at.
        constexpr int kMostBundles = 32;
        int bundles = 0;
        for (std::string_view rest = *text; !rest.empty() && !stop.stop_requested();) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(rest.size(), end + 1));
            if (!LooksLikeSigstoreBundle(line))
                continue;
            if (++bundles > kMostBundles)
                break;
            Algorithm asked = Algorithm::SHA256;
            ListSignature one = CheckSigstore(
                line,
                [&](Algorithm algorithm) {
                    asked = algorithm;
                    if (!digests.contains(algorithm)) {
                        std::optional<std::string> raw = hash(algorithm);
                        digests[algorithm] = {std::move(raw), result.digest};
                    }
                    return digests[algorithm].first;
                },
                keys, policy, names, signatureFile, now);
            if (result.fileUnreadable)
                break;
            if (!best || Weight(one.outcome) > Weight(best->outcome)) {
                best = std::move(one);
                bestAlgorithm = asked;
            }
        }
        if (result.fileUnreadable) {
            result.signature = Unreadable("Sigstore", signatureFile, "was not checked");
            result.signature.outcome = SignatureOutcome::Unavailable;
            return result;
        }
        if (!best) {
            result.signature = Unreadable("Sigstore", signatureFile, "holds no Sigstore bundle");
            return result;
        }
        result.signature = std::move(*best);
        if (digests.contains(bestAlgorithm)) {
            result.algorithm = bestAlgorithm;
            result.digest = digests[bestAlgorithm].second;
        }
    } else if (LooksLikeSigstoreBundle(*text)) {
        // Hashed by the algorithm the bundle names, once each.
        std::map<Algorithm, std::optional<std::string>> digests;
        result.signature = CheckSigstore(
            *text,
            [&](Algorithm algorithm) {
                if (!digests.contains(algorithm))
                    digests[algorithm] = hash(algorithm);
                return digests[algorithm];
            },
            keys, policy, names, signatureFile, now);
        if (result.fileUnreadable) {
            result.signature = Unreadable("Sigstore", signatureFile, "was not checked");
            result.signature.outcome = SignatureOutcome::Unavailable;
            return result;
        }
    } else if (LooksLikeOpenPgp(*text) && !IsOpenPgpPublicKey(*text)) {
        // gpgv reads the file where it lies; then it is hashed, so that the
        // hash box holds the digest of the very bytes it judged: a file
        // that changed in between is not taken.
        const auto stamp = [&] { return StampOf(file, files); };
        const auto before = stamp();
        result.signature = CheckOpenPgp(
            [&](const std::vector<OpenPgpKeyring>& keyrings) {
                return VerifyOpenPgpFile(file, *text, keyrings, now);
            },
            {}, true, WithKeysBeside(keys, file, files), signatureFile, {}, file);
        result.signature.signedText.clear();
        if (result.signature.outcome == SignatureOutcome::Good) {
            if (!hash(Algorithm::SHA256)) {
                result.signature = Unreadable("OpenPGP", signatureFile, "was not checked");
                result.signature.outcome = SignatureOutcome::Unavailable;
                return result;
            }
            if (stamp() != before) {
                result.signature.outcome = SignatureOutcome::Unreadable;
                result.signature.problem = "the file changed while it was checked";
                result.digest.clear();
            }
        }
    } else if (LooksLikeSshSignature(*text)) {
        result.signature =
            CheckSsh(*text, keys, policy, names, signatureFile, now, [&](const SshSignature& ssh) {
                const std::optional<std::string> digest =
                    hash(ssh.hashAlgorithm == "sha256" ? Algorithm::SHA256 : Algorithm::SHA512);
                return digest ? VerifySshDigest(ssh, *digest) : SignatureVerdict::Unavailable;
            });
    } else if (auto pair = DetachedSigstorePair(signatureFile, *text, files)) {
        result.signature = std::move(*pair);
        return result;
    } else {
        result.signature = Unreadable(
            "", signatureFile, "is no OpenPGP or SSH signature nor Sigstore bundle of a file");
        return result;
    }
    if (result.signature.outcome == SignatureOutcome::Bad && result.signature.note.empty())
        result.signature.note = "the file is not what was signed";
    return result;
}

bool IsSignatureFileName(std::string_view name) {
    for (const char* suffix : kSignatureSuffixes) {
        if (name.ends_with(suffix))
            return true;
    }
    return name.ends_with(".pem") || name.ends_with(".cert") || name.ends_with(".crt");
}

bool CarriesSignature(std::string_view text) {
    // Only the form is looked at. A text that passes here may still turn out unreadable or badly
    // signed in CheckListSignature.
    return IsClearsigned(text) || text.starts_with(kEmbedded);
}

bool MayBeSigned(const std::string& list, FileSystem& files) {
    if (list == "-")
        return false;
    for (const char* suffix : kSignatureSuffixes) {
        if (files.Stat(list + suffix).kind == EntryKind::Regular)
            return true;
    }
    // A pipe (tamsel --check <(...)) is read once, by the run itself.
    if (files.Stat(list).kind != EntryKind::Regular)
        return false;
    const std::optional<FileHandle> handle = files.OpenRead(list);
    if (!handle)
        return false;
    // signify's form at the start; OpenPGP's clearsigned form at the start
    // of any line, looked for through the whole list in bounded memory.
    constexpr std::string_view kClearsigned = "\n-----BEGIN PGP SIGNED MESSAGE-----";
    // A read may return fewer bytes than asked, so the start is gathered over several: after a
    // first read of 5 bytes, the next adds up to 14 more.
    std::string start;
    std::string window = "\n"; // the list's start counts as a line's
    std::vector<char> buffer(1 << 16);
    bool found = false;
    // Once found is set, no further read is made. A count of zero or below ends the loop, so a
    // failed read is treated like the end of the list.
    for (std::int64_t count = 0;
         !found && (count = files.Read(*handle, buffer.data(), buffer.size())) > 0;) {
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
        if (start.size() < kEmbedded.size())
            start.append(chunk.substr(0, kEmbedded.size() - start.size()));
        window.append(chunk);
        found = start == kEmbedded || window.find(kClearsigned) != std::string::npos;
        // The last 35 bytes, the marker's length, are kept so that a marker split between two
        // reads is still found: one read may end in "-----BEG" and the next begin with "IN PGP".
        // Trimming must come after the search, and it keeps the window to little more than one
        // buffer.
        if (window.size() > kClearsigned.size())
            window.erase(0, window.size() - kClearsigned.size());
    }
    // The handle is closed by hand, so the loop above must not return early.
    files.Close(*handle);
    return found;
}

ListSignature CheckListSignature(const std::string& list, std::string_view listText,
                                 const ListPolicy& policy, const KeySet& keys, FileSystem& files) {
    const std::optional<std::string>& signature = policy.signature;
    const std::int64_t now = files.Now();
    // OpenPGP's clearsigned form: the signed text inside the list.
    if (!signature && IsClearsigned(listText))
        return CheckOpenPgp(
            [&](const std::vector<OpenPgpKeyring>& keyrings) {
                return VerifyOpenPgp(listText, std::nullopt, keyrings, now);
            },
            listText, false, keys, "", list, policy.download);

    // signify's embedded form: the list is the signature file.
    if (!signature && listText.starts_with(kEmbedded)) {
        std::string error;
        const auto embedded = ReadSignifySignature(listText, error);
        if (!embedded || !embedded->embedded)
            return Unreadable("signify", "", "is not a signify signature with the list in it");
        ListSignature result;
        result.tool = "signify";
        CheckEd25519(*embedded, keys, *embedded->embedded,
                     ScopeNames(*embedded->embedded, list, policy.download), VerifySignify, result);
        if (result.outcome == SignatureOutcome::Good)
            result.signedText = *embedded->embedded;
        return result;
    }

    // Where the caller says, or every signature file beside the list: the
    // one that says most decides, so that a signature by an unknown key put
    // beside a good one cannot hide it.
    if (signature)
        return CheckSignatureFile(list, listText, *signature, keys, policy, now, files);
    ListSignature decided;
    if (list == "-")
        return decided;
    for (const char* suffix : kSignatureSuffixes) {
        const std::string beside = list + suffix;
        if (files.Stat(beside).kind != EntryKind::Regular)
            continue;
        ListSignature result = CheckSignatureFile(list, listText, beside, keys, policy, now, files);
        if (Weight(result.outcome) > Weight(decided.outcome))
            decided = std::move(result);
        if (decided.outcome == SignatureOutcome::Good)
            break;
    }
    return decided;
}

ListDecision DecideList(const std::string& list, std::string listText, const KeySet& keys,
                        const ListPolicy& policy, FileSystem& files) {
    ListDecision decision;
    decision.signature = CheckListSignature(list, listText, policy, keys, files);
    // Giving a key is itself a demand for a signature, even if the policy does not ask for one.
    const bool demanded = keys.given || policy.requireSignature;
    switch (decision.signature.outcome) {
    case SignatureOutcome::Good:
        decision.usable = true;
        // Taken from the signed text and not from listText, so lines outside a clearsigned part
        // never reach the caller.
        decision.text = decision.signature.signedText;
        break;
    // Refused whether or not a signature was demanded: one that is present and fails counts for
    // more than none at all.
    case SignatureOutcome::Bad:
    case SignatureOutcome::OtherKey:
    case SignatureOutcome::Unreadable:
        break;
    case SignatureOutcome::None:
    case SignatureOutcome::NoKey:
    case SignatureOutcome::Unavailable:
        // Unchecked: as good as a hash pasted from the page, unless the
        // caller asked for a signature.
        decision.usable = !demanded;
        // signedText is filled here when a clearsigned list had no known key; then only its inner
        // part is used. Otherwise the list goes on as it came.
        if (decision.usable)
            decision.text = decision.signature.signedText.empty() ? std::move(listText)
                                                                  : decision.signature.signedText;
        break;
    }
    return decision;
}

std::string DescribeSignature(const ListSignature& signature, std::string_view addKey,
                              std::string (*showName)(const std::string&)) {
    std::string by = signature.tool;
    if (signature.tool == "Sigstore") {
        // The certificate's identity and the issuer that vouched for it,
        // in full: that is what the user compares; or the managed key.
        by += " signature";
        if (!signature.keyId.empty()) {
            (by += " by ") += VisibleText(signature.keyId);
            if (!signature.signer.empty())
                (by += " (issuer ") += VisibleText(signature.signer) + ")";
        } else if (!signature.fingerprint.empty()) {
            (by += " by key SHA256:") += signature.fingerprint;
        }
    } else if (signature.tool == "SSH") {
        // Who the allowed signers file says the key is, and the key as
        // ssh-keygen -l prints it.
        by += " signature by ";
        if (!signature.signer.empty())
            (by += VisibleText(signature.signer)) += ", ";
        by += "key ";
        by += signature.keyId;
    } else if (signature.tool == "OpenPGP") {
        // The signer as the key names itself, and the full fingerprint to
        // compare with the publisher's page.
        by += " signature by ";
        if (!signature.signer.empty())
            (by += VisibleText(signature.signer)) += ", ";
        by += "key fingerprint ";
        by += GroupedFingerprint(signature.keyId);
    } else {
        by += " signature by key ";
        by += signature.keyId;
        if (!signature.fingerprint.empty())
            (by += " (fingerprint ") += GroupedFingerprint(signature.fingerprint) + ")";
    }
    if (!signature.source.empty())
        (by += ", ") += signature.source;
    const std::string file = showName != nullptr ? showName(signature.signatureFile)
                                                 : VisibleText(signature.signatureFile);
    std::string words;
    switch (signature.outcome) {
    case SignatureOutcome::None:
        words = "no signature found";
        break;
    case SignatureOutcome::Good:
        words = "good ";
        words += by;
        if (signature.made != 0)
            (words += ", signed ") += UtcTime(signature.made);
        if (!signature.signatureFile.empty())
            (words += ", in ") += file;
        if (!signature.trustedComment.empty())
            (words += " (trusted comment: ") += VisibleText(signature.trustedComment) + ")";
        if (!signature.note.empty())
            (words += " (") += signature.note + ")";
        if (signature.textOutside)
            words += "; lines outside the signed part are left out";
        break;
    case SignatureOutcome::Bad:
        words = "BAD ";
        words += by;
        if (!signature.signatureFile.empty())
            (words += ", in ") += file;
        words +=
            signature.note.empty() ? ": the list is not what was signed" : ": " + signature.note;
        break;
    case SignatureOutcome::OtherKey:
        words = by;
        words += signature.tool == "Sigstore" && !signature.keyId.empty()
                     ? ", not by the identity given"
                     : ", not by the key given";
        break;
    case SignatureOutcome::NoKey:
        words = by;
        if (signature.tool == "Sigstore" && signature.keyId.empty())
            words += " not checked: it was made with a key, and no key was given";
        else if (!signature.note.empty())
            words += " not checked: " + signature.note;
        else
            words += signature.tool == "Sigstore"  ? ", not an identity you trust yet"
                     : signature.tool == "OpenPGP" ? " not checked: the key is not in your keyring"
                                                   : " not checked: its public key is unknown";
        if (!addKey.empty())
            (words += "; ") += addKey;
        break;
    case SignatureOutcome::Unreadable:
        words = signature.signatureFile.empty() ? "its signature" : "signature " + file;
        words += ": ";
        words += signature.problem;
        break;
    case SignatureOutcome::Unavailable:
        words = signature.tool + " signature " + file + ": " +
                (signature.note.empty() ? std::string("cannot be checked here") : signature.note);
        break;
    }
    return words;
}

} // namespace tamsel
