// A folder of the program's own for one piece of work (a home for gpg, the
// inputs of a helper run on Windows), in Tamsel's cache folder, open to the
// user alone and removed with this object; never the temporary folder, which
// may be missing or shared. What a run ended before it could clean up left
// behind is removed by the next one.
#pragma once

#include <string>
#include <string_view>

namespace tamsel {

class ScratchFolder {
public:
    // A new folder whose name starts with prefix; Path() is empty when the
    // system names no cache folder or the folder cannot be made.
    explicit ScratchFolder(std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace tamsel
