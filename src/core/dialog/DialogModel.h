// The main window's rules, free of any toolkit: what a drop, a paste or a
// typed path does to the boxes, the clipboard auto-fill and the refusal of
// the program's own output, the hint line and its colours, when Verify may
// start and what a finished run shows, what Export may write, the checksum
// list found beside a download and its signature, and the keys and
// identities the user adds. A window calls it on each event and shows what
// it is told through its DialogView; the model keeps no window of its own.
//
// The rules are in three rooms:
//   DialogModel.cpp    the boxes, the hint line, the run and the reports
//   DialogLists.cpp    checksum lists and signatures found or dropped
//   DialogTrust.cpp    the keys and Sigstore identities the user adds
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/checksum/ChecksumLine.h"
#include "core/dialog/DialogView.h"
#include "core/signature/Authenticode.h"
#include "core/signature/ListSignature.h"
#include "core/signature/OpenPgpSignature.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/ListDiscovery.h"
#include "core/verify/VerifySession.h"

namespace tamsel {

// The texts the two boxes start with: ordinary text, not hints that vanish.
inline constexpr const char* kPathPlaceholder =
    TAMSEL_DIALOG_TEXT("<Drag & Drop your downloaded file here>");
inline constexpr const char* kHashPlaceholder =
    TAMSEL_DIALOG_TEXT("<Enter MD5 or SHA1 or SHA256 hash for the above download file>");

// What the publisher gives for file: the hash a list beside it names, or,
// where none does, the download's own signature beside it, over its digest
// (the file is hashed only when the signature's key counts). The file's
// signature stands where a list would, with no hash unless it is good.
DiscoveredHash PublishedHashOf(const std::string& file, std::stop_token stop);

class DialogModel {
public:
    // placeholders: the two boxes' starting texts as the view shows them
    // (translated), so that they are told apart from the user's text.
    DialogModel(DialogView& view, std::string pathPlaceholder, std::string hashPlaceholder);
    ~DialogModel();
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;

    // Puts the placeholders into the boxes and disables Export; then the
    // file named on the command line, if any, arrives as a dropped one.
    void Start(const std::optional<std::string>& startupFile);

    // The path box. A path the program puts there (the system's bytes)
    // stands for exactly that file until the user edits it.
    void SetPathFromProgram(const std::string& systemPath);
    std::string PathInBox() const;
    // The path box names a file: it holds more than blanks or the
    // placeholder.
    bool PathBoxNamesFile() const;
    void OnPathEdited();
    // A path typed into the box is looked at when the user leaves the box.
    void OnPathBoxLeft();
    // A file chosen with Browse or dropped on the path: it replaces the
    // path, clears the result area, and is looked at.
    void OnFileChosen(const std::string& systemPath);
    // A checksum list in the path box is offered to the list window on the
    // hint line; any other file has the lists beside it searched.
    void OnPathArrived();
    // Files are dropped while no run locks the inputs.
    bool AcceptsDrops() const { return !m_runUnderWay; }
    // A local file dropped on the window; onHashBox: over the hash box.
    void OnDrop(const std::string& systemPath, bool onHashBox);

    // The hash box.
    void OnHashTextEdited();
    // The user moved the focus into the hash box: an MD5 or SHA256 hash on
    // the clipboard fills it, unless it holds text of the user's own.
    void OnHashBoxFocused();
    void ClassifyHashText(const std::string& trimmed);
    // Says on the hint line that a text came from the program itself.
    void RefuseProgramOutput();
    void OfferToForget(const std::vector<StoredTrust>& kept);
    void OfferKeyringKey(const UiText& account, const ListSignature& signature);
    // True for a hash this window generated, coming back from a list or a
    // file that no good signature vouches for.
    bool IsUnvouchedOutput(const std::string& hash, const ListSignature& signature) const;
    // A checksum line or list pasted, dropped as text or as a file
    // (listFile, whose lines name files relative to its folder): the box
    // takes the hash of the line for the file in the path box. False when
    // the text is no checksum line, and so is pasted as it stands.
    bool TakeChecksumText(const std::string& text, const std::string& listFile = {});

    const Hint& CurrentHint() const { return m_hint; }
    void OnHintClicked();

    // The keys and identities the user trusted in Tamsel, listed (read on a
    // worker), one of them forgotten on request.
    void OnTrustedKeysAsked();

    // The Verify command: checks the inputs (telling the user what is
    // wrong), locks the controls and sets the focus aside, hashes the file
    // on a worker with the bar following it, then shows the verdict and
    // gives the controls and the focus back.
    void OnVerify();
    // The window is closing: a run or a lookup under way stops at its next
    // step, and nothing of it comes back.
    void OnClosing();
    bool RunUnderWay() const { return m_runUnderWay; }
    // The last run that gave a verdict: what Export writes.
    const VerifySession& LastRun() const { return m_lastRun; }
    bool VerifySucceeded() const { return m_lastRun.outcome == Outcome::Match; }
    void ResetResultArea();

    // The reports of the last run. WriteReport is true when the file was
    // written, and tells the user why not otherwise.
    bool WriteReport(const std::string& path, ReportKind kind);
    // Export (HTML or text, by the type chosen) and Export to TEXT.
    void OnExport();
    void OnExportText();

    // Signed checksum lists. When the path box names a file and the hash
    // box is free, the lists beside the file are searched (on a worker)
    // and the box takes the hash of the one that names it.
    void LookForPublishedHash();
    void OnPublishedHashFound(const std::string& file, const DiscoveredHash& found,
                              const std::optional<AuthenticodeCheck>& signer);
    // Who signed a program or installer, on the hint line: red when its
    // signature is BAD, otherwise said, never green.
    void ShowAuthenticode(const AuthenticodeCheck& signer);
    std::optional<AuthenticodeCheck> m_signer; // the last one shown
    // A list dropped on the hash box that may be signed, or pasted text
    // that carries its signature: checked on a worker, then the line for
    // the file is taken (or none).
    void TakeSignedList(const std::string& list, std::optional<std::string> pasted = {});
    // A dropped file that is a public key: says whose it is and asks
    // before adding it. False when the file is no key.
    bool OfferKey(const std::string& path);
    // Shows where the hash came from and the signature's full account.
    void ShowListDetails();

private:
    // The checksum list the hash box's text came from, and what its
    // signature said: shown by the hint line, written into the reports
    // while the box holds that hash.
    struct ListSource {
        std::string list;
        ListSignature signature;
        std::string hash;                     // empty when the list's hash was refused
        bool besideFile = false;              // found beside the download, not given by the user
        std::vector<std::string> disagreeing; // other lists beside it that give another hash
        std::vector<std::pair<std::string, std::string>> unreadable; // lists beside it, and why
    };

    // The run: the session to hash (nothing when the inputs are refused),
    // the controls locked before the worker exists, and its end (with the
    // hashed session, or nothing when no worker started).
    std::optional<VerifySession> PrepareRun();
    void RunStarted(const VerifySession& session);
    void RunEnded(const std::optional<VerifySession>& session);

    void ShowHint(UiText text, StatusRole role, HintClick click = HintClick::None);
    void ShowSession(const VerifySession& session);
    bool TakePastedHash(const PastedHash& pasted);
    void ShowListOutcome(const std::string& list, const ListSignature& signature);
    void TakeFileToCompare(const std::string& path);
    // The hash box still shows the second file that was dropped on it.
    bool Comparing() const;
    void OnListedHash(const std::string& list, ListedHash listed);
    // The hash box holds nothing of the user's: empty, the placeholder, or
    // the hash a list beside the download gave.
    bool HashBoxIsFree() const;
    std::string HashBoxTrimmed() const;
    // Starts a lookup that replaces any under way; its result counts only
    // while no newer one has started.
    unsigned NextLookup();
    void ChooseAndExport(std::string initialName, const std::vector<UiText>& filters, bool byType);
    void AskToTrustIdentity(const UiText& where, const ListSignature& signature);
    void AddOpenPgpKey(const std::string& path, const std::vector<OpenPgpKey>& keys);
    void AddSigningKey(const std::string& keyText);
    void AddSshKey(const std::string& keyText);
    void AddSshSigners(const std::string& path, const std::vector<AllowedSigner>& signers);
    void AskToKeepSigningKey(const UiText& question, const std::string& keyText,
                             const std::string& name);

    DialogView& m_view;
    const std::string m_pathPlaceholder;
    const std::string m_hashPlaceholder;

    Hint m_hint;
    VerifySession m_lastRun;
    bool m_runUnderWay = false;
    std::stop_source m_runStop{std::nostopstate};
    // The focus comes back after a run: the program moves it, not the user,
    // so the hash box does not fill from the clipboard.
    bool m_focusReturning = false;
    bool m_pathTyped = false; // the user typed in the path box since it was last looked at

    // A path the program put into the path box, as the system's bytes, and
    // the text that shows it: a name that is not valid UTF-8 shows with
    // replacement characters, but it is this file that is verified.
    std::string m_programPath;
    std::string m_programPathText;
    // The text the last clipboard auto-fill put into the hash box, until a
    // run uses it: from then on it is the user's, as if typed.
    std::string m_lastAutoFill;
    // The hashes this window generated that differed from the text they
    // were checked against: none of them is ever taken back into the box.
    std::vector<std::string> m_producedHashes;

    std::optional<ListSource> m_listSource;
    // A second file dropped on the hash box, which Verify compares the
    // download with while the box shows its path: the system's bytes, and
    // the text that shows them.
    std::string m_compareWith;
    std::string m_compareText;
    // Lookups and signature checks under way; a newer one replaces an older.
    std::stop_source m_lookupStop{std::nostopstate};
    unsigned m_lookupSerial = 0;
};

} // namespace tamsel
