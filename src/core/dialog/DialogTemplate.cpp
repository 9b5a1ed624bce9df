#include "core/dialog/DialogTemplate.h"

#include <array>

#include "core/dialog/ControlIds.h"

namespace tamsel {
namespace {

using enum ControlKind;

constexpr std::array<ControlTemplate, 28> kMainDialog{{
    {IDC_VERIFY, "IDOK", DefaultButton,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Verify Hash"), 405, 141, 86, 22,
     StyleTabStop},
    {IDC_BANNER, "IDC_BANNER", Picture, "", 0, 0, 507, 68, StyleNone},
    {IDC_EXPORT, "IDC_EXPORT", Button, TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Export..."),
     440, 340, 59, 18, StyleTabStop},
    {IDC_EXPORT_TEXT, "IDC_EXPORT_TEXT", Button,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Export to TEXT"), 327, 340, 74, 18,
     StyleTabStop | StyleHidden},
    {IDC_HELP_LINK, "IDC_HELP_LINK", TextLeft,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Show Help"), 429, 57, 48, 8, StyleNone},
    {IDC_ABOUT_LINK, "IDC_ABOUT_LINK", TextLeft,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "About"), 480, 57, 23, 8, StyleNone},
    {IDC_UPDATE_LINK, "IDC_UPDATE_LINK", TextLeft, "", 7, 57, 233, 10, StyleNone},
    {IDC_STATIC, "IDC_INPUT_GROUP", GroupBox, "", 7, 67, 491, 102, StyleNone},
    {IDC_PATH_LABEL, "IDC_PATH_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Download File Path:"), 14, 82, 100, 11,
     StyleNone},
    {IDC_FILE_PATH, "IDC_FILE_PATH", EditBox, "", 121, 80, 341, 14, StyleBorder | StyleTabStop},
    {IDC_BROWSE, "IDC_BROWSE", Button, "", 470, 80, 21, 14, StyleTabStop},
    {IDC_PROGRESS, "IDC_PROGRESS", ProgressBar, "", 14, 184, 477, 18, StyleBorder},
    {IDC_BADGE, "IDC_BADGE", Picture, "", 14, 140, 68, 14, StyleSunken | StyleHidden},
    {IDC_HASH_LABEL, "IDC_HASH_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Hash Text (md5/sha1/sha256):"), 13, 105, 101,
     11, StyleNone},
    {IDC_HASH_TEXT, "IDC_HASH_TEXT", EditBox, "", 121, 104, 341, 14, StyleBorder | StyleTabStop},
    {IDC_STATIC, "IDC_RESULT_GROUP", GroupBox,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Result"), 7, 171, 491, 163, StyleNone},
    {IDC_FILE_NAME_LABEL, "IDC_FILE_NAME_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "File name:"), 7, 211, 93, 11, StyleNone},
    {IDC_GENERATED_LABEL, "IDC_GENERATED_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Generated Hash:"), 7, 279, 93, 11, StyleNone},
    {IDC_METHOD_LABEL, "IDC_METHOD_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Hash Method:"), 8, 234, 93, 11, StyleNone},
    {IDC_RESULT_METHOD, "IDC_RESULT_METHOD", TextLeft, "", 121, 232, 370, 14, StyleBorder},
    {IDC_RESULT_FILE, "IDC_RESULT_FILE", TextLeft, "", 121, 209, 370, 14, StyleBorder},
    {IDC_RESULT_GENERATED, "IDC_RESULT_GENERATED", TextLeft, "", 121, 277, 370, 14,
     StyleBorder | StyleNoWordWrap},
    {IDC_RESULT_VERDICT, "IDC_RESULT_VERDICT", TextCentre, "", 121, 299, 370, 22,
     StyleDoubleBorder},
    {IDC_VERDICT_LABEL, "IDC_VERDICT_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Result of Verification:"), 7, 306, 93, 11,
     StyleNone},
    {IDC_HASH_HINT, "IDC_HASH_HINT", TextLeft,
     "You will generally find MD5/SHA1/SHA256 hash on the website where you have downloaded "
     "above file",
     121, 121, 341, 11, StyleNone},
    {IDC_ORIGINAL_LABEL, "IDC_ORIGINAL_LABEL", TextRight,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Original Hash:"), 7, 257, 93, 11, StyleNone},
    {IDC_RESULT_ORIGINAL, "IDC_RESULT_ORIGINAL", TextLeft, "", 121, 255, 370, 14,
     StyleBorder | StyleNoWordWrap},
    {IDC_TOOLS_LINK, "IDC_TOOLS_LINK", TextLeft,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate",
                           "Download 100+ Free Security Tools from Fenwold"),
     7, 345, 263, 11, StyleNone},
}};

// The site link's text is the site's host name, and the table line's the
// publisher table in use, both filled in by the About box.
constexpr std::array<ControlTemplate, 7> kAboutDialog{{
    {IDC_STATIC, "IDC_ABOUT_PICTURE", Picture, "", 23, 50, 43, 39, StyleNone},
    {IDC_ABOUT_TITLE, "IDC_ABOUT_TITLE", TextLeft,
     TAMSEL_TRANSLATE_NOOP("tamsel::DialogTemplate", "Tamsel v6.0"), 49, 14, 151, 15, StyleNone},
    {IDC_ABOUT_DESCRIPTION, "IDC_ABOUT_DESCRIPTION", TextLeft,
     "Download File Hash Verification Tool", 130, 18, 31, 8, StyleHidden},
    {IDC_STATIC, "IDC_ABOUT_LINE_BOTTOM", EtchedLine, "", 0, 120, 239, 1, StyleNone},
    {IDC_ABOUT_SITE_LINK, "IDC_ABOUT_SITE_LINK", TextLeft, "", 88, 94, 89, 10, StyleNone},
    {IDC_STATIC, "IDC_ABOUT_LINE_TOP", EtchedLine, "", 0, 35, 239, 1, StyleNone},
    {IDC_ABOUT_TABLE, "IDC_ABOUT_TABLE", TextLeft, "", 7, 126, 225, 10, StyleNone},
}};

} // namespace

std::span<const ControlTemplate> MainDialogTemplate() {
    return kMainDialog;
}
const char* ControlTip(int id) {
    switch (id) {
    case IDC_FILE_PATH:
        return TAMSEL_DIALOG_TEXT("You can also Drag and Drop your file here");
    case IDC_HASH_TEXT:
        return TAMSEL_DIALOG_TEXT("Enter MD5 or SHA1 or SHA256 hash for the above download file");
    case IDC_VERIFY:
        return TAMSEL_DIALOG_TEXT("Click here to start the File Hash Comparison operation");
    case IDC_BROWSE:
        return TAMSEL_DIALOG_TEXT("Select a First File for Hash comparison");
    case IDC_EXPORT:
        return TAMSEL_DIALOG_TEXT("Save file hash comparison result to HTML/Text file");
    case IDC_HELP_LINK:
        return TAMSEL_DIALOG_TEXT("Get More Help on Tamsel");
    case IDC_UPDATE_LINK:
        return TAMSEL_DIALOG_TEXT("Download New Version of Tamsel");
    case IDC_TOOLS_LINK:
        return TAMSEL_DIALOG_TEXT("Click here to download more Free Tools from Fenwold");
    default:
        return nullptr;
    }
}

const char* AccessibleName(int id) {
    switch (id) {
    case IDC_BANNER:
        return TAMSEL_DIALOG_TEXT("Tamsel banner");
    case IDC_BADGE:
        return TAMSEL_DIALOG_TEXT("Tamsel badge");
    case IDC_UPDATE_LINK:
        return TAMSEL_DIALOG_TEXT("Update notice");
    case IDC_FILE_PATH:
        return TAMSEL_DIALOG_TEXT("Download File Path");
    case IDC_HASH_TEXT:
        return TAMSEL_DIALOG_TEXT("Hash Text");
    case IDC_BROWSE:
        return TAMSEL_DIALOG_TEXT("Browse for the download file");
    case IDC_PROGRESS:
        return TAMSEL_DIALOG_TEXT("Progress");
    case IDC_RESULT_FILE:
        return TAMSEL_DIALOG_TEXT("File name");
    case IDC_RESULT_METHOD:
        return TAMSEL_DIALOG_TEXT("Hash Method");
    case IDC_RESULT_ORIGINAL:
        return TAMSEL_DIALOG_TEXT("Original Hash");
    case IDC_RESULT_GENERATED:
        return TAMSEL_DIALOG_TEXT("Generated Hash");
    case IDC_RESULT_VERDICT:
        return TAMSEL_DIALOG_TEXT("Result of Verification");
    default:
        return nullptr;
    }
}

const ButtonIcons* ButtonIconsFor(int id) {
    static constexpr ButtonIcons kVerify{141, 144, 160, true, 8};
    static constexpr ButtonIcons kBrowse{149, 154, 159, false, 0};
    static constexpr ButtonIcons kExport{142, 143, 157, true, 2};
    switch (id) {
    case IDC_VERIFY:
        return &kVerify;
    case IDC_BROWSE:
        return &kBrowse;
    case IDC_EXPORT:
        return &kExport;
    default:
        return nullptr;
    }
}

std::span<const ControlTemplate> AboutDialogTemplate() {
    return kAboutDialog;
}

} // namespace tamsel
