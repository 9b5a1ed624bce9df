// The HTML and text reports of a verification run, and the banner picture the
// HTML report shows: the bytes of each file, built from plain values. Safe on
// any thread.
#pragma once

#include <string>
#include <string_view>

#include "core/product/Translatable.h"

namespace tamsel {

// The verdicts, as the result area and both reports word them.
inline constexpr const char* kVerdictIdentical =
    TAMSEL_TRANSLATE_NOOP("Core", "Successful => Both Hashes are Identical");
inline constexpr const char* kVerdictDifferent =
    TAMSEL_TRANSLATE_NOOP("Core", "Failed => Original and Generated Hashes are Different");
inline constexpr const char* kVerdictUnreadable =
    TAMSEL_TRANSLATE_NOOP("Core", "Failed => The download file could not be read");
inline constexpr const char* kVerdictChanged = TAMSEL_TRANSLATE_NOOP(
    "Core", "Failed => The download file changed while it was read; verify it again once it "
            "is complete");

// The verdicts of a comparison of two files.
inline constexpr const char* kVerdictFilesIdentical =
    TAMSEL_TRANSLATE_NOOP("Core", "Successful => Both Files are Identical");
inline constexpr const char* kVerdictFilesDifferent =
    TAMSEL_TRANSLATE_NOOP("Core", "Failed => The Two Files are Different");
inline constexpr const char* kVerdictSecondUnreadable =
    TAMSEL_TRANSLATE_NOOP("Core", "Failed => The second file could not be read");

struct ReportValues {
    std::string filePath;      // the path box, as it is
    std::string hashMethod;    // " MD5", " SHA1" or " SHA256"
    std::string originalHash;  // the hash box, as it is
    std::string generatedHash; // lower-case hexadecimal
    bool succeeded = false;    // the last run found the hashes identical
    bool fileRead = true;      // false when the last run could not read its file
    std::string verdictText;   // the dialog's verdict line (text report)
    // When the original hash came from a checksum list: the list, and what
    // its signature said. Both reports leave the lines out without a list.
    std::string checksumList;
    std::string listSignature;
    // When two files were compared: the second one's path, whose digest is
    // the original hash. Both reports leave the line out otherwise.
    std::string comparedWith;
};

// A control text as a report takes it: at most 4,999 characters.
std::string ReportValue(std::string_view text);

// Every line feed written as CR LF, as a text-mode file stores it.
std::string ToCrLf(std::string_view text);

// Text safe inside HTML elements and quoted attributes.
std::string EscapeHtml(std::string_view text);

// A file:// address for an absolute path, percent-encoded.
std::string FileUrl(std::string_view absolutePath);

// The one-line XHTML page; bannerPath is the banner picture's file.
std::string BuildHtmlReport(const ReportValues& values, std::string_view bannerPath);

// The 29-line text report.
std::string BuildTextReport(const ReportValues& values);

// "Tamsel_banner_" + APP_VERSION + ".bmp".
std::string BannerFileName();

// A BMP file of a device-independent bitmap: the 14-byte file header, then
// the 40-byte info header, colour table and pixel rows of dib. Empty when dib
// is not such a bitmap.
std::string BuildBannerBmp(std::string_view dib);

} // namespace tamsel
