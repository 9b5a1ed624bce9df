#include "core/signature/ListSignature.h"

#include <algorithm>
#include <vector>

#include "core/checksum/CheckRun.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/OpenPgpSignature.h"

namespace tamsel {
namespace {

constexpr std::size_t kLargestSmallFile = 1 << 20;

ListSignature Unreadable(std::string tool, std::string file, std::string problem) {
    ListSignature result;
    result.outcome = SignatureOutcome::Unreadable;
    result.tool = std::move(tool);
    result.signatureFile = std::move(file);
    result.problem = std::move(problem);
    return result;
}

ListSignature FromOpenPgp(const OpenPgpCheck& check, std::string file) {
    ListSignature result;
    result.tool = "OpenPGP";
    result.signatureFile = std::move(file);
    result.keyId = check.fingerprint;
    result.signer = check.signer;
    result.note = check.note;
    result.textOutside = check.textOutside;
    switch (check.verdict) {
    case OpenPgpCheck::Verdict::Good:
        result.outcome = SignatureOutcome::Good;
        break;
    case OpenPgpCheck::Verdict::Bad:
        result.outcome = SignatureOutcome::Bad;
        break;
    case OpenPgpCheck::Verdict::NoKey:
        result.outcome = SignatureOutcome::NoKey;
        break;
    case OpenPgpCheck::Verdict::Unreadable:
        result.outcome = SignatureOutcome::Unreadable;
        result.problem = check.note.empty() ? "is no OpenPGP signature" : check.note;
        break;
    case OpenPgpCheck::Verdict::Unavailable:
        result.outcome = SignatureOutcome::Unavailable;
        break;
    }
    return result;
}

SignatureOutcome OutcomeOf(SignatureVerdict verdict) {
    switch (verdict) {
    case SignatureVerdict::Good:
        return SignatureOutcome::Good;
    case SignatureVerdict::Bad:
        return SignatureOutcome::Bad;
    case SignatureVerdict::OtherKey:
        return SignatureOutcome::OtherKey;
    case SignatureVerdict::Unavailable:
        break;
    }
    return SignatureOutcome::Unavailable;
}

} // namespace

std::optional<std::string> ReadSmallFile(const std::string& path, FileSystem& files) {
    const EntryStatus status = files.Stat(path);
    if (status.kind != EntryKind::Regular || status.size > kLargestSmallFile)
        return std::nullopt;
    std::string text;
    if (!ReadWholeList(path, nullptr, files, text).empty() || text.size() > kLargestSmallFile)
        return std::nullopt;
    return text;
}

bool CarriesSignature(std::string_view text) {
    return IsClearsigned(text) || text.starts_with("untrusted comment: ");
}

bool MayBeSigned(const std::string& list, FileSystem& files) {
    if (list == "-")
        return false;
    for (const char* suffix : {".minisig", ".sig", ".gpg", ".asc", ".sign"}) {
        std::string beside = list;
        beside += suffix;
        if (files.Stat(beside).kind == EntryKind::Regular)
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
    constexpr std::string_view kEmbedded = "untrusted comment: ";
    constexpr std::string_view kClearsigned = "\n-----BEGIN PGP SIGNED MESSAGE-----";
    std::string start;
    std::string window = "\n"; // the list's start counts as a line's
    std::vector<char> buffer(1 << 16);
    bool found = false;
    for (std::int64_t count = 0;
         !found && (count = files.Read(*handle, buffer.data(), buffer.size())) > 0;) {
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
        if (start.size() < kEmbedded.size())
            start.append(chunk.substr(0, kEmbedded.size() - start.size()));
        window.append(chunk);
        found = start == kEmbedded || window.find(kClearsigned) != std::string::npos;
        if (window.size() > kClearsigned.size())
            window.erase(0, window.size() - kClearsigned.size());
    }
    files.Close(*handle);
    return found;
}

ListSignature CheckListSignature(const std::string& list, std::string_view listText,
                                 const std::optional<std::string>& signature,
                                 const std::vector<std::string>& keyTexts, FileSystem& files) {
    std::string error;
    std::vector<Ed25519PublicKey> keys;
    std::optional<std::string> openPgpKey;
    for (const std::string& keyText : keyTexts) {
        if (auto key = ReadPublicKey(keyText, error))
            keys.push_back(*key);
        else if (!openPgpKey && LooksLikeOpenPgp(keyText))
            openPgpKey = keyText;
    }
    // The key a minisign or signify signature names by its id; with none of
    // that id, any key given (the check then says another key made it).
    const auto keyFor = [&](const KeyId& id) -> const Ed25519PublicKey* {
        if (keys.empty())
            return nullptr;
        const auto named = std::find_if(
            keys.begin(), keys.end(), [&](const Ed25519PublicKey& key) { return key.keyId == id; });
        return named != keys.end() ? &*named : &keys.front();
    };

    // OpenPGP's clearsigned form: the signed text inside the list.
    if (!signature && IsClearsigned(listText)) {
        const OpenPgpCheck check = VerifyOpenPgp(listText, std::nullopt, openPgpKey);
        ListSignature result = FromOpenPgp(check, "");
        if (result.outcome == SignatureOutcome::Good || result.outcome == SignatureOutcome::NoKey)
            result.signedText = check.signedText;
        return result;
    }

    // signify's embedded form: the list is the signature file.
    if (!signature && listText.starts_with("untrusted comment: ")) {
        ListSignature result;
        result.tool = "signify";
        const auto embedded = ReadSignifySignature(listText, error);
        if (!embedded || !embedded->embedded)
            return Unreadable("signify", "", "not a signify signature with the list in it");
        result.keyId = KeyIdText(embedded->keyId);
        const Ed25519PublicKey* key = keyFor(embedded->keyId);
        if (key == nullptr) {
            result.outcome = SignatureOutcome::NoKey;
            return result;
        }
        result.outcome = OutcomeOf(VerifySignify(*embedded, *key, *embedded->embedded));
        if (result.outcome == SignatureOutcome::Good)
            result.signedText = *embedded->embedded;
        return result;
    }

    // Beside the list, or where the caller says.
    std::string file;
    std::optional<std::string> text;
    if (signature) {
        file = *signature;
        text = ReadSmallFile(file, files);
        if (!text)
            return Unreadable("", file, "cannot be read");
    } else if (list != "-") {
        for (const char* suffix : {".minisig", ".sig", ".gpg", ".asc", ".sign"}) {
            std::string beside = list;
            beside += suffix;
            if (files.Stat(beside).kind == EntryKind::Regular) {
                file = std::move(beside);
                text = ReadSmallFile(file, files);
                break;
            }
        }
        if (file.empty())
            return {};
        if (!text)
            return Unreadable("", file, "cannot be read");
    } else {
        return {};
    }

    ListSignature result;
    result.signatureFile = file;
    if (const auto minisign = ReadMinisignSignature(*text, error)) {
        result.tool = "minisign";
        result.keyId = KeyIdText(minisign->keyId);
        result.trustedComment = minisign->trustedComment;
        const Ed25519PublicKey* key = keyFor(minisign->keyId);
        if (key == nullptr) {
            result.outcome = SignatureOutcome::NoKey;
            return result;
        }
        result.outcome = OutcomeOf(VerifyMinisign(*minisign, *key, listText));
    } else if (const auto signify = ReadSignifySignature(*text, error);
               signify && !signify->embedded) {
        result.tool = "signify";
        result.keyId = KeyIdText(signify->keyId);
        const Ed25519PublicKey* key = keyFor(signify->keyId);
        if (key == nullptr) {
            result.outcome = SignatureOutcome::NoKey;
            return result;
        }
        result.outcome = OutcomeOf(VerifySignify(*signify, *key, listText));
    } else if (LooksLikeOpenPgp(*text)) {
        result = FromOpenPgp(VerifyOpenPgp(listText, *text, openPgpKey), file);
    } else if (!signature) {
        return {};
    } else {
        return Unreadable("", file, "not a minisign or signify signature");
    }
    if (result.outcome == SignatureOutcome::Good)
        result.signedText = std::string(listText);
    return result;
}

std::string DescribeSignature(const ListSignature& signature, std::string_view addKey,
                              std::string (*showName)(const std::string&)) {
    std::string by = signature.tool;
    if (signature.tool == "OpenPGP") {
        // The signer as the key names itself, and the full fingerprint to
        // compare with the publisher's page.
        by += " signature by ";
        if (!signature.signer.empty())
            (by += signature.signer) += ", ";
        by += "key fingerprint ";
        by += signature.keyId;
    } else {
        by += " signature by key ";
        by += signature.keyId;
    }
    std::string words;
    switch (signature.outcome) {
    case SignatureOutcome::None:
        words = "no signature found";
        break;
    case SignatureOutcome::Good:
        words = "good ";
        words += by;
        if (!signature.trustedComment.empty())
            (words += " (trusted comment: ") += signature.trustedComment + ")";
        if (!signature.note.empty())
            (words += " (") += signature.note + ")";
        if (signature.textOutside)
            words += "; lines outside the signed part are left out";
        break;
    case SignatureOutcome::Bad:
        words = "BAD ";
        words += by;
        words +=
            signature.note.empty() ? ": the list is not what was signed" : ": " + signature.note;
        break;
    case SignatureOutcome::OtherKey:
        words = by;
        words += ", not by the key given";
        break;
    case SignatureOutcome::NoKey:
        words = by;
        words += signature.tool == "OpenPGP" ? " not checked: the key is not in your keyring"
                                             : " not checked: its public key is unknown";
        if (!addKey.empty())
            (words += "; ") += addKey;
        break;
    case SignatureOutcome::Unreadable:
        words = "signature ";
        words += showName != nullptr ? showName(signature.signatureFile) : signature.signatureFile;
        words += ": ";
        words += signature.problem;
        break;
    case SignatureOutcome::Unavailable:
        words = signature.tool;
        words += " signatures cannot be checked in this build";
        break;
    }
    return words;
}

} // namespace tamsel
