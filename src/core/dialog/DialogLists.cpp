// Signed checksum lists in the main window: the lists found beside the
// download when the hash box is free, a list dropped on the hash box whose
// signature sits beside it, and what the hint line and the details say of
// each signature. GnuPG and the folder searches run on workers; the window
// never waits for them.
#include "core/checksum/CheckRun.h"
#include "core/checksum/ListNames.h"
#include "core/dialog/DialogModel.h"
#include "core/dialog/SignerWords.h"
#include "core/hashing/HashText.h"
#include "core/hashing/InputFile.h"
#include "core/io/NativePath.h"
#include "core/signature/Authenticode.h"
#include "core/signature/TrustedKeys.h"
#include "core/text/VisibleText.h"

namespace tamsel {
namespace {

KeySet TrustedKeys() {
    return LoadKeySet(UserTrustSources());
}

// The account of a signature, with the way to add a missing key in the
// window's words where the account has a place for it.
UiText SignatureAccount(const ListSignature& signature) {
    constexpr char kAddKey[] = "\x1F";
    const std::string account = ToValidUtf8(DescribeSignature(signature, kAddKey));
    const std::size_t at = account.find(kAddKey);
    if (at == std::string::npos)
        return account;
    return UiText(account.substr(0, at)) +
           UiText::Dialog(TAMSEL_DIALOG_TEXT(
               "to add it, drop the publisher's public key file on this window")) +
           UiText(account.substr(at + 1));
}

} // namespace

DiscoveredHash PublishedHashOf(const std::string& file, std::stop_token stop) {
    DigestProgress quiet;
    DiscoveredHash found = DecideDownload(file, TrustedKeys(), {}, std::nullopt, quiet, stop);
    // A download that could not be hashed, or a look the user moved on
    // from, says nothing of its signature.
    if (found.signedItself && (found.fileUnreadable || stop.stop_requested()))
        return {};
    return found;
}

void DialogModel::OnPathArrived() {
    const std::string path = PathInBox();
    const std::size_t slash = path.find_last_of(kFolderEnds);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsChecksumListName(name) || ClassifyPath(path) != PathKind::Readable) {
        LookForPublishedHash();
        return;
    }
    ShowHint(UiText::Dialog(TAMSEL_DIALOG_TEXT(
                                "%1 is a checksum list: click here to check the files it names"),
                            {ToValidUtf8(name)}),
             StatusRole::Neutral, HintClick::ListWindow);
}

bool DialogModel::HashBoxIsFree() const {
    const std::string text = HashBoxTrimmed();
    return text.empty() || text == m_hashPlaceholder ||
           (m_listSource && m_listSource->besideFile && !m_listSource->hash.empty() &&
            text == m_listSource->hash);
}

unsigned DialogModel::NextLookup() {
    if (m_lookupStop.stop_possible())
        m_lookupStop.request_stop();
    return ++m_lookupSerial;
}

void DialogModel::LookForPublishedHash() {
    if (m_runUnderWay || !PathBoxNamesFile() || !HashBoxIsFree())
        return;
    const std::string file = PathInBox();
    const unsigned serial = NextLookup();
    // The worker touches nothing of the model; what it found comes back to
    // the window's thread.
    m_view.RunInBackground(
        [this, file, serial](std::stop_token stop) -> DialogView::Continuation {
            DiscoveredHash found = PublishedHashOf(file, stop);
            std::optional<AuthenticodeCheck> signer;
            if (CarriesAuthenticode(file) && !stop.stop_requested())
                signer = CheckAuthenticode(file);
            return [this, file, serial, found = std::move(found), signer = std::move(signer)] {
                if (serial == m_lookupSerial)
                    OnPublishedHashFound(file, found, signer);
            };
        },
        &m_lookupStop);
}

void DialogModel::ShowAuthenticode(const AuthenticodeCheck& signer) {
    m_signer = signer;
    // The certificate's digest is for the details: the line names the signer.
    if (signer.state == AuthenticodeCheck::State::Signed) {
        ShowHint(
            UiText::Dialog(
                TAMSEL_DIALOG_TEXT("Authenticode: signed by %1, %2 (click for details)"),
                {ToValidUtf8(signer.signer), std::string(AuthenticodeTrustWords(signer.anchored))}),
            StatusRole::Neutral, HintClick::Signer);
        return;
    }
    ShowHint(UiText::Dialog(TAMSEL_DIALOG_TEXT("Authenticode: %1"),
                            {ToValidUtf8(AuthenticodeWords(signer))}),
             signer.state == AuthenticodeCheck::State::Bad ? StatusRole::Bad : StatusRole::Neutral);
}

void DialogModel::OnPublishedHashFound(const std::string& file, const DiscoveredHash& found,
                                       const std::optional<AuthenticodeCheck>& signer) {
    // The user may have moved on meanwhile: another file, or a hash of
    // their own in the box.
    if (m_runUnderWay || PathInBox() != file || !HashBoxIsFree())
        return;
    // A program altered after it was signed is said first, whatever a list
    // says of its hash.
    const bool badlySigned = signer && signer->state == AuthenticodeCheck::State::Bad;
    const bool heldListHash = m_listSource && m_listSource->besideFile &&
                              !m_listSource->hash.empty() && HashBoxTrimmed() == m_listSource->hash;
    switch (found.kind) {
    case DiscoveredHash::Kind::NoList:
    case DiscoveredHash::Kind::NotSigned:
        // Nothing for this file: a hash another file's list gave goes.
        if (heldListHash)
            m_view.SetHashBoxText({});
        m_listSource.reset();
        // A list beside it that could not be read is no list to pass over
        // unsaid.
        if (found.kind == DiscoveredHash::Kind::NoList && !found.unreadable.empty() && !badlySigned)
            ShowHint(UiText::Dialog(TAMSEL_DIALOG_TEXT("%1 beside the file cannot be read: it %2"),
                                    {NameOf(found.unreadable.front().first),
                                     ToValidUtf8(found.unreadable.front().second)}),
                     StatusRole::Bad);
        else if (signer)
            ShowAuthenticode(*signer);
        return;
    case DiscoveredHash::Kind::BadSignature:
        // The box stays empty: no line of a refused list is used.
        if (heldListHash)
            m_view.SetHashBoxText({});
        m_listSource = ListSource{found.list, found.signature, {}, true, {}, {}};
        ShowListOutcome(found.list, found.signature);
        if (badlySigned)
            ShowAuthenticode(*signer);
        return;
    case DiscoveredHash::Kind::Found:
        // A file beside the download can hold anything, this window's own
        // generated hash among it; only a good signature makes it the
        // publisher's.
        if (IsUnvouchedOutput(found.hash, found.signature)) {
            if (heldListHash)
                m_view.SetHashBoxText({});
            m_listSource.reset();
            RefuseProgramOutput();
            return;
        }
        m_view.SetHashBoxText(found.hash);
        m_listSource = ListSource{found.list, found.signature,   found.hash,
                                  true,       found.disagreeing, found.unreadable};
        ShowListOutcome(found.list, found.signature);
        if (badlySigned)
            ShowAuthenticode(*signer);
        return;
    }
}

void DialogModel::TakeSignedList(const std::string& list, std::optional<std::string> pasted) {
    const std::string file = PathBoxNamesFile() ? PathInBox() : std::string();
    const unsigned serial = NextLookup();
    m_view.RunInBackground(
        [this, list, file, serial,
         pasted = std::move(pasted)](std::stop_token) -> DialogView::Continuation {
            ListedHash listed = pasted ? HashFromListText({}, *pasted, file, TrustedKeys(), {})
                                       : HashFromList(list, file, TrustedKeys(), {});
            return [this, list, serial, listed = std::move(listed)] {
                if (serial == m_lookupSerial && !m_runUnderWay)
                    OnListedHash(list, listed);
            };
        },
        &m_lookupStop);
}

void DialogModel::OnListedHash(const std::string& list, ListedHash listed) {
    if (listed.unreadable) {
        m_view.ShowError(UiText::Dialog(TAMSEL_DIALOG_TEXT("%1 cannot be read"), {NameOf(list)}));
        return;
    }
    if (listed.refused) {
        m_listSource = ListSource{list, listed.signature, {}, false, {}, {}};
        ShowListOutcome(list, listed.signature);
        return;
    }
    if (listed.line.kind == PastedHash::Kind::Unchanged)
        listed.line.kind = PastedHash::Kind::NoMatchingLine;
    if (listed.line.kind == PastedHash::Kind::Hash &&
        IsUnvouchedOutput(listed.line.hash, listed.signature)) {
        RefuseProgramOutput();
        return;
    }
    TakePastedHash(listed.line);
    if (listed.line.kind != PastedHash::Kind::Hash)
        return;
    m_listSource = ListSource{list, listed.signature, listed.line.hash, false, {}, {}};
    ShowListOutcome(list, listed.signature);
}

bool DialogModel::IsUnvouchedOutput(const std::string& hash, const ListSignature& signature) const {
    return signature.outcome != SignatureOutcome::Good && IsProducedHash(hash, m_producedHashes);
}

void DialogModel::ShowListOutcome(const std::string& list, const ListSignature& signature) {
    const UiText name = NameOf(list);
    // The download's own signature, where no list named it.
    const bool signsFile = !list.empty() && list == signature.signatureFile;
    const char* hint = nullptr;
    StatusRole role = StatusRole::Neutral;
    switch (signature.outcome) {
    case SignatureOutcome::Good:
        ShowHint(
            UiText::Dialog(TAMSEL_DIALOG_TEXT("Hash from %1, signed by %2 (click for details)"),
                           {name, ShortSigner(signature)}),
            StatusRole::Good, HintClick::Details);
        return;
    case SignatureOutcome::None:
        hint = TAMSEL_DIALOG_TEXT("Hash from %1, which is not signed");
        break;
    case SignatureOutcome::NoKey:
        if (signature.tool == "Sigstore" && !signature.keyId.empty()) {
            // Signed, and every check held: only who signed is not yet one
            // the user expects.
            hint = signsFile ? TAMSEL_DIALOG_TEXT("%1 signs this file as an identity you do not "
                                                  "trust yet (click to see who)")
                             : TAMSEL_DIALOG_TEXT("Hash from %1; signed as an identity you do not "
                                                  "trust yet (click to see who)");
            break;
        }
        if (!signature.keyFileBeside.empty()) {
            // The key the publisher asks to download beside the image:
            // looked at, and trusted, only on the user's word.
            ShowHint(UiText::Dialog(TAMSEL_DIALOG_TEXT("Hash from %1; its signer's key is in %2 "
                                                       "beside it, not trusted yet (click to look "
                                                       "at it)"),
                                    {name, NameOf(signature.keyFileBeside)}),
                     role, HintClick::Details);
            return;
        }
        if (signature.tool == "OpenPGP" && !signature.note.empty()) {
            // The key is there, but its source does not let it vouch here.
            hint = TAMSEL_DIALOG_TEXT(
                "Hash from %1; its signer's key does not count for this file (click for why)");
            break;
        }
        hint = signsFile ? TAMSEL_DIALOG_TEXT("%1 signs this file, but its signer's key is unknown "
                                              "(click to see how to add it)")
                         : TAMSEL_DIALOG_TEXT("Hash from %1; its signer's key is unknown (click to "
                                              "see how to add it)");
        break;
    case SignatureOutcome::Unavailable:
        hint = signsFile ? TAMSEL_DIALOG_TEXT(
                               "%1 signs this file, but cannot be checked here (click for why)")
                         : TAMSEL_DIALOG_TEXT("Hash from %1; its signature cannot be checked "
                                              "here (click for why)");
        break;
    case SignatureOutcome::Bad:
        role = StatusRole::Bad;
        hint =
            TAMSEL_DIALOG_TEXT("The signature of %1 is BAD: no hash was taken (click for details)");
        break;
    case SignatureOutcome::OtherKey:
        role = StatusRole::Bad;
        hint = TAMSEL_DIALOG_TEXT("%1 is not signed by a key you trust: no hash was taken");
        break;
    case SignatureOutcome::Unreadable:
        role = StatusRole::Bad;
        hint = TAMSEL_DIALOG_TEXT("The signature of %1 cannot be read: no hash was taken");
        break;
    }
    // The one step to the signer's full account.
    ShowHint(UiText::Dialog(hint, {name}), role, HintClick::Details);
}

void DialogModel::ShowListDetails() {
    if (!m_listSource)
        return;
    const ListSignature& signature = m_listSource->signature;
    UiText text;
    if (m_listSource->list != signature.signatureFile)
        text +=
            UiText::Dialog(TAMSEL_DIALOG_TEXT("Checksum list: %1"),
                           {m_listSource->list.empty() ? NameOf({})
                                                       : UiText(ToValidUtf8(m_listSource->list))}) +
            UiText("\n");
    if (!signature.signatureFile.empty())
        text += UiText::Dialog(TAMSEL_DIALOG_TEXT("Signature: %1"),
                               {ToValidUtf8(signature.signatureFile)}) +
                UiText("\n");
    text += UiText("\n");
    if (signature.tool == "Sigstore" && signature.outcome == SignatureOutcome::NoKey &&
        !signature.keyId.empty()) {
        AskToTrustIdentity(text, signature);
        return;
    }
    text += SignatureAccount(signature);
    if (signature.publisher) {
        // The table's entry: whose files it vouches for, and where the
        // publisher says so, for the user to look at.
        const PublisherFiles& entry = *signature.publisher;
        std::string files;
        for (const std::string& pattern : entry.patterns)
            (files += files.empty() ? "" : ", ") += pattern;
        text += UiText("\n\n") +
                UiText::Dialog(TAMSEL_DIALOG_TEXT("From Tamsel's publisher table: %1 signs %2, and "
                                                  "publishes its signers on %3 (read on %4)."),
                               {ToValidUtf8(VisibleText(entry.publisher)),
                                ToValidUtf8(VisibleText(files)),
                                ToValidUtf8(VisibleText(entry.page)), entry.read});
    }
    if (!signature.uncertifiedIn.empty() && signature.outcome == SignatureOutcome::NoKey) {
        // The key is at hand in the user's keyring: trusting it in Tamsel
        // is one question away, asked as for a dropped key file.
        OfferKeyringKey(text, signature);
        return;
    }
    if (!signature.keyFileBeside.empty() && signature.outcome == SignatureOutcome::NoKey) {
        // Beside the download: asked about as if it were dropped.
        if (m_view.AskYesNo(
                text + UiText("\n\n") +
                UiText::Dialog(TAMSEL_DIALOG_TEXT("Look at the key in %1, to trust it in Tamsel?"),
                               {NameOf(signature.keyFileBeside)})))
            OfferKey(signature.keyFileBeside);
        return;
    }
    if (signature.tool == "OpenPGP" && !signature.keyId.empty()) {
        text += UiText("\n\n") +
                UiText::Dialog(TAMSEL_DIALOG_TEXT("Key fingerprint:\n%1"),
                               {FingerprintLines(signature.keyId)}) +
                UiText("\n\n") +
                UiText::Dialog(TAMSEL_DIALOG_TEXT("Compare the fingerprint with the one the "
                                                  "publisher gives on its own web site."));
    }
    if (m_listSource->hash.empty())
        text +=
            UiText("\n\n") + UiText::Dialog(TAMSEL_DIALOG_TEXT("No line of this list was used."));
    for (const std::string& other : m_listSource->disagreeing)
        text += UiText("\n\n") +
                UiText::Dialog(TAMSEL_DIALOG_TEXT("%1 beside it gives another hash for the file; "
                                                  "the one of this list was taken."),
                               {ToValidUtf8(other)});
    for (const auto& [list, why] : m_listSource->unreadable)
        text += UiText("\n\n") + UiText::Dialog(TAMSEL_DIALOG_TEXT("%1 beside it cannot be read: "
                                                                   "it %2"),
                                                {ToValidUtf8(list), ToValidUtf8(why)});
    m_view.ShowInformation(text);
}

} // namespace tamsel
