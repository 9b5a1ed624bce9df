// The rules of the Verify command: which inputs it accepts and with which
// message it refuses the others, what the result labels say, and the verdict.
// Plain functions: safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "controls/ColorRef.h"
#include "hashing/FileDigest.h"
#include "hashing/HashMethod.h"

namespace tamsel {

enum class InputProblem {
    None,
    PathTooShort, // fewer than 3 characters
    FileMissing,  // no such path, or a folder
    NotAFile,     // a FIFO, socket or character device: reading it could block forever
    HashEmpty,
    HashLength, // not 32, 40 or 64 characters
};

struct InputCheck {
    InputProblem problem = InputProblem::None;
    std::string originalHash; // the hash text, trimmed
    HashMethod method = HashMethod::MD5;
};

// Checks the path box's text (as it is) and the hash box's text, in this
// order; the first failing check wins.
InputCheck CheckVerifyInputs(const std::string& path, std::string_view hashText);

// The message that tells the user of a problem; empty for None.
const char* MessageFor(InputProblem problem);

// One blank and the file's name: what follows the path's last separator.
std::string FileLabel(std::string_view path);

struct Verdict {
    const char* text;
    COLORREF color;
    bool succeeded;
    bool fileRead; // false when no digest could be computed
};

inline constexpr const char* kVerdictIdentical = "Successful => Both Hashes are Identical";
inline constexpr const char* kVerdictDifferent =
    "Failed => Original and Generated Hashes are Different";
inline constexpr const char* kVerdictUnreadable = "Failed => The download file could not be read";

// The verdict of a run: the generated hash compared with the original one,
// ignoring the case of A to Z, or the failure to read the file.
Verdict JudgeRun(DigestStatus status, std::string_view generated, std::string_view original);

} // namespace tamsel
