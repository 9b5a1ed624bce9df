/*
 * Turns the program's UTF-8 paths into the form each system takes and opens or compares files
 * through them. On Windows, OpenFile sends the path through SystemPath, which widens it and
 * lengthens it where needed, and IsDevicePath judges the result of that step. Elsewhere the bytes
 * go to fopen unchanged. NativePath serves std::filesystem on both sides, and SameFile is built on
 * it.
 */
#include "core/io/NativePath.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tamsel {

std::filesystem::path NativePath(const std::string& utf8) {
    // The char8_t type is what tells std::filesystem that the text is UTF-8. The text ends at its
    // first null byte.
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

#if defined(_WIN32)

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
    return _wfopen(SystemPath(utf8).c_str(), Widen(mode).c_str());
}

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const auto size = static_cast<int>(utf8.size());
    // A null buffer asks for the length alone; the string is then made exactly that long and
    // filled.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const auto size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.substr(0, start.size()) == start;
}

// The same rule as CreateDirectoryW's: a folder's path leaves room for a
// file name of 8.3 characters.
constexpr std::size_t kLongPath = MAX_PATH - 12;

} // namespace

std::wstring SystemPath(const std::string& utf8) {
    const std::wstring path = Widen(utf8);
    if (path.empty() || StartsWith(path, L"\\\\?\\"))
        return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        // Here length counts the final null as well, so the next call has room enough and its
        // result falls below the buffer's size.
        full.resize(length);
    }
    if (full.size() < kLongPath || StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsDevicePath(std::wstring_view systemPath) {
    if (!StartsWith(systemPath, L"\\\\.\\"))
        return false;
    // \\.\C:\folder\file names a file; \\.\C: is the volume itself.
    const std::wstring_view rest = systemPath.substr(4);
    // "NUL" has 3 characters and fails the first test, so it is a device.
    const bool drivePath = rest.size() > 3 && rest[1] == L':' && rest[2] == L'\\';
    return !drivePath;
}

#else

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
    return std::fopen(utf8.c_str(), mode);
}

#endif

bool SameFile(const std::string& utf8A, const std::string& utf8B) {
    std::error_code error;
    // A path that does not exist gives false, not an exception.
    return std::filesystem::equivalent(NativePath(utf8A), NativePath(utf8B), error) && !error;
}

} // namespace tamsel
