// What the main window's rules ask of a window that shows them: the two
// boxes, the hint line, the result area, the controls a run locks, message
// boxes and file choosers, and a worker for work that may take a moment.
// The Qt window and the Windows window each implement it; the tests, a
// recording one. Called on the window's thread only.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/dialog/UiText.h"
#include "core/paint/ColorRef.h"
#include "core/report/ExportPath.h"
#include "core/verify/VerifySession.h"

namespace tamsel {

// What a click on the hint line does.
enum class HintClick {
    None,
    Details,    // shows where the hash came from and who signed it
    ListWindow, // opens the list window for the checksum list in the path box
    Signer,     // says in full who signed the program or installer
};

// The colour of a text of that role: green for good, red for bad.
constexpr COLORREF RoleColour(StatusRole role) {
    return role == StatusRole::Good ? kStatusGreen : role == StatusRole::Bad ? kStatusRed : kBlack;
}

// The hint line's tip while a click on it shows the details.
inline constexpr const char* kDetailsTip =
    TAMSEL_DIALOG_TEXT("Click for where the hash came from and who signed it");

struct Hint {
    UiText text;
    StatusRole role = StatusRole::Neutral;
    HintClick click = HintClick::None;
};

// A report name chosen in a save dialog.
struct SaveChoice {
    std::string path;  // the system's bytes
    int typeIndex = 1; // 1-based index of the chosen file type
};

class DialogView {
public:
    virtual ~DialogView() = default;

    // The path box and the hash box, as UTF-8. The program's own changes
    // are not the user's edits; ReplaceHashText is one (it can be undone).
    virtual std::string PathBoxText() const = 0;
    virtual void SetPathBoxText(const std::string& text) = 0;
    virtual std::string HashBoxText() const = 0;
    virtual void SetHashBoxText(const std::string& text) = 0;
    virtual void ReplaceHashText(const std::string& text) = 0;
    // A text of the path box as the system's file calls take it.
    virtual std::string SystemPathOf(const std::string& text) const = 0;

    virtual void ShowHint(const Hint& hint) = 0;
    virtual void ShowResult(const ResultTexts& texts) = 0;
    // The progress bar, 1 to 100; below that it shows empty.
    virtual void SetProgress(int position) = 0;
    // Enables or disables the path and hash boxes, Browse and Verify
    // (inputs), and both Export buttons (exports).
    virtual void EnableControls(bool inputs, bool exports) = 0;

    // Modal message boxes owned by the window: an error, a question whose
    // default is No (true for Yes), an account the user may copy from.
    virtual void ShowError(const UiText& text) = 0;
    virtual bool AskYesNo(const UiText& text) = 0;
    virtual void ShowInformation(const UiText& text) = 0;
    // One of items (outside text, shown as it is) chosen after question;
    // nothing when the user chose none.
    virtual std::optional<std::size_t> ChooseOne(const UiText& question,
                                                 const std::vector<std::string>& items) = 0;
    // The save dialog, starting at initialName, with filters (translated
    // by the view); nothing when cancelled.
    virtual std::optional<SaveChoice> ChooseSaveFile(const std::string& initialName,
                                                     const std::vector<UiText>& filters) = 0;
    // Opens a report just written: the HTML one in the browser, the text
    // one in the text editor.
    virtual void OpenReport(const ExportTarget& report) = 0;
    // The clipboard's text, but nothing the program itself put there.
    virtual std::string ClipboardText() = 0;
    // The list window for a checksum list, beside this one.
    virtual void OpenListWindow(const std::string& list) = 0;

    // The focus, while a run locks the controls: set aside onto the window
    // itself (remembering where it was), then brought back there, if that
    // control is enabled again. Left where it is, it would move on from each
    // control as it is disabled, into the hash box.
    virtual void SetFocusAside() = 0;
    virtual void BringFocusBack() = 0;

    // Runs work on a worker; what it returns is run back on the window's
    // thread, unless the stop was asked for first or the window is gone.
    // stop (which may be null) is set to the worker's stop source. False
    // when no worker could be started. The worker may move the progress bar
    // through the report it is given, from its own thread: the window shows
    // the position when it can, and the worker never waits for it.
    using Continuation = std::function<void()>;
    using ProgressReport = std::function<void(int position)>;
    using ReportingWork = std::function<Continuation(std::stop_token, const ProgressReport&)>;
    virtual bool RunWorker(ReportingWork work, std::stop_source* stop) = 0;

    // Work with no progress to show.
    using BackgroundWork = std::function<Continuation(std::stop_token)>;
    bool RunInBackground(BackgroundWork work, std::stop_source* stop) {
        return RunWorker([work = std::move(work)](std::stop_token token,
                                                  const ProgressReport&) { return work(token); },
                         stop);
    }
};

} // namespace tamsel
