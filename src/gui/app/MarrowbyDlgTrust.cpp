// The dialog's questions about signers: a public key file dropped on the
// window (minisign, signify, SSH or OpenPGP), and a Sigstore identity that
// signed, each asked about whole before it is kept in Tamsel's store.
#include <vector>

#include "core/io/WholeFile.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/SshSignature.h"
#include "core/signature/TrustedKeys.h"
#include "core/text/VisibleText.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/app/SignerWords.h"
#include "gui/platform/Platform.h"
#include "gui/platform/WorkerCall.h"

namespace tamsel {
namespace {

// How many keys of one file, and user ids of one key, a question shows.
constexpr std::size_t kKeysAskedAtOnce = 4;
constexpr std::size_t kUserIdsShown = 4;

// A key's own text (a user id, a comment) as a question shows it: made
// visible, and no longer than a line of the question.
QString ShownKeyText(const std::string& text) {
    constexpr qsizetype kLongest = 120;
    QString shown = FromUtf8(VisibleText(text));
    if (shown.size() > kLongest)
        shown = shown.left(kLongest) + QChar(0x2026);
    return shown;
}

} // namespace

void CMarrowbyDlg::AskToTrustIdentity(const QString& where, const ListSignature& signature) {
    // The identity and its issuer come from the certificate: shown whole,
    // made visible, never obeyed.
    const QString question =
        where + tr("Every check of this Sigstore signature held. It was made by:") +
        QStringLiteral("\n\n") + tr("Identity:\n%1").arg(FromUtf8(VisibleText(signature.keyId))) +
        QStringLiteral("\n\n") + tr("Issuer:\n%1").arg(FromUtf8(VisibleText(signature.signer))) +
        QStringLiteral("\n\n") +
        tr("Trust Sigstore signatures by this identity, vouched for by this issuer? Say yes only "
           "if the publisher names this identity on its own web site.");
    if (!platform::AskYesNo(this, question)) {
        m_hintColor = kBlack;
        ShowHashHint(tr("The identity was not trusted"));
        return;
    }
    const std::string folder = TrustedKeysFolder();
    switch (TrustSigstoreIdentity(folder, signature.keyId, signature.signer)) {
    case TrustResult::Added:
    case TrustResult::AlreadyTrusted:
        m_hintColor = kStatusGreen;
        ShowHashHint(tr("The identity %1 is trusted for signatures").arg(ShortSigner(signature)));
        // The hash the list or the signature gives is taken again, now
        // that its signer counts.
        if (m_listSource && m_listSource->besideFile)
            LookForPublishedHash();
        else if (m_listSource && !m_listSource->list.empty())
            TakeSignedList(m_listSource->list, std::nullopt);
        return;
    case TrustResult::NotAKey:
    case TrustResult::Failed:
        platform::ShowError(this, tr("The identity could not be kept in %1").arg(FromUtf8(folder)));
        return;
    }
}

bool CMarrowbyDlg::OfferKey(const std::string& path) {
    const std::optional<std::string> text = ReadSmallFile(path, SystemFileSystem());
    if (!text)
        return false;
    std::string problem;
    if (ReadPublicKey(*text, problem)) {
        AddSigningKey(*text);
        return true;
    }
    if (ReadSshPublicKeyFile(*text, problem)) {
        AddSshKey(*text);
        return true;
    }
    if (!IsOpenPgpPublicKey(*text))
        return false;
    // GnuPG reads it, on a worker; the question comes when it has.
    platform::CallInWorker<std::vector<OpenPgpKey>>(
        this, [keyText = *text](std::stop_token) { return ReadOpenPgpKeys(keyText); },
        [this, path](std::vector<OpenPgpKey> keys) { AddOpenPgpKey(path, keys); });
    return true;
}

void CMarrowbyDlg::AddOpenPgpKey(const std::string& path, const std::vector<OpenPgpKey>& keys) {
    if (keys.empty()) {
        platform::ShowError(
            this, tr("%1 holds no OpenPGP public key that can be added here").arg(NameOf(path)));
        return;
    }
    if (keys.size() > kKeysAskedAtOnce) {
        platform::ShowError(this, tr("%1 holds %2 OpenPGP keys: drop a file with the publisher's "
                                     "key alone")
                                      .arg(NameOf(path))
                                      .arg(keys.size()));
        return;
    }
    // The fingerprint first, and the key's own words after it, shown, never
    // obeyed: a user id can hold anything, new lines and fake fingerprints
    // among it, and is cut short so that the buttons stay on the screen.
    QString question = tr("Trust this OpenPGP key for the signatures of checksum lists?");
    for (const OpenPgpKey& key : keys) {
        question +=
            QStringLiteral("\n\n") + tr("Fingerprint:\n%1").arg(FingerprintLines(key.fingerprint));
        if (key.revoked)
            question += QStringLiteral("\n") + tr("This key has been revoked.");
        else if (key.expired)
            question += QStringLiteral("\n") + tr("This key has expired.");
        question += QStringLiteral("\n") + tr("The key calls itself:");
        for (std::size_t i = 0; i < key.userIds.size() && i < kUserIdsShown; ++i)
            question += QStringLiteral("\n  ") + ShownKeyText(key.userIds[i]);
        if (key.userIds.size() > kUserIdsShown)
            question +=
                QStringLiteral("\n  ") + tr("and %1 more").arg(key.userIds.size() - kUserIdsShown);
    }
    question += QStringLiteral("\n\n") +
                tr("Say yes only if the fingerprint is the one the publisher gives on its own "
                   "web site.");
    if (!platform::AskYesNo(this, question)) {
        m_hintColor = kBlack;
        ShowHashHint(tr("The key was not added"));
        return;
    }
    const std::string folder = TrustedKeysFolder();
    for (const OpenPgpKey& key : keys) {
        const TrustResult kept = TrustOpenPgpKey(folder, key);
        if (kept != TrustResult::Added && kept != TrustResult::AlreadyTrusted) {
            platform::ShowError(this, tr("The key could not be kept in %1").arg(FromUtf8(folder)));
            return;
        }
    }
    m_hintColor = kStatusGreen;
    ShowHashHint(tr("The key %1 is trusted for checksum lists")
                     .arg(FromUtf8(GroupedFingerprint(keys.front().fingerprint))));
    // A list its key was missing for is checked again.
    LookForPublishedHash();
}

void CMarrowbyDlg::AddSigningKey(const std::string& keyText) {
    std::string problem;
    const std::optional<Ed25519PublicKey> key = ReadPublicKey(keyText, problem);
    if (!key)
        return;
    // Known by the whole key: another key with the same id and comment
    // shows another fingerprint.
    const QString id = FromUtf8(KeyIdText(key->keyId));
    const QString question =
        tr("Trust this minisign or signify public key for the signatures of checksum lists?") +
        QStringLiteral("\n\n") +
        tr("Fingerprint:\n%1").arg(FingerprintLines(KeyFingerprint(*key))) + QStringLiteral("\n") +
        tr("Key ID: %1").arg(id) + QStringLiteral("\n") + tr("The key calls itself:") +
        QStringLiteral("\n  ") + ShownKeyText(key->comment) + QStringLiteral("\n\n") +
        tr("Say yes only if the key is the one the publisher gives on its own web site.");
    AskToKeepSigningKey(question, keyText, id);
}

void CMarrowbyDlg::AddSshKey(const std::string& keyText) {
    std::string problem;
    const std::optional<SshPublicKey> key = ReadSshPublicKeyFile(keyText, problem);
    if (!key)
        return;
    // Known by its fingerprint, as ssh-keygen -l shows it; its comment is
    // its own words, shown, never obeyed.
    const QString fingerprint = FromUtf8(SshFingerprint(*key));
    const QString question =
        tr("Trust this SSH public key for the signatures of checksum lists?") +
        QStringLiteral("\n\n") + tr("Fingerprint:\n%1").arg(fingerprint) + QStringLiteral("\n") +
        tr("Key type: %1").arg(FromUtf8(VisibleText(key->type))) + QStringLiteral("\n") +
        tr("The key calls itself:") + QStringLiteral("\n  ") + ShownKeyText(key->comment) +
        QStringLiteral("\n\n") +
        tr("Say yes only if the key is the one the publisher gives on its own web site.");
    AskToKeepSigningKey(question, keyText, fingerprint);
}

void CMarrowbyDlg::AskToKeepSigningKey(const QString& question, const std::string& keyText,
                                       const QString& name) {
    if (!platform::AskYesNo(this, question)) {
        m_hintColor = kBlack;
        ShowHashHint(tr("The key was not added"));
        return;
    }
    switch (TrustKey(TrustedKeysFolder(), keyText)) {
    case TrustResult::Added:
    case TrustResult::AlreadyTrusted:
        m_hintColor = kStatusGreen;
        ShowHashHint(tr("The key %1 is trusted for checksum lists").arg(name));
        LookForPublishedHash();
        return;
    case TrustResult::NotAKey:
    case TrustResult::Failed:
        platform::ShowError(
            this, tr("The key could not be kept in %1").arg(FromUtf8(TrustedKeysFolder())));
        return;
    }
}

} // namespace tamsel
