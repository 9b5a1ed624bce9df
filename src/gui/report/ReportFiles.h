// The report files as the dialog and "tamsel --verify --report" write them:
// the banner picture kept in a folder of the user's own, then the report.
// User-interface (or main) thread.
#pragma once

#include <string>

#include "core/report/ReportFile.h"

namespace tamsel {

// Where the banner picture is kept (the system's bytes): a folder only the
// user can write.
std::string BannerPath();

// Creates or replaces the report at path (the system's bytes).
ReportWrite WriteReportWithBanner(const std::string& path, ReportKind kind,
                                  const ReportValues& values);

} // namespace tamsel
