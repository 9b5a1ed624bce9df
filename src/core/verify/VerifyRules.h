// The rules of the Verify command: which inputs it accepts and with which
// message it refuses the others, and how a path is named to the user.
// Plain functions: safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "core/hashing/HashText.h"

namespace tamsel {

enum class InputProblem {
    None,
    PathTooShort, // fewer than 3 characters
    FileMissing,  // no such path, or a folder
    NotAFile,     // a FIFO, socket or character device: reading it could block forever
    HashEmpty,
    HashLength, // not 32, 40 or 64 characters
    // Comparing two files: the second is missing, a folder or no file.
    SecondFileMissing,
    SecondNotAFile,
};

struct InputCheck {
    InputProblem problem = InputProblem::None;
    std::string path;         // the file to read: the path as given, or trimmed (below)
    std::string originalHash; // the hash text, trimmed
    Algorithm method = Algorithm::MD5;
};

// Checks the path (the system's bytes, as given) and the hash text, in this
// order; the first failing check wins. A path that does not exist as given
// but does once the blanks and line breaks around it are trimmed (a pasted
// path often carries them) names the trimmed file.
InputCheck CheckVerifyInputs(const std::string& path, std::string_view hashText);
// The path's checks alone, as CheckVerifyInputs makes them, but for its
// length (a rule of the path box).
InputCheck CheckFilePath(const std::string& path, bool trimBlanks = true);

// The message that tells the user of a problem; empty for None.
const char* MessageFor(InputProblem problem);

// One blank and the file's name: what follows the path's last separator.
std::string FileLabel(std::string_view path);

} // namespace tamsel
