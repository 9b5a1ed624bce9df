#include "core/report/ReportFile.h"

#include <filesystem>

#include "core/io/NativePath.h"
#include "core/io/SafeWrite.h"
#include "core/product/Translatable.h"
#include "core/report/Reports.h"

namespace tamsel {
namespace {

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
    ReplacingFile file(path, files);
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
