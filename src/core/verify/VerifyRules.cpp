#include "core/verify/VerifyRules.h"

#include "core/hashing/InputFile.h"
#include "core/io/NativePath.h"
#include "core/product/Translatable.h"

namespace tamsel {

InputCheck CheckFilePath(const std::string& path, bool trimBlanks) {
    InputCheck check;
    check.path = path;
    PathKind kind = ClassifyPath(path);
    if (kind == PathKind::Missing && trimBlanks) {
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
    return check;
}

InputCheck CheckVerifyInputs(const std::string& path, std::string_view hashText) {
    if (CharacterCount(path) < 3) {
        InputCheck check;
        check.problem = InputProblem::PathTooShort;
        return check;
    }
    InputCheck check = CheckFilePath(path);
    if (check.problem != InputProblem::None)
        return check;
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
    case InputProblem::SecondFileMissing:
        return TAMSEL_TRANSLATE_NOOP(
            "Core", "The file to compare the download with does not exist.\n\nMake sure that "
                    "it exists and that its full path is given.");
    case InputProblem::SecondNotAFile:
        return TAMSEL_TRANSLATE_NOOP("Core",
                                     "The file to compare the download with is not a regular "
                                     "file: pipes and devices cannot be compared.");
    }
    return "";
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
