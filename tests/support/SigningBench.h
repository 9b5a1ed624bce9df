// Keys and signatures made for a test by the real signing tools (gpg,
// minisign, signify-openbsd), in folders of the test's own below a short
// root (GnuPG's sockets live in its homes): the download folder "dl", and a
// GnuPG home per name. The home "user" stands for the user's keyring:
// GNUPGHOME points at it. Never the real user's keys.
#pragma once

#include <filesystem>
#include <string>

namespace tamsel::test {

class SigningBench {
public:
    SigningBench();
    ~SigningBench(); // stops the homes' agents and removes everything
    SigningBench(const SigningBench&) = delete;
    SigningBench& operator=(const SigningBench&) = delete;

    // Whether gpg, minisign and signify-openbsd are all installed.
    static bool ToolsInstalled();

    const std::filesystem::path& Root() const { return m_root; }
    const std::filesystem::path& Folder() const { return m_folder; }
    std::string At(const std::string& name) const { return (m_folder / name).string(); }
    std::string Home(const std::string& name) const { return (m_root / name).string(); }

    // Runs command in the download folder with environment put before it;
    // false when it fails.
    bool Shell(const std::string& environment, const std::string& command) const;
    // gpg --batch --yes with arguments, in the GnuPG home of that name.
    bool Gpg(const std::string& home, const std::string& arguments) const;
    // Imports the key of keyFile into home and gives it ultimate trust, as
    // the user does for a key they vouch for: GnuPG then holds it valid.
    bool ImportTrusted(const std::string& home, const std::string& keyFile) const;
    // Makes a signing key "Name <email>" in home and exports it, armored, to
    // the download folder as exportName.
    bool MakeOpenPgpKey(const std::string& home, const std::string& userId,
                        const std::string& exportName) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
};

// A minisign key or signature file with the key id and comment of another's
// in their place (the id: the 8 bytes after the algorithm in the base64
// line): a look-alike
// that names the same key, as an attacker can make one. Still valid: the
// signatures cover no key id.
std::string LookAlikeOf(const std::string& file, const std::string& idSource);

// A text quoted for sh.
std::string ShellQuoted(const std::string& text);

} // namespace tamsel::test
