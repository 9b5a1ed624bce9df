#include "support/SigningBench.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <vector>

#include "core/signature/Ed25519Signature.h"
#include "support/TestEnvironment.h"

namespace tamsel::test {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t j = 0; j < 4; ++j)
            text += j <= count ? kDigits[(group >> (18 - 6 * j)) & 63] : '=';
    }
    return text;
}

// The lines of a text, each without its line break.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

std::string LookAlikeOf(const std::string& file, const std::string& idSource) {
    std::vector<std::string> lines = Lines(file);
    const std::vector<std::string> source = Lines(idSource);
    if (lines.size() < 2 || source.size() < 2)
        return file;
    std::string bytes = DecodeBase64(lines[1]).value_or("");
    const std::string id = DecodeBase64(source[1]).value_or("");
    if (bytes.size() < 10 || id.size() < 10)
        return file;
    bytes.replace(2, 8, id.substr(2, 8));
    lines[0] = source[0]; // its comment too
    lines[1] = Base64(bytes);
    std::string result;
    for (const std::string& line : lines)
        result += line + "\n";
    return result;
}

bool SigningBench::ToolsInstalled() {
    return std::system("command -v gpg >/dev/null && command -v minisign >/dev/null && "
                       "command -v signify-openbsd >/dev/null") == 0;
}

SigningBench::SigningBench() {
    std::string pattern = "/tmp/tg-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    m_root = pattern;
    m_folder = m_root / "dl";
    std::filesystem::create_directories(m_folder);
    std::filesystem::create_directories(m_root / "user");
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all);
    SetEnvironment("GNUPGHOME", Home("user"));
}

SigningBench::~SigningBench() {
    if (m_root.empty())
        return;
    std::error_code error;
    for (const auto& home : std::filesystem::directory_iterator(m_root, error)) {
        if (home.path() != m_folder)
            std::system(("GNUPGHOME=" + ShellQuoted(home.path().string()) +
                         " gpgconf --kill all >/dev/null 2>&1")
                            .c_str());
    }
    std::filesystem::remove_all(m_root, error);
}

bool SigningBench::Shell(const std::string& environment, const std::string& command) const {
    const std::string line =
        environment + " sh -c " +
        ShellQuoted("cd " + ShellQuoted(m_folder.string()) + " && " + command) + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

bool SigningBench::Gpg(const std::string& home, const std::string& arguments) const {
    std::error_code error;
    std::filesystem::create_directories(m_root / home, error);
    std::filesystem::permissions(m_root / home, std::filesystem::perms::owner_all, error);
    return Shell("GNUPGHOME=" + ShellQuoted(Home(home)), "gpg --batch --yes " + arguments);
}

bool SigningBench::ImportTrusted(const std::string& home, const std::string& keyFile) const {
    return Gpg(home, "--import " + ShellQuoted(keyFile)) &&
           Shell("GNUPGHOME=" + ShellQuoted(Home(home)),
                 "gpg --batch --with-colons --import-options show-only --import " +
                     ShellQuoted(keyFile) +
                     " | awk -F: '$1==\"fpr\" {print $10 \":6:\"; exit}' | "
                     "gpg --batch --import-ownertrust");
}

bool SigningBench::MakeOpenPgpKey(const std::string& home, const std::string& userId,
                                  const std::string& exportName) const {
    return Gpg(home,
               "--passphrase '' --quick-gen-key " + ShellQuoted(userId) + " ed25519 sign 1y") &&
           Gpg(home, "--export -a -o " + ShellQuoted(exportName));
}

} // namespace tamsel::test
