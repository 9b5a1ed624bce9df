#include "core/report/ListReport.h"

#include "core/hashing/Algorithm.h"
#include "core/hashing/HashText.h"
#include "core/product/Settings.h"
#include "core/report/Reports.h"

namespace tamsel {
namespace {

std::string CsvField(std::string_view text) {
    std::string field = "\"";
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        field += '\'';
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

} // namespace

const char* StatusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
        return "OK";
    case CheckStatus::Failed:
        return "FAILED";
    case CheckStatus::Missing:
        return "missing";
    case CheckStatus::Unreadable:
        return "unreadable";
    case CheckStatus::Malformed:
        return "improperly formatted";
    case CheckStatus::Skipped:
        return "skipped";
    case CheckStatus::Unlisted:
        return "not in the list";
    case CheckStatus::Hashed:
        return "hashed";
    case CheckStatus::Pending:
        break;
    }
    return "waiting";
}

std::string CountsText(const CheckCounts& counts) {
    std::string text;
    const std::pair<std::size_t, CheckStatus> parts[] = {
        {counts.ok, CheckStatus::Ok},
        {counts.failed, CheckStatus::Failed},
        {counts.missing, CheckStatus::Missing},
        {counts.unreadable, CheckStatus::Unreadable},
        {counts.malformed, CheckStatus::Malformed},
        {counts.skipped, CheckStatus::Skipped},
        {counts.hashed, CheckStatus::Hashed},
    };
    for (const auto& [count, status] : parts) {
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + StatusWord(status);
    }
    if (text.empty())
        text = "nothing checked";
    text += " of " + std::to_string(counts.Lines());
    // The files beside the list that no line names are no lines of it.
    if (counts.unlisted != 0)
        text += "; " + std::to_string(counts.unlisted) +
                (counts.unlisted == 1 ? " file beside the list is not in it"
                                      : " files beside the list are not in it");
    return text;
}

namespace {

ForEachItem Each(std::span<const CheckItem> items) {
    return [items](const std::function<void(const CheckItem&)>& each) {
        for (const CheckItem& item : items)
            each(item);
    };
}

} // namespace

std::string BuildListCsv(std::span<const CheckItem> items) {
    return BuildListCsv(Each(items));
}

std::string BuildListHtml(std::string_view list, std::string_view signature,
                          std::span<const CheckItem> items, const CheckCounts& counts) {
    return BuildListHtml(list, signature, Each(items), counts);
}

std::string BuildListCsv(const ForEachItem& items) {
    std::string csv = "line,file,status,algorithm,expected,computed,reason\r\n";
    items([&csv](const CheckItem& item) {
        // A file beside the list has no line, nor an algorithm.
        const bool named =
            item.status != CheckStatus::Malformed && item.status != CheckStatus::Unlisted;
        csv += (item.lineNumber == 0 ? std::string() : std::to_string(item.lineNumber)) + ',';
        csv += CsvField(ToValidUtf8(item.name)) + ',';
        csv += CsvField(StatusWord(item.status)) + ',';
        csv += CsvField(named ? InfoFor(item.kind).name : "") + ',';
        csv += CsvField(item.expected) + ',';
        csv += CsvField(item.computed) + ',';
        csv += CsvField(ToValidUtf8(item.reason)) + "\r\n";
    });
    return csv;
}

std::string BuildListHtml(std::string_view list, std::string_view signature,
                          const ForEachItem& items, const CheckCounts& counts) {
    const bool allGood = counts.ok == counts.Lines() && counts.ok != 0 && counts.unlisted == 0;
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">";
    page += "<title>Checksum List Verification Report by Tamsel</title>";
    page += "<style>body{font-family:Verdana,sans-serif;font-size:12px;margin:2em}"
            "h1{font-family:Arial;text-shadow:1px 1px 2px #C0C0C0;text-align:center}"
            "table{border-collapse:collapse}td,th{border:1px solid #C0C0C0;padding:2px 6px;"
            "text-align:left}.OK{color:#006600}.bad{color:#ff0000;font-weight:bold}"
            ".hash{font-family:monospace}</style></head><body>\n";
    page += "<h1>Checksum List Verification Report</h1>\n";
    page += "<p>Checksum list = " + EscapeHtml(ToValidUtf8(list)) + "</p>\n";
    if (!signature.empty())
        page += "<p>List signature = " + EscapeHtml(ToValidUtf8(signature)) + "</p>\n";
    page += std::string("<p style='font-size:20px;font-family:Arial;font-weight:bold' class='") +
            (allGood ? "OK" : "bad") + "'>" + EscapeHtml(CountsText(counts)) + "</p>\n";
    page += "<table><tr><th>Line</th><th>File</th><th>Status</th><th>Algorithm</th>"
            "<th>Expected</th><th>Computed</th></tr>\n";
    items([&page](const CheckItem& item) {
        const bool ok = item.status == CheckStatus::Ok;
        std::string status = StatusWord(item.status);
        if (!item.reason.empty())
            status += " (" + ToValidUtf8(item.reason) + ")";
        const bool named =
            item.status != CheckStatus::Malformed && item.status != CheckStatus::Unlisted;
        page += "<tr><td>" +
                (item.lineNumber == 0 ? std::string() : std::to_string(item.lineNumber)) +
                "</td><td>" + EscapeHtml(ToValidUtf8(item.name)) + "</td><td class='" +
                (ok ? "OK" : "bad") + "'>" + EscapeHtml(status) + "</td><td>" +
                (named ? InfoFor(item.kind).name : "") + "</td><td class='hash'>" +
                EscapeHtml(item.expected) + "</td><td class='hash'>" + EscapeHtml(item.computed) +
                "</td></tr>\n";
    });
    page += "</table>\n<hr/><p>Report generated by <b>'Tamsel'</b> Application (version ";
    page += std::string(APP_VERSION) + ") from <a href=\"" + EscapeHtml(PRODUCT_PAGE_URL) + "\">" +
            EscapeHtml(SITE_HOST) + ".</a></p>\n</body></html>\n";
    return page;
}

} // namespace tamsel
