// Writing a report file for the dialog and for "tamsel --verify --report":
// the banner picture beside it in a folder of the user's own, then the report.
#pragma once

#include <QString>

#include "report/ExportPath.h"
#include "report/Reports.h"

namespace tamsel {

enum class ReportWrite { Written, NotCreated, NotWritten };

// Creates or replaces the report at path; an HTML report first stores the
// banner picture (once per version) and refers to it.
ReportWrite WriteReportFile(const QString& path, ReportKind kind, const ReportValues& values);

// The message for a report that could not be created or written.
QString ReportFailureMessage(ReportKind kind, ReportWrite result);

// Where the banner picture is kept: a folder only the user can write.
QString BannerPath();

} // namespace tamsel
