#include "core/report/ReportFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/io/NativePath.h"
#include "core/product/Translatable.h"
#include "core/report/Reports.h"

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

bool PendingFile::CreateNew(bool& exists) {
    m_handle = m_files.CreateNew(m_temporary, exists);
    return m_handle.has_value();
}

void PendingFile::RemoveTemporary() {
    m_files.Remove(m_temporary);
}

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
bool MayReplace(const std::string& path, FileSystem& files) {
    const EntryStatus status = files.StatLink(path);
    return status.kind == EntryKind::Missing || status.kind == EntryKind::Regular ||
           status.kind == EntryKind::Link;
}

// Creates or replaces path with what bytes() gives, called once the file is
// created (so that nothing it stores is stored for a file that cannot be).
template <typename Bytes>
ReportWrite WriteThrough(const std::string& path, FileSystem& files, Bytes&& bytes) {
    if (!MayReplace(path, files))
        return ReportWrite::NotCreated;
    PendingFile file(path, files);
    if (!file.Create())
        return ReportWrite::NotCreated;
    return file.Write(bytes()) && file.Commit() ? ReportWrite::Written : ReportWrite::NotWritten;
}

} // namespace

bool PathExists(const std::string& path, FileSystem& files) {
    return files.StatLink(path).kind != EntryKind::Missing;
}

BannerResult SaveBannerBitmap(const std::string& path, std::string_view dib, FileSystem& files) {
    // A file of ours from an earlier report is used again; a link, or
    // anything else under the name, is neither followed nor replaced.
    const EntryStatus status = files.StatLink(path);
    if (status.kind != EntryKind::Missing)
        return status.kind == EntryKind::Regular && status.mine ? BannerResult::Reused
                                                                : BannerResult::Failed;
    const std::string bytes = BuildBannerBmp(dib);
    // Created here and now, or not at all.
    bool exists = false;
    if (bytes.empty() || !WriteNewFile(path, bytes, exists, files))
        return BannerResult::Failed;
    return BannerResult::Written;
}

ReportWrite WriteReportFile(const std::string& path, ReportKind kind, const ReportValues& values,
                            const std::string& bannerPath, std::string_view bannerDib,
                            FileSystem& files) {
    return WriteThrough(path, files, [&] {
        if (kind != ReportKind::Html)
            return BuildTextReport(values);
        // Whatever becomes of the banner, the page is written; a missing
        // picture only shows as such.
        SaveBannerBitmap(bannerPath, bannerDib, files);
        return BuildHtmlReport(values, bannerPath);
    });
}

ReportWrite WriteWholeFile(const std::string& path, std::string_view bytes, FileSystem& files) {
    return WriteThrough(path, files, [bytes] { return std::string(bytes); });
}

std::string BannerPath() {
    const std::string folder = ProgramCacheFolder();
    return folder.empty() ? std::string() : Utf8Path(NativePath(folder) / BannerFileName());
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
