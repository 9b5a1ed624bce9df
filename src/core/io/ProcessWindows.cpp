#include "core/io/Process.h"

// The helpers the core runs (GnuPG's gpgv and gpg) are not part of a
// Windows installation: this build runs none, and says so where it matters.
namespace tamsel {

std::string InputName(std::size_t index) {
    return "/dev/fd/" + std::to_string(3 + index);
}

std::string OutputName(const ProgramFiles& files) {
    return InputName(files.inputs.size());
}

ProgramRun RunProgram(const std::string&, const std::vector<std::string>&, const ProgramFiles&,
                      std::string*) {
    return {};
}

} // namespace tamsel
