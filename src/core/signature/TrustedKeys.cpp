#include "core/signature/TrustedKeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/hashing/FileDigest.h"
#include "core/hashing/ProviderDigest.h"
#include "core/io/NativePath.h"
#include "core/io/SafeWrite.h"
#include "core/io/WholeFile.h"
#include "core/signature/ListSignature.h"
#include "core/signature/SigstoreBundle.h"
#include "core/text/VisibleText.h"
#include "core/text/Wildcard.h"

namespace tamsel {
namespace {

constexpr const char* kStoreFolderName = "trusted-keys";

std::mutex g_rootLock;
std::string g_systemRoot = "/";

std::string SystemRoot() {
    const std::lock_guard lock(g_rootLock);
    return g_systemRoot;
}

// Where the store is, without making it (or Tamsel's data folder) only to
// look: a check of a list makes nothing.
std::string StoreFolderIfThere() {
#if defined(_WIN32)
    const std::string data = ProgramDataFolder();
#else
    const std::string base = UserBaseFolder("XDG_DATA_HOME", ".local/share");
    const std::string data = base.empty() ? std::string() : base + "/tamsel";
#endif
    if (data.empty())
        return {};
    return Utf8Path(NativePath(data) / kStoreFolderName);
}

std::string UserKeyringFile(FileSystem& files) {
    const std::string home = UserGnuPGHome();
    if (home.empty())
        return {};
    for (const char* name : {"pubring.kbx", "pubring.gpg"}) {
        const std::string path = Utf8Path(NativePath(home) / name);
        if (files.Stat(path).kind == EntryKind::Regular)
            return path;
    }
    return {};
}

// The store's files of one kind, not through links, sorted so that the
// order of the folder does not change which key is named.
std::vector<std::string> StoreFiles(const std::string& folder, std::string_view suffix,
                                    FileSystem& files) {
    std::vector<std::string> paths;
    if (folder.empty())
        return paths;
    for (const std::string& name : files.Names(folder)) {
        const std::string path = Utf8Path(NativePath(folder) / NativePath(name));
        if (name.ends_with(suffix) && files.StatLink(path).kind == EntryKind::Regular)
            paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The store's Sigstore identities: an "identity" line and an "issuer" line.
std::optional<TrustedSigstoreSigner> ReadIdentityFile(std::string_view text) {
    TrustedSigstoreSigner signer;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with("identity "))
            signer.identity = line.substr(9);
        else if (line.starts_with("issuer "))
            signer.issuer = line.substr(7);
    }
    if (signer.identity.empty() || signer.issuer.empty())
        return std::nullopt;
    return signer;
}

// The store's .pub files: minisign and signify keys, and SSH keys.
void AddPublicKeys(const std::vector<std::string>& paths, KeySource source,
                   const std::string& sourceName, KeySet& keys, FileSystem& files) {
    for (const std::string& path : paths) {
        std::string problem;
        const std::optional<std::string> text = ReadSmallFile(path, files);
        if (!text)
            continue;
        if (const auto key = ReadPublicKey(*text, problem))
            keys.ed25519.push_back({*key, source, sourceName, std::nullopt});
        else if (const auto ssh = ReadSshPublicKeyFile(*text, problem))
            keys.ssh.push_back({{{}, *ssh, {}, {}, {}}, source, sourceName, std::nullopt});
    }
}

// The SHA-256 of bytes in upper-case hexadecimal, as the store's files are
// named by it.
std::optional<std::string> UpperSha256(std::string_view bytes) {
    const std::optional<std::string> digest = RawDigest("SHA256", bytes);
    if (!digest)
        return std::nullopt;
    std::string hex = ToHex(reinterpret_cast<const unsigned char*>(digest->data()), digest->size());
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

// Writes bytes as name in folder, as a new file; the same bytes there
// already are no error.
TrustResult KeepNewFile(const std::string& folder, const std::string& name, std::string_view bytes,
                        FileSystem& files) {
    if (folder.empty())
        return TrustResult::Failed;
    const std::string path = Utf8Path(NativePath(folder) / NativePath(name));
    bool exists = false;
    if (WriteNewFile(path, bytes, exists, files))
        return TrustResult::Added;
    if (!exists || files.StatLink(path).kind != EntryKind::Regular)
        return TrustResult::Failed;
    const auto kept = ReadSmallFile(path, files);
    return kept && *kept == bytes ? TrustResult::AlreadyTrusted : TrustResult::Failed;
}

} // namespace

std::vector<SystemKeyring> SystemKeyrings(const std::string& root) {
    // The publishers' keyrings Debian packages, each with the files of its
    // publisher, as the publisher names them.
    static const SystemKeyring kKnown[] = {
        {"usr/share/keyrings/debian-role-keys.gpg",
         "debian-keyring",
         false,
         "Debian",
         {"debian-*"},
         "",
         ""},
        {"usr/share/gnupg/distsigkey.gpg",
         "GnuPG distribution keys",
         false,
         "GnuPG",
         {"gnupg-*", "gnupg-w32-*", "libgcrypt-*", "libgpg-error-*", "libassuan-*", "libksba-*",
          "npth-*", "ntbtls-*", "pinentry-*", "gpgme-*", "gpa-*", "dirmngr-*"},
         "",
         ""},
        {"usr/share/keyrings/archlinux.gpg",
         "archlinux-keyring",
         false,
         "Arch Linux",
         {"archlinux-*", "*.pkg.tar.*"},
         "usr/share/keyrings/archlinux-revoked",
         "usr/share/keyrings/archlinux-trusted"},
        {"usr/share/signify-openbsd-keys",
         "signify-openbsd-keys",
         true,
         "OpenBSD",
         {"bsd",          "bsd.*",        "base*.tgz",     "comp*.tgz",  "man*.tgz",
          "game*.tgz",    "xbase*.tgz",   "xshare*.tgz",   "xfont*.tgz", "xserv*.tgz",
          "install*.iso", "install*.img", "miniroot*.img", "cd*.iso",    "floppy*.img",
          "INSTALL.*",    "BUILDINFO",    "pxeboot",       "cdboot",     "cdbr",
          "index.txt",    "SHA256"},
         "",
         ""},
    };
    std::vector<SystemKeyring> found;
    for (const SystemKeyring& known : kKnown) {
        SystemKeyring keyring = known;
        const auto below = [&](const std::string& path) {
            return path.empty() ? path : Utf8Path(NativePath(root) / NativePath(path));
        };
        keyring.path = below(known.path);
        keyring.revokedList = below(known.revokedList);
        keyring.trustedList = below(known.trustedList);
        const EntryKind kind = SystemFileSystem().Stat(keyring.path).kind;
        if (kind == (known.folder ? EntryKind::Directory : EntryKind::Regular))
            found.push_back(std::move(keyring));
    }
    return found;
}

std::vector<std::string> FingerprintList(std::string_view text) {
    std::vector<std::string> fingerprints;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(text.size(), end + 1));
        line = line.substr(0, line.find_first_of(": \t\r#"));
        std::string fingerprint(line);
        std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if ((fingerprint.size() == 40 || fingerprint.size() == 64) &&
            fingerprint.find_first_not_of("0123456789ABCDEF") == std::string::npos)
            fingerprints.push_back(std::move(fingerprint));
    }
    return fingerprints;
}

bool VouchesFor(const SystemKeyring& keyring, const std::vector<std::string>& names) {
    return !names.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& path) {
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        return std::any_of(
            keyring.vouchesFor.begin(), keyring.vouchesFor.end(),
            [&](const std::string& pattern) { return MatchesWildcard(name, pattern); });
    });
}

void SetSystemKeyringRoot(std::string root) {
    const std::lock_guard lock(g_rootLock);
    g_systemRoot = std::move(root);
}

TrustSources UserTrustSources() {
    TrustSources sources;
    // The store only as a folder of its own: a link in its place is read
    // by nothing, so that what counts is what --trusted lists.
    sources.store = TrustedKeysFolderIfThere();
    sources.userKeyring = UserKeyringFile(SystemFileSystem());
    sources.system = SystemKeyrings(SystemRoot());
    sources.publishers = PublisherTableInUse();
    return sources;
}

KeySet LoadKeySet(const TrustSources& sources, FileSystem& files) {
    KeySet keys;
    AddPublicKeys(StoreFiles(sources.store, ".pub", files), KeySource::Tamsel, {}, keys, files);
    for (const std::string& path : StoreFiles(sources.store, ".identity", files)) {
        const std::optional<std::string> text = ReadSmallFile(path, files);
        if (auto signer = text ? ReadIdentityFile(*text) : std::nullopt)
            keys.sigstore.push_back(std::move(*signer));
    }
    for (const std::string& path : StoreFiles(sources.store, ".allowed_signers", files)) {
        const std::optional<std::string> text = ReadSmallFile(path, files);
        std::string problem;
        for (AllowedSigner& signer :
             ReadAllowedSigners(text.value_or(""), problem).value_or(std::vector<AllowedSigner>{}))
            keys.ssh.push_back({std::move(signer), KeySource::Tamsel, {}, std::nullopt});
    }
    TrustedKeyrings store{{}, KeySource::Tamsel, {}, std::nullopt};
    for (const std::string& path : StoreFiles(sources.store, ".gpg", files))
        store.keyrings.push_back({path, {}});
    if (!store.keyrings.empty())
        keys.openPgp.push_back(std::move(store));
    if (!sources.userKeyring.empty())
        keys.openPgp.push_back(
            {{{sources.userKeyring, {}}}, KeySource::UserKeyring, {}, std::nullopt});
    for (const SystemKeyring& system : sources.system) {
        if (system.folder)
            AddPublicKeys(StoreFiles(system.path, ".pub", files), KeySource::System, system.name,
                          keys, files);
        else
            keys.openPgp.push_back({{{system.path, {}}}, KeySource::System, system.name, system});
        if (!system.revokedList.empty()) {
            const std::optional<std::string> text = ReadSmallFile(system.revokedList, files);
            for (std::string& fingerprint : FingerprintList(text.value_or("")))
                keys.revoked.emplace_back(std::move(fingerprint), system.name);
        }
    }
    if (sources.publishers != nullptr)
        AddPublisherKeys(*sources.publishers, keys);
    for (const TrustedKeyrings& group : keys.openPgp)
        keys.openPgpCopies.insert(keys.openPgpCopies.end(), group.keyrings.begin(),
                                  group.keyrings.end());
    return keys;
}

std::optional<KeySet> GivenKeySet(std::string_view keyText, std::string& problem) {
    KeySet keys;
    keys.given = true;
    if (const auto key = ReadPublicKey(keyText, problem)) {
        keys.ed25519.push_back({*key, KeySource::Given, {}, std::nullopt});
        return keys;
    }
    if (IsOpenPgpPublicKey(keyText)) {
        const std::optional<bool> secret = HoldsOpenPgpSecretKey(keyText);
        if (!secret) {
            problem = "cannot be looked at for a secret key here: GnuPG, or a folder of "
                      "Tamsel's own in your cache folder, cannot be had";
            return std::nullopt;
        }
        if (*secret) {
            problem = "holds a secret key: give the publisher's public key alone";
            return std::nullopt;
        }
        if (std::optional<std::string> packets = Dearmored(keyText);
            packets && IsOpenPgpPublicKey(*packets)) {
            keys.openPgp.push_back(
                {{{{}, std::move(*packets)}}, KeySource::Given, {}, std::nullopt});
            return keys;
        }
    }
    std::string sshProblem;
    if (const auto ssh = ReadSshPublicKeyFile(keyText, sshProblem)) {
        keys.ssh.push_back({{{}, *ssh, {}, {}, {}}, KeySource::Given, {}, std::nullopt});
        return keys;
    }
    // An allowed signers file: every key it lets sign, with its limits.
    if (auto signers = ReadAllowedSigners(keyText, sshProblem)) {
        for (AllowedSigner& signer : *signers)
            keys.ssh.push_back({std::move(signer), KeySource::Given, {}, std::nullopt});
        return keys;
    }
    std::string fingerprint;
    if (ReadSigstorePublicKey(keyText, fingerprint)) {
        TrustedSigstoreSigner managed;
        managed.keyPem = std::string(keyText);
        managed.source = KeySource::Given;
        keys.sigstore.push_back(std::move(managed));
        return keys;
    }
    problem = "not a minisign, signify, OpenPGP, SSH or PEM public key, nor an allowed signers "
              "file";
    return std::nullopt;
}

void AddPublisherKeys(const PublisherTable& table, KeySet& keys) {
    for (const Publisher& publisher : table.publishers) {
        for (const PublisherSigner& signer : publisher.signers) {
            const std::string words = PublisherWords(publisher, signer, table);
            std::string problem;
            switch (signer.kind) {
            case PublisherSigner::Kind::OpenPgp:
                keys.pinned.push_back({signer.fingerprint, words, publisher.Files()});
                break;
            case PublisherSigner::Kind::Minisign:
            case PublisherSigner::Kind::Signify:
                if (const auto key =
                        ReadPublicKey("untrusted comment: table\n" + signer.key + "\n", problem))
                    keys.ed25519.push_back({*key, KeySource::Publisher, words, publisher.Files()});
                break;
            case PublisherSigner::Kind::Ssh:
                if (const auto key = ReadSshPublicKey(signer.key, problem))
                    keys.ssh.push_back({{publisher.name, *key, signer.nameSpace, {}, {}},
                                        KeySource::Publisher,
                                        words,
                                        publisher.Files()});
                break;
            case PublisherSigner::Kind::Sigstore: {
                TrustedSigstoreSigner listed;
                listed.identity = signer.identity;
                listed.issuer = signer.issuer;
                listed.repository = signer.repository;
                listed.source = KeySource::Publisher;
                listed.sourceName = words;
                listed.scope = publisher.Files();
                keys.sigstore.push_back(std::move(listed));
                break;
            }
            }
        }
    }
}

void AddKeysBeside(const std::string& folder, KeySet& keys, FileSystem& files) {
    // A folder of downloads may hold many: a few are looked at, by name.
    constexpr std::size_t kMostKeyFiles = 16;
    std::vector<std::string> names = files.Names(folder);
    std::sort(names.begin(), names.end());
    std::size_t added = 0;
    for (const std::string& name : names) {
        if (added == kMostKeyFiles)
            break;
        if (!name.ends_with(".key") && !name.ends_with(".asc") && !name.ends_with(".gpg") &&
            !name.ends_with(".pub"))
            continue;
        const std::string path = Utf8Path(NativePath(folder) / NativePath(name));
        if (files.StatLink(path).kind != EntryKind::Regular)
            continue;
        const std::optional<std::string> text = ReadSmallFile(path, files);
        if (!text || !IsOpenPgpPublicKey(*text))
            continue;
        std::optional<std::string> packets = Dearmored(*text);
        if (!packets || !IsOpenPgpPublicKey(*packets))
            continue;
        OpenPgpKeyring copy{{}, std::move(*packets)};
        keys.openPgpCopies.push_back(copy);
        keys.openPgp.push_back({{std::move(copy)}, KeySource::Beside, path, std::nullopt});
        ++added;
    }
}

KeySet WithKeysBeside(const KeySet& keys, const std::string& list, FileSystem& files) {
    KeySet with = keys;
    if (keys.given || list.empty() || list == "-")
        return with;
    std::filesystem::path folder = NativePath(list).parent_path();
    if (folder.empty())
        folder = ".";
    AddKeysBeside(Utf8Path(folder), with, files);
    return with;
}

std::string SourceWords(KeySource source, const std::string& name) {
    switch (source) {
    case KeySource::Given:
        return "the key given";
    case KeySource::Tamsel:
        return "a key you trusted in Tamsel";
    case KeySource::UserKeyring:
        return "a key in your GnuPG keyring";
    case KeySource::System:
        return "a key in your system's " + name;
    case KeySource::Publisher:
        return name;
    case KeySource::Beside:
        return "a key in " + name.substr(name.find_last_of("/\\") + 1) + " beside the download";
    }
    return {};
}

std::string TrustedKeysFolder() {
    const std::string data = ProgramDataFolder();
    if (data.empty())
        return {};
    const std::filesystem::path folder = NativePath(data) / kStoreFolderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::string() : Utf8Path(folder);
}

TrustResult TrustKey(const std::string& folder, std::string_view keyText, FileSystem& files) {
    std::string problem;
    if (const auto ssh = ReadSshPublicKeyFile(keyText, problem)) {
        // SHA256:BASE64 holds a slash: the file is named by the digest in
        // hexadecimal instead.
        const std::optional<std::string> hex = UpperSha256(ssh->blob);
        return hex ? KeepNewFile(folder, "SSH-" + *hex + ".pub", keyText, files)
                   : TrustResult::Failed;
    }
    const auto key = ReadPublicKey(keyText, problem);
    if (!key)
        return TrustResult::NotAKey;
    // Named by the whole key: the file name carries nothing of the dropped
    // file's own name, and two keys that share an id are two files.
    return KeepNewFile(folder, KeyFingerprint(*key) + ".pub", keyText, files);
}

TrustResult TrustSigstoreIdentity(const std::string& folder, std::string_view identity,
                                  std::string_view issuer, FileSystem& files) {
    const auto oneLine = [](std::string_view text) {
        return !text.empty() && std::none_of(text.begin(), text.end(),
                                             [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    };
    if (!oneLine(identity) || !oneLine(issuer))
        return TrustResult::NotAKey;
    const std::string text =
        "identity " + std::string(identity) + "\nissuer " + std::string(issuer) + "\n";
    const std::optional<std::string> hex = UpperSha256(text);
    return hex ? KeepNewFile(folder, "SIGSTORE-" + *hex + ".identity", text, files)
               : TrustResult::Failed;
}

std::optional<std::string> SshSignersText(std::string_view principal,
                                          const std::vector<AllowedSigner>& signers) {
    if (principal.empty() || signers.empty() ||
        std::any_of(principal.begin(), principal.end(), [](unsigned char c) {
            return (c < 0x20 && c != '\t') || c == 0x7f || c == '"' || c == ',';
        }))
        return std::nullopt;
    std::string text;
    for (const AllowedSigner& signer : signers)
        text += AllowedSignerLine(principal, signer);
    // Kept only if read back as it was meant: the same keys, with the same
    // limits, for the principal.
    std::string problem;
    const auto read = ReadAllowedSigners(text, problem);
    if (!read || read->size() != signers.size())
        return std::nullopt;
    for (std::size_t i = 0; i < signers.size(); ++i) {
        const AllowedSigner& a = signers[i];
        const AllowedSigner& b = (*read)[i];
        if (a.key.blob != b.key.blob || a.key.type != b.key.type || a.namespaces != b.namespaces ||
            a.validAfter != b.validAfter || a.validBefore != b.validBefore ||
            MatchesPatternList(principal, b.principals) != 1)
            return std::nullopt;
    }
    return text;
}

TrustResult TrustSshSigners(const std::string& folder, std::string_view principal,
                            const std::vector<AllowedSigner>& signers, FileSystem& files) {
    const std::optional<std::string> text = SshSignersText(principal, signers);
    if (!text)
        return TrustResult::NotAKey;
    const std::optional<std::string> hex = UpperSha256(*text);
    return hex ? KeepNewFile(folder, "SSH-SIGNERS-" + *hex + ".allowed_signers", *text, files)
               : TrustResult::Failed;
}

TrustResult TrustOpenPgpKey(const std::string& folder, const OpenPgpKey& key, FileSystem& files) {
    const bool hex = !key.fingerprint.empty() &&
                     key.fingerprint.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    if (!hex || key.exported.empty() || !IsOpenPgpPublicKey(key.exported))
        return TrustResult::NotAKey;
    const TrustResult kept = KeepNewFile(folder, key.fingerprint + ".gpg", key.exported, files);
    const std::string path = Utf8Path(NativePath(folder) / NativePath(key.fingerprint + ".gpg"));
    if (kept != TrustResult::Failed || files.StatLink(path).kind != EntryKind::Regular)
        return kept;
    // Another copy of a key kept already: what either says of it stands.
    const std::optional<std::string> merged =
        MergedOpenPgpKey({{path, {}}, {{}, key.exported}}, key.fingerprint);
    if (!merged)
        return TrustResult::Failed;
    if (ReadSmallFile(path, files) == merged)
        return TrustResult::AlreadyTrusted;
    ReplacingFile replacing(path, files);
    if (!replacing.Create() || !replacing.Write(*merged) || !replacing.Commit())
        return TrustResult::Failed;
    return TrustResult::Updated;
}

bool KeepsOpenPgpKey(const std::string& folder, const std::string& fingerprint, FileSystem& files) {
    return !folder.empty() && !fingerprint.empty() &&
           files.StatLink(Utf8Path(NativePath(folder) / NativePath(fingerprint + ".gpg"))).kind ==
               EntryKind::Regular;
}

std::string TrustedKeysFolderIfThere() {
    const std::string folder = StoreFolderIfThere();
    return SystemFileSystem().StatLink(folder).kind == EntryKind::Directory ? folder
                                                                            : std::string();
}

std::vector<StoredTrust> ListTrusted(const std::string& folder, FileSystem& files) {
    std::vector<StoredTrust> kept;
    std::vector<std::string> paths;
    for (const char* suffix : {".gpg", ".pub", ".identity", ".allowed_signers"}) {
        const std::vector<std::string> some = StoreFiles(folder, suffix, files);
        paths.insert(paths.end(), some.begin(), some.end());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        const std::optional<std::string> text = ReadSmallFile(path, files);
        if (!text)
            continue;
        StoredTrust trust;
        trust.path = path;
        std::string problem;
        if (path.ends_with(".gpg")) {
            const std::vector<OpenPgpKey> keys = ReadOpenPgpKeys(*text);
            if (keys.empty())
                continue;
            trust.kind = "OpenPGP key";
            trust.name = keys.front().fingerprint;
            trust.description =
                keys.front().userIds.empty() ? std::string() : keys.front().userIds.front();
            trust.state = keys.front().revoked ? "revoked" : keys.front().expired ? "expired" : "";
        } else if (const auto key = ReadPublicKey(*text, problem)) {
            trust.kind = "minisign or signify key";
            trust.name = KeyFingerprint(*key);
            trust.description = key->comment;
        } else if (const auto ssh = ReadSshPublicKeyFile(*text, problem)) {
            trust.kind = "SSH key";
            trust.name = SshFingerprint(*ssh);
            trust.description = ssh->comment;
        } else if (path.ends_with(".allowed_signers")) {
            const auto signers = ReadAllowedSigners(*text, problem);
            if (!signers)
                continue;
            trust.kind = "SSH signer";
            trust.name = Utf8Path(NativePath(path).stem());
            trust.description =
                signers->front().principals + ": " + SshFingerprint(signers->front().key);
            if (signers->size() > 1)
                trust.description += " and " + std::to_string(signers->size() - 1) + " more";
        } else if (const auto signer = ReadIdentityFile(*text)) {
            trust.kind = "Sigstore identity";
            trust.name = Utf8Path(NativePath(path).stem());
            trust.description = signer->identity + " (issuer " + signer->issuer + ")";
        } else {
            continue;
        }
        trust.description = VisibleText(trust.description);
        kept.push_back(std::move(trust));
    }
    return kept;
}

ForgetResult ForgetTrusted(const std::string& folder, std::string_view name, FileSystem& files) {
    // A fingerprint as publishers print it: in groups, in either case.
    const auto plain = [](std::string_view text) {
        std::string result;
        for (const char c : text) {
            if (c != ' ')
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return result;
    };
    const std::string wanted = plain(name);
    for (const StoredTrust& trust : ListTrusted(folder, files)) {
        // An SSH fingerprint is base64, whose letter case counts.
        const bool same =
            trust.kind == "SSH key" ? trust.name == name : plain(trust.name) == wanted;
        if (!same)
            continue;
        return files.Remove(trust.path) ? ForgetResult::Forgotten : ForgetResult::Failed;
    }
    return ForgetResult::NotFound;
}

} // namespace tamsel
