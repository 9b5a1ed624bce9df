// A list's results as the list window exports them: the summary line, a CSV
// file a spreadsheet reads without running anything of a file's name, and
// a page whose every value is escaped.
#include <gtest/gtest.h>

#include <vector>

#include "core/report/ListReport.h"

namespace tamsel {
namespace {

// The first field is the item's line in the list. It jumps from 3 to 5, so the CSV has to show the
// item's own number and not a count of rows.
std::vector<CheckItem> Items() {
    std::vector<CheckItem> items(4);
    items[0] = {1, CheckStatus::Ok, "a \"b\".iso", "", Algorithm::SHA256, "ab", "ab", ""};
    // A cell that begins with an equals sign is a formula to a spreadsheet. The CSV is expected to
    // put an apostrophe before it, which makes it text.
    items[1] = {2, CheckStatus::Failed, "=HYPERLINK(\"x\")", "", Algorithm::MD5, "cd", "ef", ""};
    items[2] = {3, CheckStatus::Missing, "<script>.iso", "", Algorithm::SHA512, "12", "", ""};
    // The item carries SHA256, yet its algorithm cell must come out empty: a line that could not
    // be read names no algorithm.
    items[3] = {5, CheckStatus::Malformed, "", "", Algorithm::SHA256, "", "", ""};
    return items;
}

TEST(ListReport, CountsCsvAndPage) {
    CheckCounts counts;
    for (const CheckItem& item : Items())
        counts.Add(item.status);
    EXPECT_EQ(CountsText(counts), "1 OK, 1 FAILED, 1 missing, 1 improperly formatted of 4");
    EXPECT_EQ(CountsText(CheckCounts{}), "nothing checked of 0");

    const std::vector<CheckItem> items = Items();
    // Quotes within a cell are doubled and each row ends in CR LF; only the line number stands
    // without quotes.
    EXPECT_EQ(BuildListCsv(items),
              "line,file,status,algorithm,expected,computed,reason\r\n"
              "1,\"a \"\"b\"\".iso\",\"OK\",\"SHA256\",\"ab\",\"ab\",\"\"\r\n"
              "2,\"'=HYPERLINK(\"\"x\"\")\",\"FAILED\",\"MD5\",\"cd\",\"ef\",\"\"\r\n"
              "3,\"<script>.iso\",\"missing\",\"SHA512\",\"12\",\"\",\"\"\r\n"
              "5,\"\",\"improperly formatted\",\"\",\"\",\"\",\"\"\r\n");

    // The signature text goes through the same escaping as the file names.
    const std::string page = BuildListHtml("/dl/SHA256SUMS", "good <sig>", items, counts);
    EXPECT_NE(page.find("Checksum list = /dl/SHA256SUMS"), std::string::npos);
    EXPECT_NE(page.find("List signature = good &lt;sig&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;.iso"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find(">1 OK, 1 FAILED, 1 missing, 1 improperly formatted of 4<"),
              std::string::npos);
}

} // namespace
} // namespace tamsel
