#include "core/signature/OpenPgpSignature.h"

#if defined(TAMSEL_HAVE_GPGME)

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gpgme.h>

namespace tamsel {
namespace {

struct ContextDeleter {
    void operator()(gpgme_ctx_t context) const { gpgme_release(context); }
};
struct DataDeleter {
    void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
using Context = std::unique_ptr<gpgme_context, ContextDeleter>;
using Data = std::unique_ptr<gpgme_data, DataDeleter>;

Data DataOf(std::string_view bytes) {
    gpgme_data_t data = nullptr;
    // Copied: GPGME may read it after the view is gone.
    if (gpgme_data_new_from_mem(&data, bytes.data(), bytes.size(), 1) != 0)
        return nullptr;
    return Data(data);
}

std::string Released(gpgme_data_t data) {
    std::size_t size = 0;
    char* bytes = gpgme_data_release_and_get_mem(data, &size);
    std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
    gpgme_free(bytes);
    return text;
}

// A keyring of its own for one key file, removed with this object.
class ThrowawayHome {
public:
    ThrowawayHome() {
        // Short, in the temporary folder: GnuPG's socket names must fit.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tamsel-gpg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ThrowawayHome() {
        if (m_path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ThrowawayHome(const ThrowawayHome&) = delete;
    ThrowawayHome& operator=(const ThrowawayHome&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool GpgmeReady() {
    static const bool ready = gpgme_check_version(nullptr) != nullptr &&
                              gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP) == 0;
    return ready;
}

Context NewContext() {
    gpgme_ctx_t raw = nullptr;
    if (!GpgmeReady() || gpgme_new(&raw) != 0)
        return nullptr;
    Context context(raw);
    gpgme_set_protocol(context.get(), GPGME_PROTOCOL_OpenPGP);
    // Never the network: no key is looked up anywhere.
    gpgme_set_offline(context.get(), 1);
    return context;
}

// Imports keyFile's public keys into a fresh keyring at home; the context
// then works on that keyring. False when it holds none.
bool ImportIntoThrowaway(gpgme_ctx_t context, const ThrowawayHome& home, std::string_view keyFile) {
    if (home.Path().empty() || !IsOpenPgpPublicKey(keyFile) ||
        gpgme_ctx_set_engine_info(context, GPGME_PROTOCOL_OpenPGP, nullptr, home.Path().c_str()) !=
            0)
        return false;
    const Data key = DataOf(keyFile);
    if (!key || gpgme_op_import(context, key.get()) != 0)
        return false;
    const gpgme_import_result_t imported = gpgme_op_import_result(context);
    return imported != nullptr && imported->considered != 0 && imported->imported != 0;
}

} // namespace

std::vector<OpenPgpKey> ReadOpenPgpKeys(std::string_view keyFile) {
    std::vector<OpenPgpKey> keys;
    const Context context = NewContext();
    const ThrowawayHome home;
    if (!context || !ImportIntoThrowaway(context.get(), home, keyFile) ||
        gpgme_op_keylist_start(context.get(), nullptr, 0) != 0)
        return keys;
    gpgme_key_t key = nullptr;
    while (gpgme_op_keylist_next(context.get(), &key) == 0) {
        OpenPgpKey read;
        read.fingerprint = key->fpr != nullptr ? key->fpr : "";
        if (key->uids != nullptr && key->uids->uid != nullptr)
            read.userId = key->uids->uid;
        gpgme_key_unref(key);
        if (!read.fingerprint.empty())
            keys.push_back(std::move(read));
    }
    gpgme_op_keylist_end(context.get());
    return keys;
}

bool ImportOpenPgpKeys(std::string_view keyFile) {
    // Through a throwaway keyring, from which only public keys are exported:
    // whatever else the file holds never reaches the user's keyring.
    const Context throwaway = NewContext();
    const ThrowawayHome home;
    gpgme_data_t exported = nullptr;
    if (!throwaway || !ImportIntoThrowaway(throwaway.get(), home, keyFile) ||
        gpgme_data_new(&exported) != 0)
        return false;
    const Data publicKeys(exported);
    if (gpgme_op_export(throwaway.get(), nullptr, 0, publicKeys.get()) != 0)
        return false;
    gpgme_data_seek(publicKeys.get(), 0, SEEK_SET);
    const Context user = NewContext();
    if (!user || gpgme_op_import(user.get(), publicKeys.get()) != 0)
        return false;
    const gpgme_import_result_t imported = gpgme_op_import_result(user.get());
    return imported != nullptr && imported->considered != 0 &&
           imported->imported + imported->unchanged == imported->considered;
}

OpenPgpCheck VerifyOpenPgp(std::string_view message, std::optional<std::string_view> signature,
                           const std::optional<std::string>& keyFile) {
    OpenPgpCheck check;
    const Context context = NewContext();
    if (!context)
        return check;

    std::optional<ThrowawayHome> home;
    if (keyFile) {
        home.emplace();
        if (!ImportIntoThrowaway(context.get(), *home, *keyFile)) {
            check.verdict = OpenPgpCheck::Verdict::Unreadable;
            check.note = "the key file holds no OpenPGP public key";
            return check;
        }
    }

    gpgme_error_t error = 0;
    if (signature) {
        const Data signatureData = DataOf(*signature);
        const Data signedData = DataOf(message);
        if (!signatureData || !signedData)
            return check;
        error = gpgme_op_verify(context.get(), signatureData.get(), signedData.get(), nullptr);
    } else {
        const Data clear = DataOf(message);
        gpgme_data_t plain = nullptr;
        if (!clear || gpgme_data_new(&plain) != 0)
            return check;
        error = gpgme_op_verify(context.get(), clear.get(), nullptr, plain);
        check.signedText = Released(plain);
    }
    const gpgme_verify_result_t result = gpgme_op_verify_result(context.get());
    if (error != 0 || result == nullptr || result->signatures == nullptr) {
        check.verdict = OpenPgpCheck::Verdict::Unreadable;
        check.signedText.clear();
        return check;
    }
    const gpgme_signature_t first = result->signatures;
    check.fingerprint = first->fpr != nullptr ? first->fpr : "";
    gpgme_key_t key = nullptr;
    if (!check.fingerprint.empty() &&
        gpgme_get_key(context.get(), check.fingerprint.c_str(), &key, 0) == 0 && key != nullptr) {
        if (key->uids != nullptr && key->uids->uid != nullptr)
            check.signer = key->uids->uid;
        if (key->fpr != nullptr)
            check.fingerprint = key->fpr;
        gpgme_key_unref(key);
    }
    switch (gpgme_err_code(first->status)) {
    case GPG_ERR_NO_ERROR:
        check.verdict = OpenPgpCheck::Verdict::Good;
        break;
    case GPG_ERR_KEY_EXPIRED:
        check.verdict = OpenPgpCheck::Verdict::Good;
        check.note = "made before its key expired";
        break;
    case GPG_ERR_SIG_EXPIRED:
        check.verdict = OpenPgpCheck::Verdict::Good;
        check.note = "the signature itself has expired since";
        break;
    case GPG_ERR_NO_PUBKEY:
        check.verdict = OpenPgpCheck::Verdict::NoKey;
        break;
    case GPG_ERR_CERT_REVOKED:
        check.verdict = OpenPgpCheck::Verdict::Bad;
        check.note = "its key has been revoked";
        break;
    default:
        check.verdict = OpenPgpCheck::Verdict::Bad;
        break;
    }
    if ((first->summary & GPGME_SIGSUM_KEY_REVOKED) != 0) {
        check.verdict = OpenPgpCheck::Verdict::Bad;
        check.note = "its key has been revoked";
    }
    // A bad signature's text is no one's; a clearsigned list whose key is
    // missing still has its signed part, the only part that is read.
    if (check.verdict == OpenPgpCheck::Verdict::Bad)
        check.signedText.clear();
    if (!signature && !check.signedText.empty()) {
        // Lines before the signed message or after its signature are no part
        // of what was signed: said, and never read.
        const std::size_t begin = message.find("-----BEGIN PGP SIGNED MESSAGE-----");
        const std::size_t end = message.rfind("-----END PGP SIGNATURE-----");
        const auto blank = [](std::string_view part) {
            return part.find_first_not_of(" \t\r\n") == std::string_view::npos;
        };
        check.textOutside =
            !blank(message.substr(0, begin)) ||
            (end != std::string_view::npos &&
             !blank(message.substr(end + std::string_view("-----END PGP SIGNATURE-----").size())));
    }
    return check;
}

} // namespace tamsel

#else

namespace tamsel {

OpenPgpCheck VerifyOpenPgp(std::string_view, std::optional<std::string_view>,
                           const std::optional<std::string>&) {
    return {}; // Unavailable: built without GPGME
}

std::vector<OpenPgpKey> ReadOpenPgpKeys(std::string_view) {
    return {};
}

bool ImportOpenPgpKeys(std::string_view) {
    return false;
}

} // namespace tamsel

#endif

namespace tamsel {

bool IsClearsigned(std::string_view text) {
    // At the start of any line: lines put before it are no reason to take
    // the list as unsigned, and so read them all.
    constexpr std::string_view kBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
    for (std::size_t at = text.find(kBegin); at != std::string_view::npos;
         at = text.find(kBegin, at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            return true;
    }
    return false;
}

bool IsOpenPgpPublicKey(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    if (text.substr(start).starts_with("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        return true;
    // A binary key file starts with its public key packet (tag 6), in the
    // old packet format or the new one.
    const auto first = static_cast<unsigned char>(text[0]);
    constexpr unsigned kPublicKeyTag = 6;
    if ((first & 0xC0) == 0xC0)
        return (first & 0x3F) == kPublicKeyTag;
    return (first & 0xC0) == 0x80 && ((first >> 2) & 0x0F) == kPublicKeyTag;
}

bool LooksLikeOpenPgp(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    // Armored, or a binary packet (its first bit always set).
    return text.substr(start).starts_with("-----BEGIN PGP ") ||
           (static_cast<unsigned char>(text[0]) & 0x80) != 0;
}

} // namespace tamsel
