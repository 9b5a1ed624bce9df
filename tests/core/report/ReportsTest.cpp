/*
 * Builds the HTML and text reports, the banner bitmap and the export path, and compares them with
 * fixed results. Whole reports are checked byte for byte against files in the test data folder, so
 * a change of a single blank fails. Further tests cover values that hold markup, values that are
 * too long, bitmap headers whose sizes overflow, and banner paths that are already taken by a file
 * or a link. Apart from the saved banner, the results are checked in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/report/ExportPath.h"
#include "core/report/ReportFile.h"
#include "core/report/Reports.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// The expected files were assembled from the report items themselves, by
// data/make_expected.py, not from this program's code.
std::string Expected(const char* name) {
    return test::ReadFile(std::filesystem::path(TAMSEL_TEST_DATA) / "report" / name);
}

const std::string kBanner = "/home/ann/.cache/tamsel/Tamsel_banner_6.0.bmp";
const std::string kSha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Leaves the other fields at their defaults; a test that needs succeeded, fileRead or verdictText
// sets it afterwards.
ReportValues Values(std::string path, std::string method, std::string original,
                    std::string generated) {
    ReportValues values;
    values.filePath = std::move(path);
    values.hashMethod = std::move(method);
    values.originalHash = std::move(original);
    values.generatedHash = std::move(generated);
    return values;
}

TEST(HtmlReport, ByteForByte) {
    // The original hash has blanks, capitals and a line break around the same digits as kSha.
    ReportValues match =
        Values("/home/ann/Downloads/setup.iso", " SHA256",
               "  E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\n", kSha);
    match.succeeded = true;
    EXPECT_EQ(BuildHtmlReport(match, kBanner), Expected("match.html"));

    // The two hashes differ in the last digit only, 7f against 7e.
    ReportValues mismatch =
        Values("/home/ann/Downloads/setup.iso", " MD5", "d41d8cd98f00b204e9800998ecf8427f",
               "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(BuildHtmlReport(mismatch, kBanner), Expected("mismatch.html"));

    // An unreadable file has no generated hash, so both fields change together before the third
    // page is built.
    mismatch.generatedHash.clear();
    mismatch.fileRead = false;
    EXPECT_EQ(BuildHtmlReport(mismatch, kBanner), Expected("unreadable.html"));
}

TEST(HtmlReport, ValuesCannotAddMarkup) {
    const ReportValues values =
        Values("/tmp/<script>alert('x')</script>&\".iso", " MD5", "<img src=x onerror=alert(1)>",
               "d41d8cd98f00b204e9800998ecf8427e");
    // Inside the src attribute the path is a URL, so it is percent-encoded and not escaped as
    // HTML: the blank becomes %20, the quote %22, and the angle brackets %3C and %3E.
    const std::string page = BuildHtmlReport(values, "/tmp/a b/\"x\"<y>.bmp");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_NE(page.find("Download File Path = /tmp/&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"
                        "&amp;&quot;.iso "),
              std::string::npos);
    EXPECT_NE(page.find("<img src=\"file:///tmp/a%20b/%22x%22%3Cy%3E.bmp\""), std::string::npos);
}

TEST(TextReport, ByteForByteAnd29Lines) {
    // The path holds a line break, which in a plain text report could otherwise start a line of
    // its own.
    ReportValues match =
        Values("/home/ann/Down\nloads/setup.iso", " SHA256",
               "  E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\n", kSha);
    match.verdictText = "Successful => Both Hashes are Identical";
    EXPECT_EQ(BuildTextReport(match), Expected("match.txt"));

    ReportValues mismatch =
        Values("/home/ann/Downloads/setup.iso", " MD5", "d41d8cd98f00b204e9800998ecf8427f",
               "d41d8cd98f00b204e9800998ecf8427e");
    mismatch.verdictText = "Failed => Original and Generated Hashes are Different";
    const std::string text = BuildTextReport(mismatch);
    EXPECT_EQ(text, Expected("mismatch.txt"));
    std::size_t lines = 0;
    // Each search starts two bytes further on, past the CR LF just found, so each line end is
    // counted once.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 29u);
    // Three line ends in a row: the end of the last written line and two empty lines after it.
    EXPECT_TRUE(text.ends_with("\r\n\r\n\r\n"));
}

TEST(ReportValue, CutsAt4999Characters) {
    EXPECT_EQ(ReportValue(std::string(6000, 'a')).size(), 4999u);
    // The two accented letters take two bytes each, so this is 5000 characters in 5002 bytes. The
    // result keeps 4999 characters in 5000 bytes, which shows that the cut counts characters and
    // never falls within one.
    const std::string accented = std::string(4998, 'a') + "\xC3\xA9\xC3\xA9";
    EXPECT_EQ(ReportValue(accented), std::string(4998, 'a') + "\xC3\xA9");
}

// Makes a bitmap without its file header: a 40-byte info header, then the pixels. At 32 bits a
// pixel a row is always a multiple of four bytes, so no padding is needed. The height must not be
// negative, because it is converted to an unsigned size for the pixel data.
std::string BannerDib(std::uint32_t width, std::int32_t height) {
    std::string dib(40, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        // Lowest byte first, as bitmap headers store their numbers, whatever the byte order of the
        // machine.
        for (std::size_t i = 0; i < 4; ++i)
            dib[at + i] = static_cast<char>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, width);
    put32(8, static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[14] = 32;
    dib.append(std::size_t{width} * 4 * static_cast<std::size_t>(height), '\x7f');
    return dib;
}

TEST(BannerBitmap, HeaderOfTheBannerFile) {
    const std::string bmp = BuildBannerBmp(BannerDib(760, 110));
    // 760 x 110 pixels of 4 bytes are 334400 bytes; the 40-byte info header and the 14-byte file
    // header bring that to 334454.
    ASSERT_EQ(bmp.size(), 334454u);
    // The size 334454 is 0x00051A76, stored as 76 1A 05 00. The pixels start at byte 54, after
    // both headers.
    const unsigned char header[14] = {'B', 'M', 0x76, 0x1A, 0x05, 0x00, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(bmp.substr(0, 14), std::string(reinterpret_cast<const char*>(header), 14));
    EXPECT_EQ(bmp.substr(14), BannerDib(760, 110));
    EXPECT_TRUE(BuildBannerBmp("not a bitmap").empty());
    // The header still claims 334400 bytes of pixels, but only 960 follow it.
    EXPECT_TRUE(BuildBannerBmp(BannerDib(760, 110).substr(0, 1000)).empty());
}

TEST(BannerBitmap, SizeOverflowIsRefused) {
    // A header that claims 2^31 x 2^31 pixels once wrapped its size around
    // to a 54-byte "bitmap".
    for (const auto& [width, height] :
         {std::pair{0x80000000u, 0x80000000u}, std::pair{0xFFFFFFFFu, 0x7FFFFFFFu},
          std::pair{0x40000000u, 1u}}) {
        // The huge sizes are written into a small 1 x 1 bitmap, since BannerDib would have to
        // allocate the pixels they claim. The last pair needs 2^30 x 4 = 2^32 bytes, which becomes
        // 0 when the size is kept in 32 bits.
        std::string dib = BannerDib(1, 1);
        for (std::size_t i = 0; i < 4; ++i) {
            dib[4 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
            dib[8 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
        }
        EXPECT_TRUE(BuildBannerBmp(dib).empty()) << width << " x " << height;
    }
}

TEST(BannerBitmap, WrittenOnceNeverThroughALink) {
    const auto folder = test::TempDir();
    const std::string dib = BannerDib(4, 2);
    const std::string path = (folder / BannerFileName()).string();
    EXPECT_EQ(BannerFileName(), "Tamsel_banner_6.0.bmp");
    EXPECT_EQ(SaveBannerBitmap(path, dib), BannerResult::Written);
    EXPECT_EQ(test::ReadFile(path), BuildBannerBmp(dib));

    // A file of that name is used as it is, whatever it holds.
    { std::ofstream(path, std::ios::trunc) << "other"; }
    // Reused is a result of its own, so a caller can tell it from a fresh write; the next check
    // shows that the old bytes stay.
    EXPECT_EQ(SaveBannerBitmap(path, dib), BannerResult::Reused);
    EXPECT_EQ(test::ReadFile(path), "other");

#if !defined(_WIN32) // Wine cannot make symbolic links
    // A link planted in its place is neither followed nor replaced.
    const auto victim = folder / "victim";
    { std::ofstream(victim) << "keep"; }
    const std::string linked = (folder / "linked.bmp").string();
    ASSERT_EQ(symlink(victim.c_str(), linked.c_str()), 0);
    EXPECT_EQ(SaveBannerBitmap(linked, dib), BannerResult::Failed);
    EXPECT_EQ(test::ReadFile(victim), "keep");
    // A link to nothing is the harder case: a check that follows links finds no file, and creating
    // the file would then make the link's target.
    const std::string dangling = (folder / "dangling.bmp").string();
    ASSERT_EQ(symlink((folder / "nowhere").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(SaveBannerBitmap(dangling, dib), BannerResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
#endif
}

TEST(ExportTarget, TheTypeDecidesKindAndExtension) {
    struct Case {
        const char* chosen;
        int type;
        const char* path;
    };
    // Only the part after the last dot of the file name is replaced, so my.report.v2 becomes
    // my.report.txt. The dot in the folder ann.d is no extension, so noext gets one added.
    const Case cases[] = {
        {"/home/ann/Tamsel_Result", 1, "/home/ann/Tamsel_Result.html"},
        {"/home/ann/Tamsel_Result", 2, "/home/ann/Tamsel_Result.txt"},
        {"/home/ann/report.txt", 1, "/home/ann/report.html"},
        {"/home/ann/my.report.v2", 2, "/home/ann/my.report.txt"},
        {"/home/ann.d/noext", 2, "/home/ann.d/noext.txt"},
    };
    for (const Case& c : cases) {
        const auto target = ExportTargetFor(c.chosen, c.type);
        ASSERT_TRUE(target.has_value()) << c.chosen;
        EXPECT_EQ(target->path, c.path);
        EXPECT_EQ(target->kind, c.type == 1 ? ReportKind::Html : ReportKind::Text);
    }
    // Only types 1 and 2 exist, so the numbers on either side of them must give no target.
    EXPECT_FALSE(ExportTargetFor("/home/ann/x", 3).has_value());
    EXPECT_FALSE(ExportTargetFor("/home/ann/x", 0).has_value());
    // Here the kind comes from the path alone. Case does not matter, but .htm is not taken for
    // .html and falls to text.
    EXPECT_EQ(ReportKindForPath("out.HTML"), ReportKind::Html);
    EXPECT_EQ(ReportKindForPath("out.htm"), ReportKind::Text);
}

} // namespace
} // namespace tamsel
