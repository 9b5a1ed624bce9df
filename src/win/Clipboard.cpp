/*
 * Moves Unicode text between the program and the clipboard. A copy places two formats in one open
 * session, the text and a one-byte mark, so a reader can tell the program's own output by asking
 * for the marked format.
 */
#include "win/Clipboard.h"

#include <cstring>

namespace tamsel::win {
namespace {

// A global memory block holding bytes, for the clipboard.
HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
    // SetClipboardData requires movable memory.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return nullptr;
    if (void* target = GlobalLock(block)) {
        std::memcpy(target, bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

} // namespace

UINT ProgramOutputFormat() {
    // Registered once, at the first call; registering the same name again would give the same
    // number.
    static const UINT format = RegisterClipboardFormatW(L"application/x-tamsel-output");
    return format;
}

std::wstring ClipboardUnicodeText(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return {};
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied up to the first null while the block is locked; the handle stays the
            // clipboard's and must not be freed here.
            text = wide;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void CopyProgramOutput(HWND owner, const std::wstring& text) {
    if (text.empty() || !OpenClipboard(owner))
        return;
    // Clears the old formats and makes owner the clipboard's owner, so it has to come before the
    // new data.
    EmptyClipboard();
    if (HGLOBAL block = GlobalCopy(text.c_str(), (text.size() + 1) * sizeof(wchar_t))) {
        // On success the system owns the block; only a refused one is freed here.
        if (SetClipboardData(CF_UNICODETEXT, block) == nullptr)
            GlobalFree(block);
    }
    // The mark that keeps it from coming back as a published hash.
    const char mark = '1';
    if (HGLOBAL block = GlobalCopy(&mark, 1)) {
        if (SetClipboardData(ProgramOutputFormat(), block) == nullptr)
            GlobalFree(block);
    }
    CloseClipboard();
}

} // namespace tamsel::win
