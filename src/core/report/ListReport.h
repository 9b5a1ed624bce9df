// What a whole list's check found, as the list window shows it and exports
// it: a word for each status, the summary line, a CSV file for spreadsheets
// and an HTML page in the style of the single-file report. Plain functions
// on plain values; safe on any thread.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/checksum/CheckRun.h"

namespace tamsel {

// "OK", "FAILED", "missing", "unreadable", "improperly formatted", "skipped".
const char* StatusWord(CheckStatus status);

// "12 OK, 1 FAILED, 2 missing of 15": the statuses that occurred, in that
// order, and the lines counted.
std::string CountsText(const CheckCounts& counts);

// One row per line that counts: line, file, status, algorithm, expected,
// computed, reason. Fields are quoted as RFC 4180 says, and a field that a
// spreadsheet would take for a formula (=, +, -, @ first) starts with a
// quote mark: a file name is never run as one.
std::string BuildListCsv(std::span<const CheckItem> items);

// The page: the list, what its signature said, the summary, and a table of
// the lines, every value escaped.
std::string BuildListHtml(std::string_view list, std::string_view signature,
                          std::span<const CheckItem> items, const CheckCounts& counts);

// The same over items given one at a time, in order: a report of a long
// list never holds all its items at once.
using ForEachItem = std::function<void(const std::function<void(const CheckItem&)>& each)>;
std::string BuildListCsv(const ForEachItem& items);
std::string BuildListHtml(std::string_view list, std::string_view signature,
                          const ForEachItem& items, const CheckCounts& counts);

} // namespace tamsel
