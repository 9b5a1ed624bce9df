#include "core/io/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace tamsel {
namespace {

constexpr std::size_t kLargestSmallFile = 1 << 20;

} // namespace

WholeRead ReadWholeFile(const std::string& path, std::FILE* standardInput, FileSystem& files,
                        std::size_t limit, std::string& text) {
    text.clear();
    std::optional<FileHandle> handle;
    if (path != "-") {
        const EntryStatus status = files.Stat(path);
        if (status.kind == EntryKind::Directory)
            return {false, "read error"};
        if (status.kind == EntryKind::Regular && status.size > limit)
            return {true, {}};
        handle = files.OpenRead(path);
        if (!handle)
            return {false, std::strerror(errno)};
    } else if (standardInput == nullptr) {
        return {false, "read error"};
    }
    std::vector<char> buffer(std::size_t{1} << 16);
    std::int64_t count = 0;
    for (;;) {
        if (handle) {
            count = files.Read(*handle, buffer.data(), buffer.size());
        } else {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), standardInput);
            count =
                got == 0 && std::ferror(standardInput) != 0 ? -1 : static_cast<std::int64_t>(got);
        }
        if (count <= 0 || text.size() + static_cast<std::size_t>(count) > limit)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    if (handle)
        files.Close(*handle);
    if (count < 0)
        return {false, "read error"};
    if (count > 0)
        return {true, {}};
    return {};
}

std::optional<std::string> ReadSmallFile(const std::string& path, FileSystem& files) {
    const EntryStatus status = files.Stat(path);
    if (status.kind != EntryKind::Regular || status.size > kLargestSmallFile)
        return std::nullopt;
    std::string text;
    if (!ReadWholeFile(path, nullptr, files, kLargestSmallFile, text).Read())
        return std::nullopt;
    return text;
}

} // namespace tamsel
