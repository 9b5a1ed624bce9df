// Tamsel's one window on Windows, in plain Win32: the controls of the
// dialog's template at the template's places, painted with the core's shaded
// face, a view of the window's rules (DialogModel) as the Qt window is on
// Linux. It hands the model each message and shows what the model tells it.
//
// Its code lives in four files:
//   MainWindow.cpp       creation, layout and the messages
//   MainWindowPaint.cpp  the background, the buttons, the links and colours
//   MainWindowView.cpp   what the model asks of the window
//   MainWindowRun.cpp    the Verify command's worker and the hash box's pastes
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/dialog/DialogModel.h"
#include "core/dialog/DialogView.h"
#include "core/paint/ColorRef.h"
#include "win/WindowWorkers.h"

namespace tamsel::win {

// The window's private messages.
inline constexpr UINT kProgressMessage = WM_APP + 1; // wParam: the bar's position
inline constexpr UINT kContinueMessage = WM_APP + 2; // lParam: a worker's continuation

class MainWindow : private DialogView {
public:
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window and its controls, shows it, and starts the rules
    // with file (the system's bytes, UTF-8) in the path box. False when the
    // window could not be made.
    bool Create(HINSTANCE instance, const std::optional<std::string>& file, int show);
    HWND Handle() const { return m_window; }
    HWND Control(int id) const;
    COLORREF HintColour() const { return m_hintColour; }
    COLORREF VerdictColour() const { return m_verdictColour; }
    const DialogModel& Model() const { return *m_model; }

    // Runs the message loop until the window is gone; the exit code.
    int RunMessageLoop();

    // What opens a report just written: by default the browser for HTML and
    // Notepad for text. Tests put their own.
    void SetReportOpener(std::function<void(const ExportTarget&)> opener) {
        m_openReport = std::move(opener);
    }
    // What opens a link's address: by default the browser. Tests put their own.
    void SetLinkOpener(std::function<void(const std::wstring&)> opener) {
        m_openLink = std::move(opener);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Each control's tip, and the order in which a screen reader finds each
    // result value after the label that names it.
    void AddTipsAndNames();
    void SetTip(HWND control, const std::wstring& tip);
    // Places every control and makes the fonts and the background for the
    // window's DPI.
    void Layout();
    void MakeBackground();
    void OnCommand(int id, int code);
    void OnDropFiles(HDROP drop);
    void DrawButton(const DRAWITEMSTRUCT& item);
    void DrawLink(const DRAWITEMSTRUCT& item);
    // Loads the shade buttons' icons at the window's DPI.
    void LoadButtonIcons();
    // Sets where a value box's text is drawn, in font.
    void PlaceValueText(HWND value, HFONT font) const;
    void FreeButtonIcons();
    HBRUSH OnStaticColour(HDC dc, HWND control);
    bool OnSetCursor(HWND control);
    // A label without a background of its own gets a new text: the window
    // paints behind it, so that its old text goes.
    void SetLabelText(int id, const std::wstring& text);
    int Scaled(int pixels) const;

    // A paste into the hash box: true when the rules took it.
    bool OnHashBoxPaste();
    // Copies the selection of a result value, marked as the program's own.
    void CopyValue(HWND value);
    void ShowAbout();
    // Once per start: the version feed, fetched on a worker; a notice in
    // the update link when it names another version. Every failure is
    // silent.
    void StartUpdateCheck();
    void ShowUpdateNotice(const std::string& notice);

    // What the model asks of the window (MainWindowView.cpp).
    std::string PathBoxText() const override;
    void SetPathBoxText(const std::string& text) override;
    std::string HashBoxText() const override;
    void SetHashBoxText(const std::string& text) override;
    void ReplaceHashText(const std::string& text) override;
    std::string SystemPathOf(const std::string& text) const override;
    void ShowHint(const Hint& hint) override;
    void ShowResult(const ResultTexts& texts) override;
    void SetProgress(int position) override;
    void EnableControls(bool inputs, bool exports) override;
    void ShowError(const UiText& text) override;
    bool AskYesNo(const UiText& text) override;
    void ShowInformation(const UiText& text) override;
    std::optional<std::size_t> ChooseOne(const UiText& question,
                                         const std::vector<std::string>& items) override;
    std::optional<SaveChoice> ChooseSaveFile(const std::string& initialName,
                                             const std::vector<UiText>& filters) override;
    void OpenReport(const ExportTarget& report) override;
    std::string ClipboardText() override;
    void OpenListWindow(const std::string& list) override;
    void SetFocusAside() override;
    void BringFocusBack() override;
    bool RunWorker(ReportingWork work, std::stop_source* stop) override;

    HINSTANCE m_instance = nullptr;
    HWND m_window = nullptr;
    std::map<int, HWND> m_controls;
    UINT m_dpi = 96;
    HFONT m_font = nullptr;
    HFONT m_linkFont = nullptr;
    HFONT m_verdictFont = nullptr;
    HFONT m_captionFont = nullptr;
    HBITMAP m_background = nullptr;
    struct ButtonIcon {
        HICON icon = nullptr;
        int size = 0; // its width and height in pixels, at the window's DPI
    };
    std::map<int, ButtonIcon> m_buttonIcons; // by resource number
    HBRUSH m_backgroundBrush = nullptr;
    COLORREF m_hintColour = kBlack;
    COLORREF m_verdictColour = kBlack;
    HWND m_hotButton = nullptr; // the shade button under the pointer
    HWND m_tips = nullptr;      // the tooltips of the boxes, buttons, links and hint

    std::unique_ptr<DialogModel> m_model;
    WindowWorkers m_workers{kContinueMessage};
    bool m_programEdit = false;      // the program, not the user, changes a box
    HWND m_focusBeforeRun = nullptr; // where the focus was when a run started
    std::function<void(const ExportTarget&)> m_openReport;
    std::function<void(const std::wstring&)> m_openLink;
};

} // namespace tamsel::win
