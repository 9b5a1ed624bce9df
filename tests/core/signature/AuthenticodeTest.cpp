// Who signed a Windows program or installer, as the system's checker tells
// (osslsigncode on Linux, WinVerifyTrust on Windows), over programs and
// installers signed, left unsigned and altered by the real osslsigncode
// (tests/data/authenticode); and what the window's hint line says of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "core/dialog/DialogModel.h"
#include "core/io/NativePath.h"
#include "core/process/Process.h"
#include "core/signature/Authenticode.h"
#include "support/RecordingView.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;
using State = AuthenticodeCheck::State;

// The test certificate's SHA-256, as `openssl x509 -fingerprint -sha256`
// prints it without its colons (checked against it below, where openssl is).
constexpr const char* kCertificateSha256 =
    "D7EE58A58021DB81ED5301D9D34F5A75EF747C99B6DB0B634E9940418B46B5F3";

std::string Fixture(const char* name) {
    return Utf8Path(fs::path(TAMSEL_TEST_DATA) / "authenticode" / name);
}

// Wine's WinVerifyTrust takes any root as trusted, and does not hash an
// installer's streams (Windows does); Linux holds no code-signing roots at
// all. A file that is no program: Windows knows no signature form for it,
// osslsigncode cannot read it.
#if defined(_WIN32)
constexpr bool kAnchoredHere = true;
constexpr State kNoProgram = State::Unsigned;
bool ChecksInstallersDigest() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}
#else
constexpr bool kAnchoredHere = false;
constexpr State kNoProgram = State::Uncheckable;
bool ChecksInstallersDigest() {
    return true;
}
#endif

bool CheckerInstalled() {
#if defined(_WIN32)
    return true;
#else
    return RunProgram("osslsigncode", {"--version"}).started;
#endif
}

TEST(Authenticode, SignedUnsignedAndAlteredProgramsAndInstallers) {
    if (!CheckerInstalled())
        GTEST_SKIP() << "osslsigncode is not installed";
    struct Case {
        const char* file;
        State state;
    } const cases[] = {
        {"tiny.exe", State::Unsigned},      {"tiny.msi", State::Unsigned},
        {"tiny-signed.exe", State::Signed}, {"tiny-signed.msi", State::Signed},
        {"tiny-altered.exe", State::Bad},   {"tiny-altered.msi", State::Bad},
        {"tiny-forged.exe", State::Bad},    {"SOURCE.md", kNoProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string_view(c.file) == "tiny-altered.msi" && !ChecksInstallersDigest())
            continue;
        const AuthenticodeCheck check = CheckAuthenticode(Fixture(c.file));
        EXPECT_EQ(check.state, c.state) << AuthenticodeWords(check);
        if (c.state != State::Signed)
            continue;
        EXPECT_EQ(check.signer, "Tamsel Tests Ltd");
        EXPECT_EQ(check.certificateSha256, kCertificateSha256);
        EXPECT_EQ(AuthenticodeWords(check).find("signed by Tamsel Tests Ltd (certificate SHA-256 " +
                                                std::string(kCertificateSha256) + "), "),
                  0u);
        EXPECT_EQ(check.anchored, kAnchoredHere);
    }
}

TEST(Authenticode, TheNamesThatCarryIt) {
    for (const char* name : {"setup.exe", "C:\\Tools\\SETUP.MSI", "/x/lib.dll", "driver.Sys"})
        EXPECT_TRUE(CarriesAuthenticode(name)) << name;
    for (const char* name : {"setup.exe.sig", "exe", "/x.exe/readme", "tool.tar.gz"})
        EXPECT_FALSE(CarriesAuthenticode(name)) << name;
}

#if !defined(_WIN32)
TEST(Authenticode, TheCertificateDigestIsOpenSslsFingerprint) {
    std::FILE* pipe = ::popen(
        ("openssl x509 -noout -fingerprint -sha256 -in '" + Fixture("cert.pem") + "' 2>/dev/null")
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    char line[256]{};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!read)
        GTEST_SKIP() << "openssl is not installed";
    std::string fingerprint = line;
    fingerprint = fingerprint.substr(fingerprint.find('=') + 1);
    std::erase_if(fingerprint, [](char c) { return c == ':' || c == '\n'; });
    EXPECT_EQ(fingerprint, kCertificateSha256);
}
#endif

// The hint line when a program or installer is chosen: who signed it, never
// green; red for one altered after signing; nothing said of a signature of
// a file that is no program.
TEST(Authenticode, TheHintLineSaysWhoSignedTheDownload) {
    if (!CheckerInstalled())
        GTEST_SKIP() << "osslsigncode is not installed";
    test::IsolateHome();
    struct Case {
        const char* file;
        std::string hint;
        StatusRole role;
    } const cases[] = {
        {"tiny-signed.msi",
         std::string("Authenticode: signed by Tamsel Tests Ltd, ") +
             AuthenticodeTrustWords(kAnchoredHere) + " (click for details)",
         StatusRole::Neutral},
        {"tiny.exe", "Authenticode: not signed", StatusRole::Neutral},
        {"tiny-altered.exe", "Authenticode: its signature is BAD: the file is not what was signed",
         StatusRole::Bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path copy = test::TempDir() / c.file;
        fs::copy_file(Fixture(c.file), copy, fs::copy_options::overwrite_existing);
        test::RecordingView view;
        DialogModel model(view, kPathPlaceholder, kHashPlaceholder);
        model.Start(Utf8Path(copy));
        EXPECT_EQ(view.hint.text.English(), c.hint);
        EXPECT_EQ(view.hint.role, c.role);
        EXPECT_EQ(view.hash, kHashPlaceholder); // no hash comes of it
        // The details name the certificate in full.
        if (view.hint.click == HintClick::Signer) {
            model.OnHintClicked();
            ASSERT_FALSE(view.information.empty());
            EXPECT_NE(view.information.back().find(kCertificateSha256), std::string::npos);
        }
    }
}

} // namespace
} // namespace tamsel
