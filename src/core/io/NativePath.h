// Paths as the system's own calls take them. The program holds every path as
// UTF-8 text; Windows takes UTF-16, and a long path (from 248 characters on,
// where some calls stop) only in its \\?\ form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tamsel {

// The characters that separate the folders of a path: Windows takes both
// slashes, elsewhere a backslash is part of a name.
#if defined(_WIN32)
inline constexpr std::string_view kPathSeparators = "\\/";
// A drive's colon ends a folder part too: "C:SUMS" is SUMS in C:'s folder.
inline constexpr std::string_view kFolderEnds = "\\/:";
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr std::string_view kFolderEnds = "/";
#endif

// For std::filesystem: the text read as UTF-8 on every system (a plain
// std::string would be read in the ANSI code page on Windows).
std::filesystem::path NativePath(const std::string& utf8);

// The UTF-8 text of a std::filesystem path, in the system's own separators.
std::string Utf8Path(const std::filesystem::path& path);

// std::fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& utf8, const char* mode);

// True when both paths name one existing file (the same device and inode, or
// volume and file index), through links and whatever their spelling.
bool SameFile(const std::string& utf8A, const std::string& utf8B);

#if defined(_WIN32)

// UTF-8 and UTF-16; a malformed sequence becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The path for CreateFileW and its kin: made full (separators turned to
// backslashes, "." and ".." resolved) and, from 248 characters on, put in the
// \\?\ form (\\?\UNC\ for a share) that lifts the MAX_PATH limit. A path
// already in that form, or in the device namespace (\\.\), stays as it is;
// the reserved names NUL, CON, COM1... come out in the device namespace.
std::wstring SystemPath(const std::string& utf8);

// True for a path (as SystemPath gives it) in the device namespace:
// \\.\NUL, \\.\COM1, \\.\pipe\name, \\.\C: (a volume), but not a file named
// in that namespace's drive form, \\.\C:\folder\file.
bool IsDevicePath(std::wstring_view systemPath);

#endif

} // namespace tamsel
