// Writing a report file: the bytes go to a temporary file beside the target,
// which is renamed into place only once every byte is written and flushed,
// so a failed write leaves an earlier file of that name as it was and no
// partial report behind. Paths are the system's bytes. Safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "core/io/FileSystem.h"
#include "core/report/ExportPath.h"
#include "core/report/Reports.h"

namespace tamsel {

enum class ReportWrite {
    Written,
    NotCreated, // the folder is missing or closed, or the name is taken by a folder or device
    NotWritten, // writing, flushing or renaming failed (a full disk, say)
};

// Creates or replaces the file at path with the report of kind for values.
// An HTML report first stores the banner picture (bannerDib, a
// device-independent bitmap) at bannerPath, once per version, and refers to
// it; nothing is stored when the report cannot be created.
ReportWrite WriteReportFile(const std::string& path, ReportKind kind, const ReportValues& values,
                            const std::string& bannerPath, std::string_view bannerDib,
                            FileSystem& files = SystemFileSystem());

// Creates or replaces the file at path with bytes, as a report is written
// (the list window's exports).
ReportWrite WriteWholeFile(const std::string& path, std::string_view bytes,
                           FileSystem& files = SystemFileSystem());

// The banner picture of HTML reports, a device-independent bitmap.
std::string_view BannerDib();

// Where the banner picture is kept (the system's bytes): a folder only the
// user can write ($XDG_CACHE_HOME/tamsel or ~/.cache/tamsel; on Windows
// %LOCALAPPDATA%\Tamsel, in UTF-8). Empty when there is none.
std::string BannerPath();

enum class BannerResult { Written, Reused, Failed };

// Writes the banner file unless one of that name is there already, which is
// then used as it is. Never follows a link: a link or a file of another owner
// in its place is left alone and the banner is not written.
BannerResult SaveBannerBitmap(const std::string& path, std::string_view dib,
                              FileSystem& files = SystemFileSystem());

// Creates or replaces the report at path as the dialog and
// "tamsel --verify --report" write it: the banner picture kept in
// BannerPath(), then the report.
ReportWrite WriteReportWithBanner(const std::string& path, ReportKind kind,
                                  const ReportValues& values,
                                  FileSystem& files = SystemFileSystem());

// The message for a report that could not be created or written.
const char* ReportFailureMessage(ReportKind kind, ReportWrite result);

// True when a file, folder or link of that name exists.
bool PathExists(const std::string& path, FileSystem& files = SystemFileSystem());

} // namespace tamsel
