// Authenticode signatures on Linux: osslsigncode verifies them (run as a
// program); the signer's certificate is read from the signature it extracts.
// Linux holds no roots for code signing: a chain the system's roots anchor
// is said so, any other is said to be unanchored, after the signature was
// checked against the signature's own chain.
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "core/io/SafeWrite.h"
#include "core/io/ScratchFolder.h"
#include "core/io/WholeFile.h"
#include "core/process/Process.h"
#include "core/signature/Authenticode.h"

namespace tamsel {
namespace {

using Pkcs7 = std::unique_ptr<PKCS7, decltype(&PKCS7_free)>;

// With a null pointer to start from, i2d_X509 allocates the buffer itself, so the bytes are copied
// out and the buffer released with OPENSSL_free. A failed encoding gives an empty string.
std::string Der(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// Writes into a memory BIO. The pointer BIO_get_mem_data hands back belongs to that BIO, so the
// text is copied into a string before out releases it. Any failure gives an empty string.
std::string Pem(X509* certificate) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || PEM_write_bio_X509(out.get(), certificate) != 1)
        return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// A plain, case-sensitive search anywhere in the output: "Corrupt" is found inside "Corrupted",
// but not in "corrupt".
bool Says(const std::string& output, std::string_view words) {
    return output.find(words) != std::string::npos;
}

} // namespace

const char* AuthenticodeTrustWords(bool anchored) {
    return anchored ? "a certificate this system's roots anchor"
                    : "a certificate not anchored here";
}

// The note starts with a space, so that it can follow directly on other words.
const char* AuthenticodeTrustNote(bool anchored) {
    return anchored ? "" : " (this system holds no code-signing roots)";
}

// Verifies up to twice: first against the system's roots, then, where that does not succeed,
// against the certificates the signature carries. Returns that set only a problem leave state as
// AuthenticodeCheck starts it.
AuthenticodeCheck CheckAuthenticode(const std::string& path) {
    AuthenticodeCheck check;
    // Named in full, so that no name is ever taken for an option.
    if (path.empty() || path.front() == '-') {
        check.problem = "its name cannot be handed to osslsigncode";
        return check;
    }
    ProgramFiles withErrors;
    withErrors.errorsToo = true;
    const ProgramRun verified = RunProgram("osslsigncode", {"verify", "-in", path}, withErrors);
    if (!verified.started) {
        check.problem = "osslsigncode, which checks them here, is not installed";
        return check;
    }
    // From here on the outcome is read from the words osslsigncode prints, not from how it exited,
    // so a change in its wording changes the verdicts.
    if (Says(verified.output, "No signature found") ||
        Says(verified.output, "file has no signature")) {
        check.state = AuthenticodeCheck::State::Unsigned;
        return check;
    }
    if (Says(verified.output, "Unrecognized file type") || Says(verified.output, "Corrupt") ||
        Says(verified.output, "Unsupported")) {
        check.problem = "it is no Windows program or installer that osslsigncode can read";
        return check;
    }
    // A differing digest settles the matter before any certificate is read, so this Bad comes
    // without a signer.
    if (Says(verified.output, "MISMATCH")) {
        check.state = AuthenticodeCheck::State::Bad;
        check.problem = "the file is not what was signed";
        return check;
    }
    // The signer's certificate, from the signature itself.
    const ScratchFolder scratch("sig-");
    if (scratch.Path().empty()) {
        check.problem = "a folder of Tamsel's own in your cache folder cannot be had";
        return check;
    }
    const std::string extracted = scratch.Path() + "/signature.der";
    // The run's result is not looked at: if it wrote no file, der, signature and signers come out
    // empty in turn, and the return for an unreadable signature is taken.
    RunProgram("osslsigncode", {"extract-signature", "-in", path, "-out", extracted});
    const std::optional<std::string> der = ReadSmallFile(extracted, SystemFileSystem());
    // d2i_PKCS7 moves the pointer it is given past what it parsed, so it gets a cursor of its own.
    const auto* cursor = der ? reinterpret_cast<const unsigned char*>(der->data()) : nullptr;
    const Pkcs7 signature(
        der ? d2i_PKCS7(nullptr, &cursor, static_cast<long>(der->size())) : nullptr, PKCS7_free);
    // The stack is the caller's to free, but the certificates in it still belong to signature.
    STACK_OF(X509)* signers = signature ? PKCS7_get0_signers(signature.get(), nullptr, 0) : nullptr;
    const bool read = signers != nullptr && sk_X509_num(signers) > 0 &&
                      ReadAuthenticodeSigner(Der(sk_X509_value(signers, 0)), check);
    // Frees the stack alone, and accepts null; sk_X509_pop_free here would release certificates
    // that signature frees again.
    sk_X509_free(signers);
    if (!read) {
        check.problem = "its signature cannot be read";
        return check;
    }
    if (Says(verified.output, "Signature verification: ok")) {
        check.state = AuthenticodeCheck::State::Signed;
        check.anchored = true;
        return check;
    }
    // Not anchored here: whether the signature holds, checked against the
    // chain it carries (a chain check fails before the signature's own).
    STACK_OF(X509)* carried =
        PKCS7_type_is_signed(signature.get()) ? signature->d.sign->cert : nullptr;
    std::string chain;
    // Becomes true once a carried certificate is its own issuer. A signer, an intermediate and a
    // self-issued root end with true; the signer and intermediate alone end with false, and no
    // second verification is run.
    bool rooted = false;
    for (int i = 0; carried != nullptr && i < sk_X509_num(carried); ++i) {
        X509* certificate = sk_X509_value(carried, i);
        chain += Pem(certificate);
        rooted = rooted || X509_check_issued(certificate, certificate) == X509_V_OK;
    }
    const std::string chainFile = scratch.Path() + "/chain.pem";
    bool exists = false;
    // The order matters: without a root of its own the chain is not even written to the scratch
    // folder.
    if (!rooted || !WriteNewFile(chainFile, chain, exists, SystemFileSystem())) {
        check.problem = "the chain it carries ends at a certificate this system does not hold";
        return check;
    }
    // With the carried root given as the CA file, "ok" says that the signature and its chain hold
    // together, not that anyone here vouches for the root. That is why the Signed below does not
    // set anchored.
    const ProgramRun alone =
        RunProgram("osslsigncode", {"verify", "-in", path, "-CAfile", chainFile});
    if (Says(alone.output, "Signature verification: ok")) {
        check.state = AuthenticodeCheck::State::Signed;
        return check;
    }
    // Reached when even the signature's own root did not make it verify, so a missing system root
    // cannot be the reason.
    check.state = AuthenticodeCheck::State::Bad;
    check.problem = "its signature does not hold";
    return check;
}

} // namespace tamsel
