// Where "Export..." writes its report: the chosen folder and name, the name's
// extension replaced by the one of the chosen file type. Plain functions, safe
// on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

enum class ReportKind { Html, Text };

struct ExportTarget {
    std::string path;
    ReportKind kind;
};

// typeIndex is the 1-based index of the chosen type: 1 HTML, 2 text; any
// other index exports nothing. The name loses its last dot and what follows
// it (a name without a dot is kept whole), then gets ".html" or ".txt".
std::optional<ExportTarget> ExportTargetFor(std::string_view chosenPath, int typeIndex);

// The report kind for a path given on the command line: HTML for a name that
// ends in ".html" (any letter case), text otherwise.
ReportKind ReportKindForPath(std::string_view path);

} // namespace tamsel
