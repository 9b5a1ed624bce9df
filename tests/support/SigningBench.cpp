#include "support/SigningBench.h"

#include <cstdlib>
#include <stdlib.h>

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

bool SigningBench::MakeOpenPgpKey(const std::string& home, const std::string& userId,
                                  const std::string& exportName) const {
    return Gpg(home,
               "--passphrase '' --quick-gen-key " + ShellQuoted(userId) + " ed25519 sign 1y") &&
           Gpg(home, "--export -a -o " + ShellQuoted(exportName));
}

} // namespace tamsel::test
