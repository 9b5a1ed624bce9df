#include "core/report/ExportPath.h"

#include "core/hashing/HashText.h"
#include "core/io/NativePath.h"

namespace tamsel {

std::optional<ExportTarget> ExportTargetFor(std::string_view chosenPath, int typeIndex) {
    if (typeIndex != 1 && typeIndex != 2)
        return std::nullopt;
    const std::size_t separator = chosenPath.find_last_of(kPathSeparators);
    // The folder keeps the separator the file chooser gave it.
    const std::string_view folder = separator == std::string_view::npos
                                        ? std::string_view()
                                        : chosenPath.substr(0, separator + 1);
    std::string_view name =
        separator == std::string_view::npos ? chosenPath : chosenPath.substr(separator + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    ExportTarget target;
    target.kind = typeIndex == 1 ? ReportKind::Html : ReportKind::Text;
    target.path = std::string(folder) + std::string(name) +
                  (target.kind == ReportKind::Html ? ".html" : ".txt");
    return target;
}

ReportKind ReportKindForPath(std::string_view path) {
    return path.size() >= 5 && EqualIgnoringAsciiCase(path.substr(path.size() - 5), ".html")
               ? ReportKind::Html
               : ReportKind::Text;
}

} // namespace tamsel
