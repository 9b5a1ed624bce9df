// The file-system seam on Windows: wide paths (their \\?\ form when long),
// handles shared for reading, writing and deleting.
#include "core/io/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <io.h>

#include "core/io/NativePath.h"

namespace tamsel {

namespace {

// Through the system's own calls on the path in its long form, so that a
// path past MAX_PATH is looked at as any other.
EntryStatus StatusOf(const std::string& utf8Path, bool followLinks) {
    EntryStatus status;
    const std::wstring path = SystemPath(utf8Path);
    // SystemPath turns a reserved name such as NUL into \\.\NUL, so a device is answered for here,
    // before any handle to it is opened.
    if (IsDevicePath(path)) {
        status.kind = EntryKind::Special;
        return status;
    }
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    ULARGE_INTEGER size{};
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it this query
    // would work for files alone.
    if (followLinks) {
        // Opened for its attributes only, whoever else holds it: a link is
        // followed to what it names.
        const HANDLE handle =
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION information{};
        if (handle != INVALID_HANDLE_VALUE) {
            if (GetFileInformationByHandle(handle, &information)) {
                attributes = information.dwFileAttributes;
                size.LowPart = information.nFileSizeLow;
                size.HighPart = information.nFileSizeHigh;
            }
            CloseHandle(handle);
        }
    }
    // Kept now because the next call can overwrite the thread's last error. When no open was tried
    // the value means nothing, and followLinks keeps it from being used below.
    const DWORD openError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The one query for a path that is not followed, and the second try for a path whose open
    // failed, since it needs no handle from us.
    if (attributes == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        attributes = data.dwFileAttributes;
        size.LowPart = data.nFileSizeLow;
        size.HighPart = data.nFileSizeHigh;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The failed open speaks for what the link names, so its code goes before that of the
        // second try. ERROR_FILE_NOT_FOUND gives ENOENT and leaves kind at its default;
        // ERROR_ACCESS_DENIED gives Unreachable with EACCES.
        const DWORD code = followLinks && openError != 0 ? openError : GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
            code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH) {
            status.error = ENOENT;
        } else {
            status.kind = EntryKind::Unreachable;
            status.error = EACCES;
        }
        return status;
    }
    // Tested before the folder bit because a link to a folder, or a junction, carries both bits
    // and would otherwise count as a Directory. With followLinks the reparse bit is passed over.
    if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        status.kind = EntryKind::Link;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        status.kind = EntryKind::Directory;
    else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        status.kind = EntryKind::Special;
    else {
        status.kind = EntryKind::Regular;
        // Only a regular file gets a size. QuadPart joins the halves: HighPart 1 with LowPart 0 is
        // 4294967296 bytes.
        status.size = size.QuadPart;
    }
    return status;
}

} // namespace

EntryStatus FileSystem::Stat(const std::string& utf8Path) {
    return StatusOf(utf8Path, true);
}

EntryStatus FileSystem::StatLink(const std::string& utf8Path) {
    return StatusOf(utf8Path, false);
}

bool FileSystem::IsEmptyDevice(const std::string&) {
    return false; // NUL and its kind are not read at all: see InputFile
}

// CREATE_NEW checks for the name and makes the file in one step, so two callers cannot both
// succeed. The share mode is 0: until the handle is closed, no one else can open the file for
// reading, writing or deleting.
std::optional<FileHandle> FileSystem::CreateNew(const std::string& utf8Path, bool& exists) {
    const std::wstring name = SystemPath(utf8Path);
    exists = false;
    if (IsDevicePath(name))
        return std::nullopt;
    // A link of that name is neither followed nor replaced.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Read straight after CreateFileW, before another call can change the last error. Failures of
    // other kinds, a missing folder for one, leave exists false.
    exists = handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return handle;
}

// Permission bits are not applied here; true lets a caller that stops on failure carry on.
bool FileSystem::SetMode(FileHandle, std::uint32_t) {
    return true;
}

bool FileSystem::Remove(const std::string& utf8Path) {
    return DeleteFileW(SystemPath(utf8Path).c_str()) != 0;
}

bool FileSystem::MakeFolders(const std::string& utf8Path) {
    std::error_code error;
    // The return value is false for a folder that was already there, so it is ignored and the
    // check below decides: an existing folder is a success, a file in its place is not.
    std::filesystem::create_directories(NativePath(utf8Path), error);
    return std::filesystem::is_directory(NativePath(utf8Path), error);
}

// found is filled in even when nothing is opened, so the caller can tell a link or a folder from a
// missing file. That refusal sets no errno, as a failure in OpenRead does.
std::optional<FileHandle> FileSystem::OpenReadNoFollow(const std::string& utf8Path,
                                                       EntryStatus& found) {
    // What is there is looked at first: a link in the name's place is not
    // opened.
    found = StatLink(utf8Path);
    if (found.kind != EntryKind::Regular)
        return std::nullopt;
    return OpenRead(utf8Path);
}

namespace {

// Tamsel's folder below one of the user's own application data folders,
// never the shared temporary folder.
std::string OwnFolderBelow(const wchar_t* variable) {
    const wchar_t* base = _wgetenv(variable);
    // A relative value would depend on the current folder, so it is treated like a missing one and
    // gives an empty string.
    if (base == nullptr || !std::filesystem::path(base).is_absolute())
        return {};
    const std::filesystem::path folder = std::filesystem::path(base) / L"Tamsel";
    std::error_code error;
    // A failure here is not reported: the path is returned all the same, and the first use of the
    // folder shows it.
    std::filesystem::create_directories(folder, error);
    return Narrow(folder.wstring());
}

} // namespace

std::int64_t ReadAvailable(std::FILE* stream, void* buffer, std::size_t capacity) {
    const int fd = _fileno(stream);
    // A stream without a descriptor falls back to fread, which waits for capacity bytes or the
    // end. An error is returned as -1 only when no byte came with it.
    if (fd < 0) {
        const std::size_t count = std::fread(buffer, 1, capacity, stream);
        return count == 0 && std::ferror(stream) != 0 ? -1 : static_cast<std::int64_t>(count);
    }
    // _read takes no count above INT_MAX, hence the cap of 1 GiB. It goes past the stream's own
    // buffer, so bytes already buffered by stdio calls on the same stream would be missed.
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30));
    return _read(fd, buffer, chunk);
}

std::string ProgramCacheFolder() {
    return OwnFolderBelow(L"LOCALAPPDATA");
}

std::string ProgramDataFolder() {
    return OwnFolderBelow(L"APPDATA");
}

std::string UserGnuPGHome() {
    // GNUPGHOME is taken as it stands, even when relative; only the APPDATA fallback must be
    // absolute. Unlike OwnFolderBelow, nothing is created.
    if (const wchar_t* home = _wgetenv(L"GNUPGHOME"); home != nullptr && *home)
        return Narrow(home);
    const wchar_t* data = _wgetenv(L"APPDATA");
    if (data == nullptr || !std::filesystem::path(data).is_absolute())
        return {};
    return Narrow((std::filesystem::path(data) / L"gnupg").wstring());
}

std::optional<FileHandle> FileSystem::OpenRead(const std::string& utf8Path) {
    const HANDLE handle = CreateFileW(SystemPath(utf8Path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Callers get the reason through errno. A folder ends up as EACCES, since CreateFileW
        // refuses it without FILE_FLAG_BACKUP_SEMANTICS.
        errno = GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                    ? ENOENT
                    : EACCES;
        return std::nullopt;
    }
    return handle;
}

std::int64_t FileSystem::Read(FileHandle file, void* buffer, std::size_t capacity) {
    DWORD count = 0;
    // ReadFile counts in 32 bits: a capacity of 0x100000000 cast directly would become 0, and the
    // empty read would look like the end of the file.
    const DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    if (!ReadFile(static_cast<HANDLE>(file), buffer, asked, &count, nullptr))
        return -1;
    return count;
}

std::int64_t FileSystem::ReadAt(FileHandle file, void* buffer, std::size_t capacity,
                                std::uint64_t offset) {
    std::size_t done = 0;
    while (done < capacity) {
        // The OVERLAPPED carries the position in two halves: 0x100000010 becomes Offset 0x10 and
        // OffsetHigh 1. On a handle opened without FILE_FLAG_OVERLAPPED the call still waits, and
        // it moves the file position that Read goes on from.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const std::size_t left = capacity - done;
        const DWORD asked = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD count = 0;
        // With an OVERLAPPED, reading at the end fails with ERROR_HANDLE_EOF instead of giving 0
        // bytes. Asking for 100 bytes at 950 of a 1000-byte file gets 50, then this error, and
        // returns 50. Another failure returns -1 and drops what was read.
        if (!ReadFile(static_cast<HANDLE>(file), static_cast<char*>(buffer) + done, asked, &count,
                      &at))
            return GetLastError() == ERROR_HANDLE_EOF ? static_cast<std::int64_t>(done) : -1;
        if (count == 0)
            break;
        done += count;
    }
    return static_cast<std::int64_t>(done);
}

// Windows raises no signal for a lost page, but an exception that only
// structured handling catches: files are read, not mapped.
const unsigned char* FileSystem::Map(FileHandle, std::uint64_t) {
    return nullptr;
}

// Map hands out no view, so there is nothing to release.
void FileSystem::Unmap(const unsigned char*, std::uint64_t) {}

std::optional<std::uint64_t> FileSystem::SizeNow(FileHandle file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(static_cast<HANDLE>(file), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// One call writes at most 1 GiB, so the caller must go on from the returned count until everything
// is written.
std::int64_t FileSystem::Write(FileHandle file, const void* data, std::size_t size) {
    DWORD count = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(static_cast<HANDLE>(file), data, asked, &count, nullptr))
        return -1;
    return count;
}

bool FileSystem::Sync(FileHandle file) {
    // FlushFileBuffers needs write access: a handle from CreateNew has it, one from OpenRead does
    // not.
    return FlushFileBuffers(static_cast<HANDLE>(file)) != 0;
}

bool FileSystem::Close(FileHandle file) {
    return CloseHandle(static_cast<HANDLE>(file)) != 0;
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    // MOVEFILE_WRITE_THROUGH holds the return back until the move is on the disk.
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::vector<std::string> FolderNames(const std::string& utf8Folder) {
    std::vector<std::string> names;
    std::wstring pattern = SystemPath(utf8Folder);
    // "C:\data" and "C:\data\" both become "C:\data\*". An empty folder name becomes "*", which
    // lists the current folder.
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    // A folder that cannot be listed gives the same empty result as one with no entries.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool SameFile(const std::string& utf8A, const std::string& utf8B) {
    // The same volume and file index, through links, whatever the spelling.
    const auto identity = [](const std::string& utf8, BY_HANDLE_FILE_INFORMATION& information) {
        const HANDLE handle =
            CreateFileW(SystemPath(utf8).c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(handle, &information) != 0;
        CloseHandle(handle);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // Both paths must open, so a missing file is not the same as anything, not even itself.
    return identity(utf8A, a) && identity(utf8B, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
    return _wfopen(SystemPath(utf8).c_str(), Widen(mode).c_str());
}

std::wstring Widen(std::string_view utf8) {
    // The conversion call rejects a length of 0, so empty text is answered here. Below, the first
    // call only measures and the second fills; with the size given, no terminator is counted.
    if (utf8.empty())
        return {};
    const auto size = static_cast<int>(utf8.size());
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
    // substr stops at the end of text, so a text shorter than start simply compares unequal.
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
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, terminator included. A full path of 260 characters gives 261, then 260 on the second
    // pass. It loops because the current folder can change in between.
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (full.size() < kLongPath || StartsWith(full, L"\\\\.\\"))
        return full;
    // substr(2) drops the share's own backslashes: \\server\share\x becomes
    // \\?\UNC\server\share\x.
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsDevicePath(std::wstring_view systemPath) {
    if (!StartsWith(systemPath, L"\\\\.\\"))
        return false;
    // \\.\C:\folder\file names a file; \\.\C: is the volume itself.
    const std::wstring_view rest = systemPath.substr(4);
    // The size test comes first, so the indexing stays in range. "C:\a" is a file's path; "C:",
    // "C:\" and "COM1" are devices.
    const bool drivePath = rest.size() > 3 && rest[1] == L':' && rest[2] == L'\\';
    return !drivePath;
}

} // namespace tamsel
