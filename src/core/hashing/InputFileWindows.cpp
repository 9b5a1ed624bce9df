// Opening a file to hash it, on Windows.
#include "core/hashing/InputFile.h"

#include <windows.h>

#include "core/io/NativePath.h"

namespace tamsel {

void InputFile::PrepareForOneRead() {}

bool InputFile::Open(const std::string& utf8Path) {
    Close();
    // A device or a pipe is not opened at all: opening a pipe would take its
    // connection from whoever waits for one.
    const std::wstring path = SystemPath(utf8Path);
    if (IsDevicePath(path))
        return false;
    // Other programs may go on reading, writing, renaming or deleting the
    // file while it is hashed, as they can on Linux: a download still held
    // open by its browser can be verified.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return false;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(handle, &size);
    m_handle = handle;
    m_size = static_cast<std::uint64_t>(size.QuadPart);
    m_position = 0;
    return true;
}

bool InputFile::StopDirectReads() {
    return false;
}

} // namespace tamsel
