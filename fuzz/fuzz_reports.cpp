// Both report writers. No value can add markup to the HTML report: the page
// has as many '<', '>' and '"' as with empty values, and every '&' a value
// brings is the start of an entity. The text report has its 29 lines plus
// one for each line feed inside a value, every line ended by CR LF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/report/Reports.h"

namespace {

std::size_t Count(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Five values and a flag, separated by zero bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; parts.size() < 5 && (end = input.find('\0', start)) != std::string::npos;
         start = end + 1)
        parts.push_back(input.substr(start, end - start));
    parts.push_back(input.substr(std::min(start, input.size())));
    parts.resize(6);

    tamsel::ReportValues values;
    values.filePath = parts[0];
    values.hashMethod = parts[1];
    values.originalHash = parts[2];
    values.generatedHash = parts[3];
    values.verdictText = parts[4];
    values.succeeded = !parts[5].empty() && (parts[5][0] & 1);
    values.fileRead = parts[5].size() < 2 || (parts[5][1] & 1);
    tamsel::ReportValues empty;
    empty.succeeded = values.succeeded;
    empty.fileRead = values.fileRead;

    const std::string banner = "/home/ann/.cache/tamsel/Tamsel_banner_6.0.bmp";
    const std::string page = tamsel::BuildHtmlReport(values, banner);
    const std::string plain = tamsel::BuildHtmlReport(empty, banner);
    for (char c : {'<', '>', '"'})
        FUZZ_CHECK(Count(page, c) == Count(plain, c));
    for (const std::string* value :
         {&values.filePath, &values.hashMethod, &values.originalHash, &values.generatedHash}) {
        const std::string escaped = tamsel::EscapeHtml(*value);
        for (std::size_t at = escaped.find('&'); at != std::string::npos;
             at = escaped.find('&', at + 1)) {
            const std::string rest = escaped.substr(at, 6);
            FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                       rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                       rest.starts_with("&#39;"));
        }
    }

    const std::string text = tamsel::BuildTextReport(values);
    std::size_t valueLines = 0;
    for (int i = 0; i < 5; ++i)
        valueLines += Count(parts[static_cast<std::size_t>(i)], '\n');
    FUZZ_CHECK(Count(text, '\n') == 29 + valueLines);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        FUZZ_CHECK(at > 0 && text[at - 1] == '\r');
    return 0;
}
