// What the window's rules ask of the Windows window: the boxes' texts, the
// hint line and the result area, the controls a run locks, message boxes,
// the common file dialogs, the clipboard and a worker. The fixed texts are
// shown in English.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "core/desktop/WindowsShell.h"
#include "core/dialog/ControlIds.h"
#include "win/Clipboard.h"
#include "win/MainWindow.h"
#include "win/WinText.h"

namespace tamsel::win {
namespace {

std::wstring TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

// A save dialog's filter list from texts such as "Text File (*.txt)": each
// text, then the pattern in its parentheses.
std::wstring FilterList(const std::vector<UiText>& filters) {
    std::wstring list;
    for (const UiText& filter : filters) {
        const std::wstring text = Wide(filter.English());
        const std::size_t open = text.rfind(L'(');
        const std::size_t close = text.rfind(L')');
        const std::wstring pattern = open != std::wstring::npos && close > open
                                         ? text.substr(open + 1, close - open - 1)
                                         : L"*.*";
        list += text + L'\0' + pattern + L'\0';
    }
    return list + L'\0';
}

} // namespace

std::string MainWindow::PathBoxText() const {
    return Utf8(TextOf(Control(IDC_FILE_PATH)));
}

void MainWindow::SetPathBoxText(const std::string& text) {
    m_programEdit = true;
    SetWindowTextW(Control(IDC_FILE_PATH), Wide(text).c_str());
    m_programEdit = false;
}

std::string MainWindow::HashBoxText() const {
    return Utf8(TextOf(Control(IDC_HASH_TEXT)));
}

void MainWindow::SetHashBoxText(const std::string& text) {
    m_programEdit = true;
    SetWindowTextW(Control(IDC_HASH_TEXT), Wide(text).c_str());
    m_programEdit = false;
}

void MainWindow::ReplaceHashText(const std::string& text) {
    // An edit of the user's: it can be undone, and the hint follows it.
    HWND box = Control(IDC_HASH_TEXT);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

std::string MainWindow::SystemPathOf(const std::string& text) const {
    // The core's file calls take UTF-8 and widen it.
    return text;
}

void MainWindow::ShowHint(const Hint& hint) {
    // The colour first, so that the repaint the new text causes uses it.
    m_hintColour = RoleColour(hint.role);
    SetLabelText(IDC_HASH_HINT, Wide(hint.text.English()));
    SetTip(Control(IDC_HASH_HINT),
           hint.click == HintClick::Details || hint.click == HintClick::Signer ? Wide(kDetailsTip)
                                                                               : L"");
}

void MainWindow::ShowResult(const ResultTexts& texts) {
    m_verdictColour = RoleColour(texts.role);
    const std::pair<int, const std::string*> values[] = {
        {IDC_RESULT_FILE, &texts.fileLabel},
        {IDC_RESULT_METHOD, &texts.methodLabel},
        {IDC_RESULT_ORIGINAL, &texts.originalHash},
        {IDC_RESULT_GENERATED, &texts.generatedHash},
    };
    for (const auto& [id, text] : values)
        SetWindowTextW(Control(id), Wide(*text).c_str());
    SetLabelText(IDC_RESULT_VERDICT, Wide(texts.verdict));
    if (!texts.verdict.empty())
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Control(IDC_RESULT_VERDICT), OBJID_CLIENT,
                       CHILDID_SELF);
}

void MainWindow::SetProgress(int position) {
    // The bar's range is 1 to 100: below it, the bar shows empty.
    SendMessageW(Control(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(std::max(position, 1)), 0);
}

void MainWindow::EnableControls(bool inputs, bool exports) {
    // Verify goes first and comes back last, so that no second command
    // slips in while the others change.
    if (!inputs) {
        for (int id :
             {IDC_VERIFY, IDC_EXPORT_TEXT, IDC_EXPORT, IDC_BROWSE, IDC_FILE_PATH, IDC_HASH_TEXT})
            EnableWindow(Control(id), FALSE);
        return;
    }
    for (int id : {IDC_BROWSE, IDC_FILE_PATH, IDC_HASH_TEXT})
        EnableWindow(Control(id), TRUE);
    EnableWindow(Control(IDC_EXPORT_TEXT), exports);
    EnableWindow(Control(IDC_EXPORT), exports);
    EnableWindow(Control(IDC_VERIFY), TRUE);
}

void MainWindow::ShowError(const UiText& text) {
    MessageBoxW(m_window, Wide(text.English()).c_str(), L"Tamsel", MB_OK | MB_ICONERROR);
}

bool MainWindow::AskYesNo(const UiText& text) {
    return MessageBoxW(m_window, Wide(text.English()).c_str(), L"Tamsel",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void MainWindow::ShowInformation(const UiText& text) {
    MessageBoxW(m_window, Wide(text.English()).c_str(), L"Tamsel", MB_OK | MB_ICONINFORMATION);
}

std::optional<std::size_t> MainWindow::ChooseOne(const UiText& question,
                                                 const std::vector<std::string>& items) {
    // One item at a time, with the system's own message box: Yes takes it,
    // No goes on to the next, Cancel ends the choice.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::wstring text = Wide(question.English()) + L"\n\n" + Wide(items[i]) + L"\n\n" +
                                  std::to_wstring(i + 1) + L" / " + std::to_wstring(items.size());
        switch (MessageBoxW(m_window, text.c_str(), L"Tamsel",
                            MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)) {
        case IDYES:
            return i;
        case IDNO:
            continue;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SaveChoice> MainWindow::ChooseSaveFile(const std::string& initialName,
                                                     const std::vector<UiText>& filters) {
    std::wstring path = Wide(initialName);
    path.resize(32768, L'\0');
    const std::wstring filterList = FilterList(filters);
    OPENFILENAMEW save{};
    save.lStructSize = sizeof save;
    save.hwndOwner = m_window;
    save.lpstrFilter = filterList.c_str();
    save.nFilterIndex = 1;
    save.lpstrFile = path.data();
    save.nMaxFile = static_cast<DWORD>(path.size());
    // The rules ask before a file is replaced.
    save.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&save))
        return std::nullopt;
    path.resize(path.find(L'\0'));
    return SaveChoice{Utf8(path), static_cast<int>(save.nFilterIndex)};
}

void MainWindow::OpenReport(const ExportTarget& report) {
    if (m_openReport) {
        m_openReport(report);
        return;
    }
    if (report.kind == ReportKind::Text) {
        OpenInNotepad(report.path);
        return;
    }
    ShellExecuteW(m_window, L"open", Wide(report.path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string MainWindow::ClipboardText() {
    // Nothing the program itself put there comes back as an input.
    if (IsClipboardFormatAvailable(ProgramOutputFormat()))
        return {};
    return Utf8(ClipboardUnicodeText(m_window));
}

void MainWindow::OpenListWindow(const std::string& list) {
    MessageBoxW(m_window,
                (Wide(list) +
                 L" is a checksum list.\n\nThis window checks one file; the files a "
                 L"list names are checked with:\n\ntamsel-cli --check \"" +
                 Wide(list) + L"\"")
                    .c_str(),
                L"Tamsel", MB_OK | MB_ICONINFORMATION);
}

void MainWindow::SetFocusAside() {
    m_focusBeforeRun = GetFocus();
    SetFocus(m_window);
}

void MainWindow::BringFocusBack() {
    if (m_focusBeforeRun != nullptr && IsWindowEnabled(m_focusBeforeRun))
        SetFocus(m_focusBeforeRun);
    m_focusBeforeRun = nullptr;
}

bool MainWindow::RunWorker(ReportingWork work, std::stop_source* stop) {
    const WindowWorkers* workers = &m_workers;
    return m_workers.Start(
        [work = std::move(work), workers](std::stop_token token) {
            // Posted, the position never makes the worker wait for the window.
            return work(token, [workers](int position) {
                workers->Post(kProgressMessage, static_cast<WPARAM>(position), 0);
            });
        },
        stop);
}

} // namespace tamsel::win
