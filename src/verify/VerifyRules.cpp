/*
 * Decides whether a run may start and what its outcome means. CheckVerifyInputs turns the two
 * texts into a trimmed hash and a method, or into a problem that MessageFor puts into words; once
 * the file is hashed, JudgeRun compares the digest with that trimmed hash. Nothing here keeps
 * state between calls.
 */
#include "verify/VerifyRules.h"

#include "hashing/InputFile.h"

namespace tamsel {

// When problem is not None, method still holds its MD5 default, so callers must look at problem
// first.
InputCheck CheckVerifyInputs(const std::string& path, std::string_view hashText) {
    InputCheck check;
    if (CharacterCount(path) < 3) {
        check.problem = InputProblem::PathTooShort;
        return check;
    }
    switch (ClassifyPath(path)) {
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
    // The length alone picks the method: 64 characters pass whether or not they are hexadecimal
    // digits, and a wrong text simply fails the comparison later.
    const auto method = MethodForLength(CharacterCount(check.originalHash));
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
        return "Please enter the full path for the download file";
    case InputProblem::FileMissing:
        return "Download file you have specified does not exist.\n\nMake sure that file exists "
               "and you have entered full path of the file.";
    case InputProblem::NotAFile:
        return "Download file you have specified is not a regular file.\n\nPipes, sockets and "
               "devices such as /dev/zero cannot be verified; choose the downloaded file itself.";
    case InputProblem::HashEmpty:
        return "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.";
    case InputProblem::HashLength:
        return "Input hash text is Invalid. Please enter the valid MD5/SHA1/SHA256 hash for the "
               "above download file.";
    }
    // Reached only by a value outside the enumeration, as every enumerator returns above.
    return "";
}

std::string FileLabel(std::string_view path) {
#if defined(_WIN32)
    const std::size_t separator = path.find_last_of("\\/");
#else
    const std::size_t separator = path.find_last_of('/');
#endif
    // "/home/a/x.iso" gives " x.iso". A path without a separator is used whole, and one that ends
    // in a separator gives the blank alone.
    const std::string_view name =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    std::string label(1, ' ');
    label.append(name);
    return label;
}

Verdict JudgeRun(DigestStatus status, std::string_view generated, std::string_view original) {
    // Judged before any comparison, so that whatever generated holds after a failed read cannot
    // count as a match or a difference.
    if (status != DigestStatus::Ok)
        return {kVerdictUnreadable, kStatusRed, false, false};
    if (EqualIgnoringAsciiCase(generated, original))
        return {kVerdictIdentical, kStatusGreen, true, true};
    return {kVerdictDifferent, kStatusRed, false, true};
}

} // namespace tamsel
