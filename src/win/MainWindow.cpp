#include "win/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "core/desktop/WindowsShell.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/ControlRoles.h"
#include "core/dialog/DialogTemplate.h"
#include "core/io/NativePath.h"
#include "core/paint/DibSurface.h"
#include "core/process/Process.h"
#include "core/product/Settings.h"
#include "core/report/ReportFile.h"
#include "win/WinText.h"

namespace tamsel::win {
namespace {

constexpr wchar_t kClassName[] = L"TamselMainWindow";
// AdjustForDpi computes the frame from this same style, so a change here alters both the window
// and its size. WS_CLIPCHILDREN keeps the background copied in WM_PAINT from being drawn over the
// controls.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The client area at 96 DPI: the template's 507 x 363 dialog units.
const int kClientWidth = UnitsToPixelsX(kMainDialogUnitsWidth);
const int kClientHeight = UnitsToPixelsY(kMainDialogUnitsHeight);

// The DPI calls of Windows 10, looked up where they exist; 96 DPI and the
// plain calls elsewhere.
UINT WindowDpi(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto get = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // GetDpiForWindow answers 0 for an invalid window, which falls back to 96 just as a missing
    // function does.
    const UINT dpi = get != nullptr ? get(window) : 0;
    return dpi != 0 ? dpi : 96;
}

// Takes the wanted client area in rect and replaces it with the outer frame around it. The left
// and top usually turn negative, so callers use the differences, not right and bottom alone.
void AdjustForDpi(RECT& rect, UINT dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = reinterpret_cast<Adjust>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjust == nullptr || !adjust(&rect, kWindowStyle, FALSE, 0, dpi))
        AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
}

// How wide control's text is in font.
int TextWidth(HWND control, HFONT font) {
    const int length = GetWindowTextLengthW(control);
    // One character more than the length, for the null that GetWindowTextW writes. Its return
    // value leaves the null out, so a four-letter text uses a buffer of five and is cut back to
    // four.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    HDC dc = GetDC(control);
    // The text is measured in whichever font the DC holds, so the font goes in first; the old one
    // goes back before the DC is released.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

HFONT MakeFont(int height, int weight, const wchar_t* face) {
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

} // namespace

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
    m_workers.Close();
    if (m_window != nullptr)
        DestroyWindow(m_window);
    FreeButtonIcons();
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(m_font), static_cast<HGDIOBJ>(m_linkFont),
          static_cast<HGDIOBJ>(m_verdictFont), static_cast<HGDIOBJ>(m_captionFont),
          static_cast<HGDIOBJ>(m_background), static_cast<HGDIOBJ>(m_backgroundBrush)}) {
        if (object != nullptr)
            DeleteObject(object);
    }
}

bool MainWindow::Create(HINSTANCE instance, const std::optional<std::string>& file, int show) {
    m_instance = instance;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    const std::wstring title = L"Tamsel - " + Wide(SITE_HOST);
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustForDpi(frame, 96);
    m_window = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, title.c_str(), kWindowStyle,
                               CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (m_window == nullptr)
        return false;
    m_workers.Attach(m_window);
    if (HMENU menu = GetSystemMenu(m_window, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, ID_SYSMENU_TRUSTED, L"&Trusted keys and identities...");
        AppendMenuW(menu, MF_STRING, ID_SYSMENU_ABOUT, L"&About Tamsel...");
    }
    CreateControls();
    m_dpi = WindowDpi(m_window);
    Layout();

    m_model = std::make_unique<DialogModel>(static_cast<DialogView&>(*this), kPathPlaceholder,
                                            kHashPlaceholder);
    // The Explorer entry opens this window on a file; written at each start.
    RegisterExplorerVerb(Widen(ProgramPath()));
    m_model->Start(file);
    StartUpdateCheck();
    ShowWindow(m_window, show);
    SetFocus(Control(IDC_VERIFY));
    UpdateWindow(m_window);
    return true;
}

// Gives null for an id without a window, such as the banner or a group frame, which the template
// has but CreateControls skips.
HWND MainWindow::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void MainWindow::CreateControls() {
    for (const ControlTemplate& row : MainDialogTemplate()) {
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD;
        DWORD extended = 0;
        switch (row.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button:
            windowClass = L"BUTTON";
            style |= BS_OWNERDRAW;
            break;
        case ControlKind::Picture:
        case ControlKind::EtchedLine:
        case ControlKind::GroupBox:
            // The banner and the group frames are part of the painted
            // background; the badge is never shown.
            continue;
        case ControlKind::TextLeft:
        case ControlKind::TextRight:
        case ControlKind::TextCentre:
            if (IsValue(row.id)) {
                // A box of one line that scrolls; a box of several lines
                // only so that its text can sit in the middle, as a label's.
                windowClass = L"EDIT";
                style |= ES_READONLY | ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
                break;
            }
            if (IsLink(row.id)) {
                // A link is a button drawn as a link: the keyboard reaches
                // it (the update link once it has a notice), Space follows it.
                windowClass = L"BUTTON";
                style |= BS_OWNERDRAW | (row.id == IDC_UPDATE_LINK ? 0 : WS_TABSTOP);
                break;
            }
            // One line, centred from top to bottom; texts that come from
            // files and users are never read as mnemonics.
            style |= SS_NOPREFIX | SS_NOTIFY | SS_CENTERIMAGE |
                     (row.kind == ControlKind::TextRight    ? SS_RIGHT
                      : row.kind == ControlKind::TextCentre ? SS_CENTER
                                                            : SS_LEFT);
            if (row.style & StyleBorder)
                style |= WS_BORDER;
            if (row.style & StyleDoubleBorder)
                extended |= WS_EX_DLGMODALFRAME;
            break;
        case ControlKind::EditBox:
            // One line high, and Enter breaks the line, as in the template:
            // a box of several lines takes a line past its height only when
            // it may scroll down to it.
            windowClass = L"EDIT";
            style |= ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN;
            extended |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::ProgressBar:
            windowClass = PROGRESS_CLASSW;
            break;
        }
        if (!(row.style & StyleHidden))
            style |= WS_VISIBLE;
        if (row.style & StyleTabStop)
            style |= WS_TABSTOP;
        // A button drawn with a sign of its own is named by its text.
        std::wstring text = Wide(row.id == IDC_BROWSE ? AccessibleName(row.id) : row.text);
        const int id = row.id > 0 ? row.id : 0;
        HWND control =
            CreateWindowExW(extended, windowClass, text.c_str(), style, 0, 0, 0, 0, m_window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
        if (control == nullptr)
            continue;
        if (row.id > 0)
            m_controls[row.id] = control;
        if (row.kind == ControlKind::EditBox || IsValue(row.id))
            SetWindowSubclass(control, EditProc, static_cast<UINT_PTR>(row.id),
                              reinterpret_cast<DWORD_PTR>(this));
        if (row.kind == ControlKind::Button || row.kind == ControlKind::DefaultButton ||
            IsLink(row.id))
            SetWindowSubclass(control, ButtonProc, static_cast<UINT_PTR>(row.id),
                              reinterpret_cast<DWORD_PTR>(this));
    }
    AddTipsAndNames();
    SendMessageW(Control(IDC_FILE_PATH), EM_SETLIMITTEXT, 520, 0);
    // A 128-digit SHA-512 hash with blanks around it.
    SendMessageW(Control(IDC_HASH_TEXT), EM_SETLIMITTEXT, 140, 0);
    SendMessageW(Control(IDC_PROGRESS), PBM_SETRANGE32, 1, 100);
    EnableWindow(Control(IDC_EXPORT), FALSE);
    EnableWindow(Control(IDC_EXPORT_TEXT), FALSE);
}

// Runs after all controls exist, as it walks m_controls for their tips. It then puts the listed
// controls at the bottom of the Z-order one after another, so the last in the list ends lowest.
// Tab follows the Z-order from top to bottom, which makes the list's order the keyboard's order.
void MainWindow::AddTipsAndNames() {
    m_tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, m_instance, nullptr);
    for (const auto& [id, control] : m_controls) {
        if (const char* tip = ControlTip(id))
            SetTip(control, Wide(tip));
    }
    // The hint line's tip comes and goes with what a click on it does.
    SetTip(Control(IDC_HASH_HINT), {});
    // A screen reader names a box by the label before it; the keyboard
    // reaches the values top to bottom, and then the links.
    for (int id : {IDC_FILE_NAME_LABEL, IDC_RESULT_FILE, IDC_METHOD_LABEL, IDC_RESULT_METHOD,
                   IDC_ORIGINAL_LABEL, IDC_RESULT_ORIGINAL, IDC_GENERATED_LABEL,
                   IDC_RESULT_GENERATED, IDC_VERDICT_LABEL, IDC_RESULT_VERDICT, IDC_UPDATE_LINK,
                   IDC_HELP_LINK, IDC_ABOUT_LINK, IDC_TOOLS_LINK})
        SetWindowPos(Control(id), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Adds the tip at the first call for a control and changes its text at later ones, so callers need
// not know which it is. Without a tooltip window or a control it does nothing.
void MainWindow::SetTip(HWND control, const std::wstring& tip) {
    if (m_tips == nullptr || control == nullptr)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is a whole window, named by its handle in uId, and the tooltip watches that
    // window's mouse messages itself, so none have to be relayed.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(tip.c_str());
    TTTOOLINFOW known = tool;
    // With no text buffer the query returns no text; only its answer counts, which is true when
    // the control already has a tool.
    known.lpszText = nullptr;
    const bool added = SendMessageW(m_tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&known));
    SendMessageW(m_tips, added ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
                 reinterpret_cast<LPARAM>(&tool));
}

// Converts pixels at 96 DPI to the window's DPI, rounded to the nearest: 16 becomes 20 at 120 DPI.
int MainWindow::Scaled(int pixels) const {
    return MulDiv(pixels, static_cast<int>(m_dpi), 96);
}

void MainWindow::PlaceValueText(HWND value, HFONT font) const {
    // As the Linux window's values sit: three pixels in from the frame,
    // the line in the middle from top to bottom.
    RECT client{};
    GetClientRect(value, &client);
    HDC dc = GetDC(value);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(value, dc);
    const int spare = std::max<int>(client.bottom - metrics.tmHeight, 0);
    RECT text{Scaled(3), spare / 2, client.right, spare / 2 + metrics.tmHeight};
    SendMessageW(value, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text));
}

void MainWindow::Layout() {
    for (HFONT* font : {&m_font, &m_linkFont, &m_verdictFont, &m_captionFont}) {
        if (*font != nullptr)
            DeleteObject(*font);
    }
    // The 8-point dialog font; the links' and the verdict's bold cells of
    // 14 and 24 pixels; the Verify caption's 16.
    m_font = MakeFont(-MulDiv(8, static_cast<int>(m_dpi), 72), FW_NORMAL, L"MS Shell Dlg 2");
    m_linkFont = MakeFont(Scaled(14), FW_BOLD, L"MS Shell Dlg 2");
    m_verdictFont = MakeFont(Scaled(24), FW_BOLD, L"MS Shell Dlg 2");
    m_captionFont = MakeFont(Scaled(16), FW_SEMIBOLD, L"MS Shell Dlg 2");

    RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
    AdjustForDpi(frame, m_dpi);
    SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const ControlTemplate& row : MainDialogTemplate()) {
        HWND control = Control(row.id);
        if (control == nullptr)
            continue;
        HFONT font = IsLink(row.id)                 ? m_linkFont
                     : row.id == IDC_RESULT_VERDICT ? m_verdictFont
                                                    : m_font;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        int x = Scaled(UnitsToPixelsX(row.x));
        int width = Scaled(UnitsToPixelsX(row.width));
        const bool framed = (row.style & (StyleBorder | StyleDoubleBorder)) != 0;
        if (!framed && !IsValue(row.id) && row.kind != ControlKind::EditBox &&
            row.kind != ControlKind::ProgressBar && row.kind != ControlKind::Button &&
            row.kind != ControlKind::DefaultButton) {
            // Another font than the layout's must not clip a label: it
            // grows away from the side it is aligned to.
            const int needed = TextWidth(control, font) + Scaled(6);
            if (needed > width) {
                if (row.kind == ControlKind::TextRight)
                    x -= needed - width;
                else if (row.kind == ControlKind::TextCentre)
                    x -= (needed - width) / 2;
                width = needed;
            }
        }
        SetWindowPos(control, nullptr, x, Scaled(UnitsToPixelsY(row.y)), width,
                     Scaled(UnitsToPixelsY(row.height)), SWP_NOZORDER | SWP_NOACTIVATE);
        if (IsValue(row.id))
            PlaceValueText(control, font);
    }
    LoadButtonIcons();
    MakeBackground();
    InvalidateRect(m_window, nullptr, TRUE);
}

// Runs until WM_QUIT and returns its exit code. GetMessageW gives 0 for WM_QUIT and -1 for an
// error, and both end the loop.
int MainWindow::RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives the window a dialog's keyboard: Tab, Enter and Escape. A message handled here has
        // been translated and dispatched already, so doing that again would deliver it twice. Once
        // the window is gone, m_window is null and messages take the plain path.
        if (m_window != nullptr && IsDialogMessageW(m_window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // CreateWindowExW has not returned yet, but OnMessage already works with m_window, so it
        // is set here with the first message that carries the object.
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // True before WM_NCCREATE and again after WM_NCDESTROY has cleared the pointer.
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(IDC_VERIFY, DC_HASDEFID);
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DRAWITEM:
        DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            OnStaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wParam)))
            return TRUE;
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_window, &paint);
        HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, m_background);
        BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
               paint.rcPaint.bottom - paint.rcPaint.top, source, paint.rcPaint.left,
               paint.rcPaint.top, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        EndPaint(m_window, &paint);
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == ID_SYSMENU_ABOUT) {
            ShowAbout();
            return 0;
        }
        if ((wParam & 0xFFF0) == ID_SYSMENU_TRUSTED) {
            m_model->OnTrustedKeysAsked();
            return 0;
        }
        break;
    case WM_SYSCOLORCHANGE:
        MakeBackground();
        InvalidateRect(m_window, nullptr, TRUE);
        break;
    case 0x02E0: { // WM_DPICHANGED: the window moves to a monitor of another DPI
        m_dpi = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case kProgressMessage:
        SetProgress(static_cast<int>(wParam));
        return 0;
    case kContinueMessage:
        m_workers.RunPosted(lParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY:
        // A run under way stops at its next chunk; nothing comes back.
        if (m_model != nullptr)
            m_model->OnClosing();
        m_workers.Close();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        m_window = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void MainWindow::OnCommand(int id, int code) {
    // The controls speak while they are made, before the rules exist.
    if (m_model == nullptr)
        return;
    switch (id) {
    case IDC_VERIFY:
        if (code == BN_CLICKED)
            m_model->OnVerify();
        return;
    case IDC_BROWSE:
        if (code == BN_CLICKED) {
            wchar_t path[32768]{};
            OPENFILENAMEW open{};
            open.lStructSize = sizeof open;
            open.hwndOwner = m_window;
            open.lpstrFilter = L"All Files (*.*)\0*.*\0";
            open.lpstrFile = path;
            open.nMaxFile = static_cast<DWORD>(std::size(path));
            open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
            if (GetOpenFileNameW(&open))
                m_model->OnFileChosen(Utf8(path));
        }
        return;
    case IDC_EXPORT:
        if (code == BN_CLICKED)
            m_model->OnExport();
        return;
    case IDC_EXPORT_TEXT:
        if (code == BN_CLICKED)
            m_model->OnExportText();
        return;
    case IDC_HASH_TEXT:
        if (code == EN_CHANGE && !m_programEdit)
            m_model->OnHashTextEdited();
        else if (code == EN_SETFOCUS)
            m_model->OnHashBoxFocused();
        return;
    case IDC_FILE_PATH:
        if (code == EN_CHANGE && !m_programEdit)
            m_model->OnPathEdited();
        else if (code == EN_KILLFOCUS)
            m_model->OnPathBoxLeft();
        return;
    case IDC_HASH_HINT:
        if (code == STN_CLICKED)
            m_model->OnHintClicked();
        return;
    case IDC_HELP_LINK:
    case IDC_UPDATE_LINK:
    case IDC_TOOLS_LINK:
        if (code == STN_CLICKED) {
            const std::wstring address =
                Wide(id == IDC_TOOLS_LINK ? TOOLS_PAGE_URL : PRODUCT_PAGE_URL);
            if (m_openLink)
                m_openLink(address);
            else
                ShellExecuteW(m_window, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        return;
    case IDC_ABOUT_LINK:
        if (code == STN_CLICKED)
            ShowAbout();
        return;
    case IDCANCEL:
        DestroyWindow(m_window);
        return;
    default:
        return;
    }
}

// Takes the first file of a drop and leaves the others. The path and the point are read before
// DragFinish, which frees the drop; it comes before the checks, so a refused drop is freed too.
void MainWindow::OnDropFiles(HDROP drop) {
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length, L'\0');
    // The length leaves out the null, so the buffer size passed is one more; the null lands on the
    // string's own terminator.
    if (length > 0)
        DragQueryFileW(drop, 0, path.data(), length + 1);
    POINT point{};
    DragQueryPoint(drop, &point);
    DragFinish(drop);
    if (path.empty() || !m_model->AcceptsDrops())
        return;
    RECT hashBox{};
    GetWindowRect(Control(IDC_HASH_TEXT), &hashBox);
    // The box's rectangle is in screen coordinates and the drop point in the window's. The
    // rectangle is converted as two points, its top left and bottom right corners, and the model
    // is told whether the drop fell on the hash box.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&hashBox), 2);
    m_model->OnDrop(Utf8(path), PtInRect(&hashBox, point) != FALSE);
}

// A control passes WM_SETCURSOR to its parent first; true here keeps it from setting its own
// cursor over the hand. The hint line gets the hand only while a click on it does something.
bool MainWindow::OnSetCursor(HWND control) {
    const int id = GetDlgCtrlID(control);
    const bool clickable = IsLink(id) || (id == IDC_HASH_HINT && m_model != nullptr &&
                                          m_model->CurrentHint().click != HintClick::None);
    if (!clickable)
        return false;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649))); // IDC_HAND
    return true;
}

void MainWindow::SetLabelText(int id, const std::wstring& text) {
    HWND label = Control(id);
    SetWindowTextW(label, text.c_str());
    // The label paints the window's background under its text; a repaint
    // of the whole label clears what its old text covered.
    InvalidateRect(label, nullptr, TRUE);
}

LRESULT CALLBACK MainWindow::ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter on a focused link or button presses it, not the default
        // Verify, as on Linux: the key is the button's own.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        const LRESULT code = DefSubclassProc(button, message, wParam, lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return code | DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r')
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (self->m_hotButton != button) {
            if (HWND previous = std::exchange(self->m_hotButton, button))
                InvalidateRect(previous, nullptr, TRUE);
            InvalidateRect(button, nullptr, TRUE);
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
        }
        break;
    case WM_MOUSELEAVE:
        if (self->m_hotButton == button) {
            self->m_hotButton = nullptr;
            InvalidateRect(button, nullptr, TRUE);
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, ButtonProc, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // A box of several lines keeps Enter, which breaks the line, but
        // Tab moves on to the next control.
        const LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        // A value box takes no key of the dialog's: Enter is Verify's.
        if (IsValue(static_cast<int>(id)))
            return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code & ~DLGC_WANTTAB;
    }
    case WM_PASTE:
        if (id == IDC_HASH_TEXT && self->OnHashBoxPaste())
            return 0;
        break;
    case WM_COPY:
        if (IsValue(static_cast<int>(id))) {
            self->CopyValue(edit);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, EditProc, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace tamsel::win
