// Signed checksum lists in the main dialog: the lists found beside the
// download when the hash box is free, a list dropped on the hash box whose
// signature sits beside it, what the hint line and the details box say of
// each signature (the keys and identities the user adds are asked about in
// MarrowbyDlgTrust.cpp). GnuPG and the folder searches run on workers; the
// window never waits for them.
#include "core/checksum/CheckRun.h"
#include "core/hashing/HashText.h"
#include "core/hashing/InputFile.h"
#include "core/io/NativePath.h"
#include "core/io/WholeFile.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/VerifyRules.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/app/SignerWords.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/list/ListDlg.h"
#include "gui/platform/Platform.h"
#include "gui/platform/WorkerCall.h"

namespace tamsel {
namespace {
// Finds a published hash for the chosen download and shows who signed it. OnPathArrived either
// offers to open a checksum list or starts LookForPublishedHash, whose worker runs PublishedHashOf
// and hands the result to OnPublishedHashFound; TakeSignedList is the second way in, for a list
// the user supplies. Both ways share m_lookupSerial and m_lookupStop, so the lookup started last
// wins over earlier ones. Accepted results go into the hash box and m_listSource, which
// ShowListOutcome sums up in the hint line and ShowListDetails explains on a click. Trusted keys
// are loaded afresh for each lookup, so a key the user has just added counts in the next one.
KeySet TrustedKeys() {
    return LoadKeySet(UserTrustSources());
}

} // namespace

void CMarrowbyDlg::OpenListWindow(const std::string& list) {
    auto* window = new CListDlg(list, this);
    // The dialog is the parent, so an open list window dies with it at the latest; this attribute
    // frees it as soon as it is closed. show() returns at once, so several lists can be open
    // together.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// Decides by name and readability. For "/tmp/SHA256SUMS" the last folder end is at 4 and the name
// is "SHA256SUMS"; a path without a folder end is taken whole as the name. A list name that cannot
// be read goes the way of an ordinary download.
void CMarrowbyDlg::OnPathArrived() {
    const std::string path = PathInBox();
    const std::size_t slash = path.find_last_of(kFolderEnds);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsChecksumListName(name) || ClassifyPath(path) != PathKind::Readable) {
        LookForPublishedHash();
        return;
    }
    m_hintColor = kBlack;
    // The path holds the system's bytes, which need not be valid UTF-8, so the name is made valid
    // before it becomes text.
    ShowHashHint(tr("%1 is a checksum list: click here to check the files it names")
                     .arg(QString::fromStdString(ToValidUtf8(name))));
    m_hintOpensList = true;
    m_hashHint->setCursor(Qt::PointingHandCursor);
}

namespace {

// What the publisher gives for file: the hash a list beside it names, or,
// where none does, the download's own signature beside it, over its digest
// (the file is hashed only when the signature's key counts). The file's
// signature stands where a list would, with no hash unless it is good.
DiscoveredHash PublishedHashOf(const std::string& file, std::stop_token stop) {
    const KeySet keys = TrustedKeys();
    DiscoveredHash found = DiscoverHash(file, keys, {});
    // Only NoList leads to the download's own signature. A list that is there but unsigned or
    // refused stands as the answer, and a signature beside the file does not override it.
    const std::optional<std::string> signature =
        found.kind == DiscoveredHash::Kind::NoList ? SignatureOfFile(file) : std::nullopt;
    if (!signature)
        return found;
    DigestProgress quiet;
    // This may hash the whole file, so it takes the stop token. When it is stopped or the file
    // cannot be read, found goes back still saying NoList.
    const SignedFile checked = CheckSignedFile(file, *signature, keys, {}, quiet, stop);
    if (checked.fileUnreadable || stop.stop_requested())
        return found;
    // The signature's path takes the list's place; ShowListOutcome compares it with signatureFile
    // to word the hint as "signs this file".
    found.list = *signature;
    found.signature = checked.signature;
    // Every outcome but Good counts as BadSignature here, an unknown key included, and the hash is
    // left empty so that no unproven digest reaches the box.
    found.kind = checked.signature.outcome == SignatureOutcome::Good
                     ? DiscoveredHash::Kind::Found
                     : DiscoveredHash::Kind::BadSignature;
    found.hash = found.kind == DiscoveredHash::Kind::Found ? checked.digest : std::string();
    found.algorithm = checked.algorithm;
    return found;
}

} // namespace

// Free means the program may write into the box: it is blank, shows the placeholder, or still
// holds exactly the hash that a lookup beside the file put there. One changed character makes the
// text the user's own. A hash from TakeSignedList is not free either, as that list was the user's
// choice.
bool CMarrowbyDlg::HashBoxIsFree() const {
    const QString text = QString::fromStdString(TrimWhiteSpace(m_hashText->Text().toStdString()));
    return text.isEmpty() || text == tr(kHashPlaceholder) ||
           (m_listSource && m_listSource->besideFile && !m_listSource->hash.empty() &&
            text.toStdString() == m_listSource->hash);
}

// Starts a lookup for the file in the path box, unless a run is under way, no path is given or the
// hash box holds something of the user's.
void CMarrowbyDlg::LookForPublishedHash() {
    const QString box = m_filePath->Text().trimmed();
    if (m_runUnderWay || box.isEmpty() || box == tr(kPathPlaceholder) || !HashBoxIsFree())
        return;
    const std::string file = PathInBox();
    // Stopping the earlier worker saves work but does not silence it: PublishedHashOf returns a
    // result even when stopped. The serial does that.
    if (m_lookupStop.stop_possible())
        m_lookupStop.request_stop();
    const unsigned serial = ++m_lookupSerial;
    platform::CallInWorker<DiscoveredHash>(
        this, [file](std::stop_token stop) { return PublishedHashOf(file, stop); },
        [this, file, serial](DiscoveredHash found) {
            // If lookup 7 reports after lookup 8 has started, 7 no longer equals m_lookupSerial
            // and its result is dropped.
            if (serial == m_lookupSerial)
                OnPublishedHashFound(file, found);
        },
        &m_lookupStop);
}

void CMarrowbyDlg::OnPublishedHashFound(const std::string& file, const DiscoveredHash& found) {
    // The user may have moved on meanwhile: another file, or a hash of
    // their own in the box.
    if (m_runUnderWay || PathInBox() != file || !HashBoxIsFree())
        return;
    // Tells a box holding a list's hash from a blank or placeholder one, since HashBoxIsFree lets
    // all of them through and only the first needs clearing. It must be worked out before the
    // cases below replace m_listSource.
    const bool heldListHash =
        m_listSource && m_listSource->besideFile && !m_listSource->hash.empty() &&
        TrimWhiteSpace(m_hashText->Text().toStdString()) == m_listSource->hash;
    switch (found.kind) {
    case DiscoveredHash::Kind::NoList:
    case DiscoveredHash::Kind::NotSigned:
        // Nothing for this file: a hash another file's list gave goes.
        if (heldListHash)
            m_hashText->SetText(QString());
        m_listSource.reset();
        return;
    case DiscoveredHash::Kind::BadSignature:
        // The box stays empty: no line of a refused list is used.
        if (heldListHash)
            m_hashText->SetText(QString());
        m_listSource = ListSource{found.list, found.signature, {}, true};
        ShowListOutcome(found.list, found.signature);
        return;
    case DiscoveredHash::Kind::Found:
        // The box and m_listSource get the same hash; that match is how HashBoxIsFree later knows
        // the text as the program's own.
        m_hashText->SetText(QString::fromStdString(found.hash));
        m_listSource = ListSource{found.list, found.signature, found.hash, true};
        ShowListOutcome(found.list, found.signature);
        return;
    }
}

// Takes the hash for the current file from a list the user supplies, read from disk or, when
// pasted is set, from its text. Without a file in the path box an empty name is passed on. Unlike
// LookForPublishedHash it does not ask whether the hash box is free.
void CMarrowbyDlg::TakeSignedList(const std::string& list, std::optional<std::string> pasted) {
    const QString box = m_filePath->Text().trimmed();
    const std::string file =
        box.isEmpty() || box == tr(kPathPlaceholder) ? std::string() : PathInBox();
    const unsigned serial = ++m_lookupSerial;
    if (m_lookupStop.stop_possible())
        m_lookupStop.request_stop();
    platform::CallInWorker<ListedHash>(
        this,
        [list, file, pasted = std::move(pasted)](std::stop_token) {
            // The stop token is unused here, so this worker runs to its end; a newer lookup
            // discards its result by the serial.
            return pasted ? HashFromListText({}, *pasted, file, TrustedKeys(), {})
                          : HashFromList(list, file, TrustedKeys(), {});
        },
        [this, list, serial](ListedHash listed) {
            if (serial != m_lookupSerial || m_runUnderWay)
                return;
            if (listed.unreadable) {
                platform::ShowError(this, tr("%1 cannot be read").arg(NameOf(list)));
                return;
            }
            // A refused list is remembered with an empty hash, so that the details can still be
            // shown, and the hash box is left alone.
            if (listed.refused) {
                m_listSource = ListSource{list, listed.signature, {}};
                ShowListOutcome(list, listed.signature);
                return;
            }
            // The caller supplied a list, so a result of Unchanged is reported as a list with no
            // line for this file.
            if (listed.line.kind == PastedHash::Kind::Unchanged)
                listed.line.kind = PastedHash::Kind::NoMatchingLine;
            // A hash this program produced itself would only be compared with its own result, so
            // it is refused before TakePastedHash can use it.
            if (listed.line.kind == PastedHash::Kind::Hash &&
                IsProducedHash(listed.line.hash, m_producedHashes)) {
                RefuseProgramOutput();
                return;
            }
            TakePastedHash(listed.line);
            if (listed.line.kind != PastedHash::Kind::Hash)
                return;
            // Recorded only once a hash was taken; for other kinds the previous source stays and
            // no signature outcome is shown.
            m_listSource = ListSource{list, listed.signature, listed.line.hash};
            ShowListOutcome(list, listed.signature);
        },
        &m_lookupStop);
}

// Turns the signature's outcome into one line and a colour: green for a good signature, red where
// no hash was taken because the signature failed, black where nothing could be proved either way.
void CMarrowbyDlg::ShowListOutcome(const std::string& list, const ListSignature& signature) {
    const QString name = NameOf(list);
    // The download's own signature, where no list named it.
    const bool signsFile = !list.empty() && list == signature.signatureFile;
    QString hint;
    COLORREF colour = kBlack;
    switch (signature.outcome) {
    case SignatureOutcome::Good:
        colour = kStatusGreen;
        hint =
            tr("Hash from %1, signed by %2 (click for details)").arg(name, ShortSigner(signature));
        break;
    case SignatureOutcome::None:
        hint = tr("Hash from %1, which is not signed").arg(name);
        break;
    case SignatureOutcome::NoKey:
        // ShowListDetails tests the same three things to ask for trust; if the two drift apart,
        // the click no longer does what this hint promises.
        if (signature.tool == "Sigstore" && !signature.keyId.empty()) {
            // Signed, and every check held: only who signed is not yet
            // one the user expects.
            hint = signsFile ? tr("%1 signs this file as an identity you do not trust yet (click "
                                  "to see who)")
                                   .arg(name)
                             : tr("Hash from %1; signed as an identity you do not trust yet "
                                  "(click to see who)")
                                   .arg(name);
            break;
        }
        hint = signsFile
                   ? tr("%1 signs this file, but its signer's key is unknown (click to see how to "
                        "add it)")
                         .arg(name)
                   : tr("Hash from %1; its signer's key is unknown (click to see how to add it)")
                         .arg(name);
        break;
    case SignatureOutcome::Unavailable:
        // The hint offers "click for why" only when there is a note to give the reason.
        if (!signature.note.empty()) {
            hint =
                signsFile
                    ? tr("%1 signs this file, but cannot be checked here (click for why)").arg(name)
                    : tr("Hash from %1; its signature cannot be checked here (click for "
                         "why)")
                          .arg(name);
            break;
        }
        hint = signsFile
                   ? tr("%1 signs this file; it cannot be checked in this build").arg(name)
                   : tr("Hash from %1; its signature cannot be checked in this build").arg(name);
        break;
    case SignatureOutcome::Bad:
        colour = kStatusRed;
        hint = tr("The signature of %1 is BAD: no hash was taken (click for details)").arg(name);
        break;
    case SignatureOutcome::OtherKey:
        colour = kStatusRed;
        hint = tr("%1 is not signed by a key you trust: no hash was taken").arg(name);
        break;
    case SignatureOutcome::Unreadable:
        colour = kStatusRed;
        hint = tr("The signature of %1 cannot be read: no hash was taken").arg(name);
        break;
    }
    // Set before the text, so that the line is drawn in its new colour.
    m_hintColor = colour;
    ShowHashHint(hint);
    // The one step to the signer's full account.
    m_hintShowsList = true;
    m_hashHint->setToolTip(tr("Click for where the hash came from and who signed it"));
    m_hashHint->setCursor(Qt::PointingHandCursor);
}

void CMarrowbyDlg::ShowListDetails() {
    if (!m_listSource)
        return;
    const ListSignature& signature = m_listSource->signature;
    QString text;
    // When the signature itself stands in the list's place, the signature line below already names
    // it.
    if (m_listSource->list != signature.signatureFile)
        text = tr("Checksum list: %1")
                   .arg(m_listSource->list.empty() ? NameOf({}) : FromUtf8(m_listSource->list)) +
               QLatin1Char('\n');
    if (!signature.signatureFile.empty())
        text += tr("Signature: %1").arg(FromUtf8(signature.signatureFile)) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    // A Sigstore signer who is merely not trusted yet gets a question instead of a description;
    // the lines gathered so far become its opening.
    if (signature.tool == "Sigstore" && signature.outcome == SignatureOutcome::NoKey &&
        !signature.keyId.empty()) {
        AskToTrustIdentity(text, signature);
        return;
    }
    text += FromUtf8(DescribeSignature(
        signature,
        tr("to add it, drop the publisher's public key file on this window").toStdString()));
    if (signature.tool == "OpenPGP" && !signature.keyId.empty()) {
        text += QStringLiteral("\n\n") +
                tr("Key fingerprint:\n%1").arg(FingerprintLines(signature.keyId)) +
                QStringLiteral("\n\n") +
                tr("Compare the fingerprint with the one the publisher gives on its own web "
                   "site.");
    }
    // An empty hash marks a source that was refused or whose signature did not count.
    if (m_listSource->hash.empty())
        text += QStringLiteral("\n\n") + tr("No line of this list was used.");
    platform::ShowInformation(this, text);
}

} // namespace tamsel
