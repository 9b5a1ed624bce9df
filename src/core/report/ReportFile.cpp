#include "core/report/ReportFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/io/NativePath.h"
#include "core/product/Translatable.h"

namespace tamsel {
namespace {

// A temporary file beside the target, created here and now (never one that
// was planted under the name), and renamed over the target when complete.
// Everything after its creation goes through the file-system seam.
class PendingFile {
public:
    PendingFile(const std::string& target, FileSystem& files) : m_target(target), m_files(files) {}
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Create();
    bool Write(std::string_view bytes);
    // Flushes, closes and renames over the target.
    bool Commit();
    void Discard();

private:
    std::string NextName();
    // Creates m_temporary, which must not exist yet; false when it does.
    bool CreateNew(bool& exists);
    void RemoveTemporary();

    std::string m_target;
    FileSystem& m_files;
    std::string m_temporary;
    std::optional<FileHandle> m_handle;
};

std::string PendingFile::NextName() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tamsel-%llx-%x.tmp", ticks, counter++);
    return m_target + suffix;
}

#if defined(_WIN32)

bool PendingFile::CreateNew(bool& exists) {
    HANDLE handle = CreateFileW(SystemPath(m_temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    exists = handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    m_handle = handle;
    return true;
}

void PendingFile::RemoveTemporary() {
    DeleteFileW(SystemPath(m_temporary).c_str());
}

#else

bool PendingFile::CreateNew(bool& exists) {
    const int fd =
        ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return false;
    m_handle = fd;
    return true;
}

void PendingFile::RemoveTemporary() {
    ::unlink(m_temporary.c_str());
}

#endif

bool PendingFile::Create() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temporary = NextName();
        bool exists = false;
        if (CreateNew(exists))
            return true;
        if (!exists)
            break;
    }
    m_temporary.clear();
    return false;
}

bool PendingFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::int64_t count = m_files.Write(*m_handle, bytes.data(), bytes.size());
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool PendingFile::Commit() {
    // On the disk before the name points at it, so that a crash leaves the
    // old report or the new one, never an empty file.
    const bool synced = m_files.Sync(*m_handle);
    const bool closed = m_files.Close(*m_handle);
    m_handle.reset();
    if (!synced || !closed || !m_files.Rename(m_temporary, m_target))
        return false;
    m_temporary.clear();
    return true;
}

void PendingFile::Discard() {
    if (m_handle)
        m_files.Close(*m_handle);
    m_handle.reset();
    if (!m_temporary.empty())
        RemoveTemporary();
    m_temporary.clear();
}

// A name that a report may replace: nothing yet, or a regular file (a link
// is replaced by the report, never written through).
bool MayReplace(const std::string& path) {
#if defined(_WIN32)
    const std::wstring name = SystemPath(path);
    if (IsDevicePath(name))
        return false;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
#endif
}

} // namespace

bool PathExists(const std::string& path) {
#if defined(_WIN32)
    return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
#endif
}

ReportWrite WriteReportFile(const std::string& path, ReportKind kind, const ReportValues& values,
                            const std::string& bannerPath, std::string_view bannerDib,
                            FileSystem& files) {
    if (!MayReplace(path))
        return ReportWrite::NotCreated;
    PendingFile file(path, files);
    if (!file.Create())
        return ReportWrite::NotCreated;
    std::string bytes;
    if (kind == ReportKind::Html) {
        // Whatever becomes of the banner, the page is written; a missing
        // picture only shows as such.
        SaveBannerBitmap(bannerPath, bannerDib);
        bytes = BuildHtmlReport(values, bannerPath);
    } else {
        bytes = BuildTextReport(values);
    }
    return file.Write(bytes) && file.Commit() ? ReportWrite::Written : ReportWrite::NotWritten;
}

std::string BannerPath() {
    std::error_code error;
#if defined(_WIN32)
    // The user's own local application data, not the shared temporary
    // folder.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || !std::filesystem::path(local).is_absolute())
        return {};
    const std::filesystem::path folder = std::filesystem::path(local) / L"Tamsel";
    std::filesystem::create_directories(folder, error);
    return Narrow((folder / BannerFileName()).wstring());
#else
    // Not the shared temporary folder: there another user could plant a link
    // under the banner's well-known name.
    const std::string cache = UserBaseFolder("XDG_CACHE_HOME", ".cache");
    if (cache.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::path(cache) / "tamsel";
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
#endif
    return (folder / BannerFileName()).string();
}

ReportWrite WriteReportWithBanner(const std::string& path, ReportKind kind,
                                  const ReportValues& values, FileSystem& files) {
    const bool html = kind == ReportKind::Html;
    return WriteReportFile(path, kind, values, html ? BannerPath() : std::string(),
                           html ? BannerDib() : std::string_view(), files);
}

const char* ReportFailureMessage(ReportKind kind, ReportWrite result) {
    if (result == ReportWrite::NotWritten)
        return TAMSEL_TRANSLATE_NOOP(
            "Core",
            "Failed to write the hash result into the file.\nMake sure there is enough free "
            "space where you save it.");
    return kind == ReportKind::Html
               ? TAMSEL_TRANSLATE_NOOP(
                     "Core",
                     "Failed to create file for saving the hash result.\nMake sure you have "
                     "specified valid output file path.")
               : TAMSEL_TRANSLATE_NOOP(
                     "Core",
                     "Failed to create file for saving the Hash comparison result.\nMake sure you "
                     "have specified valid file path.");
}

} // namespace tamsel
