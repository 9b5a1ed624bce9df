// The public-key checks and one-shot digests that signatures need, from
// OpenSSL's libcrypto on every system: Ed25519, ECDSA, RSA, BLAKE2b.
#include "core/hashing/ProviderDigest.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace tamsel {

namespace {

// Checks signatures and computes one-shot digests through libcrypto's EVP calls. Each check takes
// raw bytes, builds a public key from them, and hands key, signature and message to a one-shot
// verify; EC and RSA keys go through a parameter builder and KeyFrom, Ed25519 keys are made
// directly. The answers have three states: true for a match, false for a signature or key that is
// refused, and nothing when the check could not be carried out, as with an unknown digest name. No
// state is kept between calls, and the deleters here free each library object on every return
// path.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct KeyContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BuilderDeleter {
    void operator()(OSSL_PARAM_BLD* builder) const { OSSL_PARAM_BLD_free(builder); }
};
struct ParamsDeleter {
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};
struct NumberDeleter {
    void operator()(BIGNUM* number) const { BN_free(number); }
};
// Freeing the pair also frees the two numbers inside it, so a number given to a pair must have no
// other owner.
struct EcdsaDeleter {
    void operator()(ECDSA_SIG* signature) const { ECDSA_SIG_free(signature); }
};
using Number = std::unique_ptr<BIGNUM, NumberDeleter>;

// Reads the bytes as an unsigned number, most significant first: 01 00 01 gives 65537. Leading
// zero bytes do not change the value.
Number ToNumber(std::string_view bigEndian) {
    return Number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bigEndian.data()),
                            static_cast<int>(bigEndian.size()), nullptr));
}

// Names are matched exactly, in this spelling and case. Any other name gives null, which each
// caller turns into "nothing" before the library sees it.
const EVP_MD* DigestNamed(std::string_view name) {
    if (name == "SHA256")
        return EVP_sha256();
    if (name == "SHA384")
        return EVP_sha384();
    if (name == "SHA512")
        return EVP_sha512();
    return nullptr;
}

// The digest of message (raw bytes); nothing for no digest, or a failure.
std::optional<std::string> DigestOf(const EVP_MD* digest, std::string_view message) {
    // EVP_MAX_MD_SIZE is large enough for whichever digest comes in; the library sets length to
    // what it really wrote, 32 for SHA-256.
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (digest == nullptr ||
        EVP_Digest(message.data(), message.size(), bytes, &length, digest, nullptr) != 1)
        return std::nullopt;
    // The length is passed because raw digest bytes may include zeros, where a C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// A public key made from the parameters builder holds, of type ("EC", "RSA").
std::unique_ptr<EVP_PKEY, KeyDeleter> KeyFrom(const char* type, OSSL_PARAM_BLD* builder) {
    // The builder only refers to the strings and numbers pushed into it until this call copies
    // them, so callers must keep those alive until KeyFrom returns.
    const std::unique_ptr<OSSL_PARAM, ParamsDeleter> params(OSSL_PARAM_BLD_to_param(builder));
    const std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter> context(
        EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, KeyDeleter>(key);
}

// Whether signature (as the library takes it) is key's over message's digest.
std::optional<bool> VerifyWith(EVP_PKEY* key, const EVP_MD* digest, std::string_view signature,
                               std::string_view message) {
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // With no context or a failed start, nothing was decided about the signature, so the answer is
    // nothing rather than false.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) != 1)
        return std::nullopt;
    // Only 1 means a match. The library gives 0 for a mismatch and may give a negative value for a
    // malformed signature; both become false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

} // namespace

std::optional<std::string> RawDigest(std::string_view digestName, std::string_view message) {
    return DigestOf(DigestNamed(digestName), message);
}

std::optional<bool> VerifyEcdsa(std::string_view curve, std::string_view point, std::string_view r,
                                std::string_view s, std::string_view digestName,
                                std::string_view message) {
    const EVP_MD* digest = DigestNamed(digestName);
    // The builder wants a zero-terminated name, which a string_view does not promise; the 0 passed
    // as its size below makes the library measure it.
    const std::string group(curve);
    const std::unique_ptr<OSSL_PARAM_BLD, BuilderDeleter> builder(OSSL_PARAM_BLD_new());
    if (digest == nullptr || !builder ||
        OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, group.c_str(),
                                        0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(),
                                         point.size()) != 1)
        return std::nullopt;
    // A point that is not on the curve makes no key.
    const auto key = KeyFrom("EC", builder.get());
    if (!key)
        return false;
    // The signature as the library takes it: DER of the two numbers.
    const std::unique_ptr<ECDSA_SIG, EcdsaDeleter> pair(ECDSA_SIG_new());
    // The numbers keep their owners until ECDSA_SIG_set0 succeeds, as only then does the pair take
    // them. Releasing them earlier would leak them on failure; not releasing them afterwards would
    // free them twice.
    Number rNumber = ToNumber(r);
    Number sNumber = ToNumber(s);
    if (!pair || !rNumber || !sNumber ||
        ECDSA_SIG_set0(pair.get(), rNumber.get(), sNumber.get()) != 1)
        return std::nullopt;
    rNumber.release(); // the pair holds them now
    sNumber.release();
    // A null pointer makes the library allocate the buffer itself, to be freed with OPENSSL_free
    // once copied. For r = 1 and s = 1 it holds the eight bytes 30 06 02 01 01 02 01 01.
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(pair.get(), &der);
    if (length <= 0)
        return std::nullopt;
    const std::string encoded(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return VerifyWith(key.get(), digest, encoded, message);
}

std::optional<bool> VerifyRsaPkcs1(std::string_view modulus, std::string_view exponent,
                                   std::string_view signature, std::string_view digestName,
                                   std::string_view message) {
    const EVP_MD* digest = DigestNamed(digestName);
    // These stay owned here, since pushing a number into the builder does not hand it over. Both
    // are checked for null before their first use.
    const Number n = ToNumber(modulus);
    const Number e = ToNumber(exponent);
    const std::unique_ptr<OSSL_PARAM_BLD, BuilderDeleter> builder(OSSL_PARAM_BLD_new());
    if (digest == nullptr || !n || !e || !builder ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        return std::nullopt;
    // Keys too short to mean anything are refused, as OpenSSH refuses them.
    if (BN_num_bits(n.get()) < 1024)
        return false;
    const auto key = KeyFrom("RSA", builder.get());
    if (!key)
        return false;
    // The signature goes in as it came, with no DER step as for ECDSA. PKCS #1 v1.5 is the
    // library's default padding for an RSA key, so none is set.
    return VerifyWith(key.get(), digest, signature, message);
}

std::optional<bool> VerifyEd25519(const std::array<std::uint8_t, 32>& key,
                                  const std::array<std::uint8_t, 64>& signature,
                                  std::string_view message) {
    const std::unique_ptr<EVP_PKEY, KeyDeleter> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 hashes the message as part of its own scheme, so the digest must be null here. A key
    // that cannot be made gives nothing, not false as in the EC and RSA checks.
    if (!pkey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return std::nullopt;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

std::optional<std::string> Blake2b512(std::string_view message) {
    return DigestOf(EVP_blake2b512(), message);
}

} // namespace tamsel
