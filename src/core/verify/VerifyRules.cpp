#include "core/verify/VerifyRules.h"

#include "core/hashing/InputFile.h"
#include "core/io/NativePath.h"
#include "core/product/Translatable.h"

namespace tamsel {

InputCheck CheckVerifyInputs(const std::string& path, std::string_view hashText) {
    InputCheck check;
    if (CharacterCount(path) < 3) {
        check.problem = InputProblem::PathTooShort;
        return check;
    }
    check.path = path;
    PathKind kind = ClassifyPath(path);
    if (kind == PathKind::Missing) {
        std::string trimmed = TrimWhiteSpace(path);
        if (trimmed.size() != path.size() && !trimmed.empty()) {
            const PathKind trimmedKind = ClassifyPath(trimmed);
            if (trimmedKind != PathKind::Missing) {
                kind = trimmedKind;
                check.path = std::move(trimmed);
            }
        }
    }
    switch (kind) {
    case PathKind::Missing:
    case PathKind::Directory:
        check.problem = InputProblem::FileMissing;
        return check;
    case PathKind::Special:
        check.problem = InputProblem::NotAFile;
        return check;
    case PathKind::Readable:
        break;
    }
    check.originalHash = TrimWhiteSpace(hashText);
    if (check.originalHash.empty()) {
        check.problem = InputProblem::HashEmpty;
        return check;
    }
    const auto method = DialogAlgorithmForLength(CharacterCount(check.originalHash));
    if (!method) {
        check.problem = InputProblem::HashLength;
        return check;
    }
    check.method = *method;
    return check;
}

const char* MessageFor(InputProblem problem) {
    switch (problem) {
    case InputProblem::None:
        return "";
    case InputProblem::PathTooShort:
        return TAMSEL_TRANSLATE_NOOP("Core", "Please enter the full path for the download file");
    case InputProblem::FileMissing:
        return TAMSEL_TRANSLATE_NOOP(
            "Core",
            "Download file you have specified does not exist.\n\nMake sure that file exists "
            "and you have entered full path of the file.");
    case InputProblem::NotAFile:
#if defined(_WIN32)
        return TAMSEL_TRANSLATE_NOOP(
            "Core", "Download file you have specified is not a regular file.\n\nPipes and devices "
                    "such as NUL, CON, COM1 or \\\\.\\pipe\\... cannot be verified; choose the "
                    "downloaded file itself.");
#else
        return TAMSEL_TRANSLATE_NOOP(
            "Core",
            "Download file you have specified is not a regular file.\n\nPipes, sockets and "
            "devices such as /dev/zero cannot be verified; choose the downloaded file itself.");
#endif
    case InputProblem::HashEmpty:
        return TAMSEL_TRANSLATE_NOOP(
            "Core", "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.");
    case InputProblem::HashLength:
        return TAMSEL_TRANSLATE_NOOP(
            "Core",
            "Input hash text is Invalid. Please enter the valid MD5/SHA1/SHA256 hash for the "
            "above download file.");
    }
    return "";
}

std::string ToValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        }
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return text;
}

std::string FileLabel(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    const std::string_view name =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    std::string label(1, ' ');
    label.append(name);
    return label;
}

} // namespace tamsel
