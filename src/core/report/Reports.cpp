#include "core/report/Reports.h"

#include <cstdint>
#include <cstring>

#include "core/io/NativePath.h"
#include "core/product/Settings.h"

namespace tamsel {
namespace {

constexpr std::size_t kMaxReportValue = 4999;

std::uint32_t ReadLe32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

void AppendLe32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string ReportValue(std::string_view text) {
    // Cut at a character boundary, counting characters as the user sees them.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > kMaxReportValue)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string FileUrl(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path(absolutePath);
    // An address separates with '/' alone.
    for (char& c : path) {
        if (kPathSeparators.find(c) != std::string_view::npos)
            c = '/';
    }
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    std::string url = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("-._~/:", byte) != nullptr;
        if (plain && byte != 0) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

std::string BuildHtmlReport(const ReportValues& values, std::string_view bannerPath) {
    const std::string productPage = EscapeHtml(PRODUCT_PAGE_URL);
    const std::string resultStyle =
        "font-size:24px; font-family: Arial; font-weight:bold;text-shadow: 1px 1px 2px #C0C0C0; "
        "padding-left:50px'><strong>";
    std::string page;
    page += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
    page += "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
    page += "<head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />";
    page += "<title>Download File Integrity Verification Report by Tamsel</title>";
    page += "<style> table { border-collapse:collapse; table-layout:auto; }";
    page += ".footer { font-family:verdana; font-size:12px; color:black; }";
    page += "</style> </head>";
    page += "<body style=\"width:98%\">";
    page += "<a style='border:0px;' href=\"" + productPage + "\" target='_blank'> <img src=\"" +
            EscapeHtml(FileUrl(bannerPath)) + "\" style='border:0px;' width='100%' ></a><br>";
    page += "<center><h1 style='color:black;text-shadow: 1px 1px 2px #C0C0C0;font-family: "
            "Arial;'>Download File Integrity Verification Report </h1> </center>";
    page += "<br><br><p style='color: #860003; font-size:16px; font-family: Arial; "
            "font-weight:bold;text-shadow: 1px 1px 2px #C0C0C0;'><strong>File Hash Verification "
            "Parameters: </strong>";
    page += "<p><div style='border:1px;font-family:Verdana; font-size:12px;padding-left:50px;'>";
    page += "<p>Download File Path = " + EscapeHtml(values.filePath) + " ";
    page += "<br>Hash Method = " + EscapeHtml(values.hashMethod) + " ";
    page += "<br>Original Hash = " + EscapeHtml(values.originalHash) + " ";
    page += "<br>Generated Hash = " + EscapeHtml(values.generatedHash) + " ";
    if (!values.checksumList.empty()) {
        page += "<br>Checksum List = " + EscapeHtml(values.checksumList) + " ";
        page += "<br>List Signature = " + EscapeHtml(values.listSignature) + " ";
    }
    if (!values.comparedWith.empty())
        page += "<br>Compared With = " + EscapeHtml(values.comparedWith) + " ";
    page += "</div>";
    page += "<br><p style='color: #860003; font-size:16px; font-family: Arial; "
            "font-weight:bold;text-shadow: 1px 1px 2px #C0C0C0;'><strong> Result: </strong>";
    if (!values.comparedWith.empty()) {
        // Two files compared: the words say so.
        page += std::string("<p style='color: ") + (values.succeeded ? "#00ff00" : "#ff0000") +
                "; " + resultStyle + EscapeHtml(values.verdictText);
    } else if (values.succeeded) {
        page += "<p style='color: #00ff00; " + resultStyle;
        page += "Successful => Both Hashes are Identical";
    } else {
        page += "<p style='color: #ff0000; " + resultStyle;
        // A run that could not read its file says so rather than that the
        // hashes differ.
        page += values.fileRead ? "Failed => Original & Generated File Hashes are Different"
                                : kVerdictUnreadable;
    }
    page += "</strong></p>";
    page += std::string("<br><hr/><div class=\"footer\"> Report generated by <b>'Tamsel'</b> "
                        "Application (version ") +
            APP_VERSION + ") from ";
    page += "<a href=\"" + productPage + "\">" + EscapeHtml(SITE_HOST) + ".</a> </div> ";
    page += " <br/> </body> </html> ";
    return ToCrLf(page);
}

std::string BuildTextReport(const ReportValues& values) {
    const std::string rule = "\n" + std::string(35, ' ') + std::string(49, '=');
    std::string text;
    text += rule;
    text += "\n" + std::string(38, ' ') + "Download File Integrity Verification Report";
    text += rule;
    text += "\n";
    text += "\n\n\n\n File Hash Verification Parameters:";
    text += "\n" + std::string(31, '-');
    text += "\n\n\t File Path    = " + values.filePath + " ";
    text += "\n\t Hash Method    = " + values.hashMethod + " ";
    text += "\n\t Original Hash  = " + values.originalHash + " ";
    text += "\n\t Generated Hash = " + values.generatedHash + " ";
    if (!values.checksumList.empty()) {
        text += "\n\t Checksum List  = " + values.checksumList + " ";
        text += "\n\t List Signature = " + values.listSignature + " ";
    }
    if (!values.comparedWith.empty())
        text += "\n\t Compared With  = " + values.comparedWith + " ";
    text += "\n\n\n\n Hash Verification Result:";
    text += "\n" + std::string(39, '-');
    text += "\n\n\t Result = " + values.verdictText + " ";
    text += "\n\n\n\n" + std::string(84, '_');
    text += std::string("\n Produced by Tamsel from ") + PRODUCT_PAGE_URL + "\n\n\n";
    return ToCrLf(text);
}

std::string BannerFileName() {
    return std::string("Tamsel_banner_") + APP_VERSION + ".bmp";
}

std::string BuildBannerBmp(std::string_view dib) {
    if (dib.size() < 40 || ReadLe32(dib, 0) != 40)
        return {};
    const std::uint32_t width = ReadLe32(dib, 4);
    const auto height = static_cast<std::int32_t>(ReadLe32(dib, 8));
    const std::uint32_t bitCount = static_cast<std::uint32_t>(
        static_cast<unsigned char>(dib[14]) | (static_cast<unsigned char>(dib[15]) << 8));
    std::uint32_t paletteBytes = 0;
    if (bitCount == 1)
        paletteBytes = 8;
    else if (bitCount == 4)
        paletteBytes = 64;
    else if (bitCount == 8)
        paletteBytes = 1024;
    const std::uint64_t stride = (std::uint64_t{width} * bitCount + 31) / 32 * 4;
    const auto rows = static_cast<std::uint64_t>(height < 0 ? -std::int64_t{height} : height);
    // The pixels must be there, and the file's size must fit its 32-bit
    // field; a header that claims more is refused before anything is
    // multiplied out of range.
    const std::uint64_t available = dib.size() - 40;
    if (paletteBytes > available || (rows != 0 && stride > (available - paletteBytes) / rows))
        return {};
    const std::uint64_t imageBytes = paletteBytes + stride * rows;
    if (54 + imageBytes > UINT32_MAX)
        return {};
    std::string file = "BM";
    AppendLe32(file, static_cast<std::uint32_t>(54 + imageBytes));
    AppendLe32(file, 0); // the two reserved fields
    AppendLe32(file, 54 + paletteBytes);
    file.append(dib.substr(0, 40 + imageBytes));
    return file;
}

} // namespace tamsel
