// How the Windows window is painted: the shaded face with the banner and the
// group frames as its background, the links and the shade buttons drawn by
// the window, and the labels' colours over the background.
#include <windows.h>

#include <algorithm>
#include <string>

#include "core/dialog/ControlIds.h"
#include "core/dialog/ControlRoles.h"
#include "core/dialog/DialogTemplate.h"
#include "core/paint/DibSurface.h"
#include "core/report/ReportFile.h"
#include "win/Face.h"
#include "win/MainWindow.h"
#include "win/WinText.h"

namespace tamsel::win {
namespace {

COLORREF LinkColour(int id, bool hot) {
    if (hot)
        return MakeColorRef(255, 0, 0);
    switch (id) {
    case IDC_UPDATE_LINK:
        return MakeColorRef(255, 255, 255);
    case IDC_TOOLS_LINK:
        return MakeColorRef(0, 0, 0);
    default:
        return MakeColorRef(220, 220, 220);
    }
}

} // namespace

FaceColors DesktopFace() {
    return {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
            GetSysColor(COLOR_BTNHIGHLIGHT)};
}

// Draws an 8-bit surface with its top left corner at x, y.
void DrawSurface(HDC dc, const CDibSurface& surface, int x, int y) {
    if (surface.IsEmpty())
        return;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(surface.Width()),
                      static_cast<DWORD>(surface.Height()), 0, 0, 0,
                      static_cast<UINT>(surface.Height()), surface.PixelData(),
                      reinterpret_cast<const BITMAPINFO*>(surface.Block()), DIB_RGB_COLORS);
}

void MainWindow::MakeBackground() {
    if (m_backgroundBrush != nullptr)
        DeleteObject(m_backgroundBrush);
    if (m_background != nullptr)
        DeleteObject(m_background);
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = std::max<int>(client.right, 1);
    const int height = std::max<int>(client.bottom, 1);
    HDC screen = GetDC(m_window);
    m_background = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(dc, m_background);
    // The shaded face, and the banner over its top, as wide as the window
    // and as high as its proportions say.
    CDibSurface face;
    FillShadedFace(face, width, height, DesktopFace());
    DrawSurface(dc, face, 0, 0);
    const std::string_view banner = BannerDib();
    if (banner.size() > sizeof(BITMAPINFOHEADER)) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(banner.data());
        const int bannerWidth = info->bmiHeader.biWidth;
        const int bannerHeight = std::abs(info->bmiHeader.biHeight);
        SetStretchBltMode(dc, HALFTONE);
        StretchDIBits(dc, 0, 0, width, bannerHeight * width / std::max(bannerWidth, 1), 0, 0,
                      bannerWidth, bannerHeight, banner.data() + info->bmiHeader.biSize, info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    // The group frames, etched, their titles over a gap in the top edge.
    const HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    for (const ControlTemplate& row : MainDialogTemplate()) {
        if (row.kind != ControlKind::GroupBox)
            continue;
        RECT frame{Scaled(UnitsToPixelsX(row.x)), Scaled(UnitsToPixelsY(row.y)),
                   Scaled(UnitsToPixelsX(row.x + row.width)),
                   Scaled(UnitsToPixelsY(row.y + row.height))};
        frame.top += metrics.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_LEFT | BF_RIGHT | BF_BOTTOM);
        const std::wstring title = Wide(row.text);
        SIZE size{};
        GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &size);
        const int gapStart = title.empty() ? frame.left : frame.left + Scaled(6);
        const int gapEnd = title.empty() ? frame.left : gapStart + size.cx + Scaled(4);
        RECT before{frame.left, frame.top, gapStart, frame.top + 2};
        RECT after{gapEnd, frame.top, frame.right, frame.top + 2};
        DrawEdge(dc, &before, EDGE_ETCHED, BF_TOP);
        DrawEdge(dc, &after, EDGE_ETCHED, BF_TOP);
        if (!title.empty())
            TextOutW(dc, gapStart + Scaled(2), frame.top - metrics.tmHeight / 2, title.c_str(),
                     static_cast<int>(title.size()));
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(m_window, screen);
    m_backgroundBrush = CreatePatternBrush(m_background);
}

void MainWindow::LoadButtonIcons() {
    FreeButtonIcons();
    for (int id : {IDC_VERIFY, IDC_BROWSE, IDC_EXPORT}) {
        const ButtonIcons* icons = ButtonIconsFor(id);
        for (int resource : {icons->normal, icons->hot, icons->disabled}) {
            // At its own size first, to learn it; then at the window's DPI.
            auto load = [this, resource](int size) {
                return static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(resource),
                                                     IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
            };
            HICON icon = load(0);
            if (icon == nullptr)
                continue;
            int size = 0;
            ICONINFO info{};
            if (GetIconInfo(icon, &info)) {
                BITMAP bitmap{};
                if (GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask,
                               sizeof bitmap, &bitmap))
                    size = bitmap.bmWidth;
                for (HBITMAP part : {info.hbmColor, info.hbmMask})
                    if (part != nullptr)
                        DeleteObject(part);
            }
            if (size > 0 && Scaled(size) != size) {
                if (HICON scaled = load(Scaled(size))) {
                    DestroyIcon(icon);
                    icon = scaled;
                }
                size = Scaled(size);
            }
            m_buttonIcons[resource] = {icon, size};
        }
    }
}

void MainWindow::FreeButtonIcons() {
    for (const auto& [resource, icon] : m_buttonIcons)
        DestroyIcon(icon.icon);
    m_buttonIcons.clear();
}

void MainWindow::DrawLink(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    // The painted background, lined up with the window's, under the text.
    POINT corner{0, 0};
    MapWindowPoints(item.hwndItem, m_window, &corner, 1);
    SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
    FillRect(dc, &bounds, m_backgroundBrush);
    wchar_t text[256]{};
    const int length = GetWindowTextW(item.hwndItem, text, 256);
    const HGDIOBJ old = SelectObject(dc, m_linkFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LinkColour(static_cast<int>(item.CtlID), item.hwndItem == m_hotButton));
    DrawTextW(dc, text, length, &bounds, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0)
        DrawFocusRect(dc, &bounds);
}

void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
    if (IsLink(static_cast<int>(item.CtlID))) {
        DrawLink(item);
        return;
    }
    HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // The shaded face with fresh noise, its raised (or pressed) edge, and
    // the caption, black, red under the pointer, grey when disabled.
    CDibSurface face;
    FillShadedFace(face, bounds.right - bounds.left, bounds.bottom - bounds.top, DesktopFace());
    DrawSurface(dc, face, bounds.left, bounds.top);
    DrawEdge(dc, &bounds, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (item.CtlID == IDC_VERIFY) {
        // The default button's dark outline.
        FrameRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    const bool hot = item.hwndItem == m_hotButton;
    // The caption's room: inside the focus line, right of an icon at the
    // left; a centred icon is the whole face (its window text only names it).
    const int inset = Scaled(4);
    RECT text{bounds.left + inset + 2, bounds.top, bounds.right - inset - 2, bounds.bottom};
    bool captioned = true;
    if (const ButtonIcons* icons = ButtonIconsFor(static_cast<int>(item.CtlID))) {
        const auto find = [this](int id) {
            const auto found = m_buttonIcons.find(id);
            return found == m_buttonIcons.end() ? ButtonIcon{} : found->second;
        };
        const ButtonIcon normal = find(icons->normal);
        const ButtonIcon shown = disabled          ? find(icons->disabled)
                                 : hot && !pressed ? find(icons->hot)
                                                   : normal;
        if (shown.icon != nullptr) {
            const int half = normal.size / 2;
            int x = icons->left ? inset + Scaled(icons->indent)
                                : std::max<int>((bounds.right - bounds.left) / 2 - half, 0);
            int y = std::max<int>((bounds.bottom - bounds.top) / 2 - half, 0);
            if (pressed) {
                ++x;
                ++y;
            }
            DrawIconEx(dc, bounds.left + x, bounds.top + y, shown.icon, shown.size, shown.size, 0,
                       nullptr, DI_NORMAL);
            if (icons->left)
                text.left += 2 * half;
            else
                captioned = false;
        }
    }
    wchar_t caption[128]{};
    int length = 0;
    if (item.CtlID == IDC_BROWSE && captioned) // without its icon
        length = static_cast<int>(wcslen(wcscpy(caption, L"...")));
    else if (captioned)
        length = GetWindowTextW(item.hwndItem, caption, 128);
    const HGDIOBJ old = SelectObject(dc, item.CtlID == IDC_VERIFY ? m_captionFont : m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT)
                     : hot    ? MakeColorRef(255, 0, 0)
                              : MakeColorRef(0, 0, 0));
    if (pressed)
        OffsetRect(&text, 1, 1);
    DrawTextW(dc, caption, length, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = bounds;
        InflateRect(&focus, -Scaled(4), -Scaled(4));
        DrawFocusRect(dc, &focus);
    }
}

HBRUSH MainWindow::OnStaticColour(HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    COLORREF colour = kBlack;
    if (id == IDC_HASH_HINT)
        colour = m_hintColour;
    else if (id == IDC_RESULT_VERDICT)
        colour = m_verdictColour;
    else if (!IsWindowEnabled(control))
        colour = GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    // The painted background shows through, lined up with the window's.
    POINT corner{0, 0};
    MapWindowPoints(control, m_window, &corner, 1);
    SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
    return m_backgroundBrush;
}

} // namespace tamsel::win
