#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/ct.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string_view>

#include "core/signature/SigstoreCrypto.h"

namespace tamsel::sigstore {
namespace {

template <auto Free> struct Deleter {
    template <typename T> void operator()(T* value) const { Free(value); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

void FreeCertificates(STACK_OF(X509) * stack) {
    sk_X509_pop_free(stack, X509_free);
}
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<FreeCertificates>>;

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

X509Ptr ParseCertificate(std::string_view der) {
    const unsigned char* cursor = Bytes(der);
    X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    if (certificate && cursor != Bytes(der) + der.size())
        return nullptr; // bytes after the certificate
    return certificate;
}

KeyPtr ParseKey(std::string_view der) {
    const unsigned char* cursor = Bytes(der);
    KeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
    if (key && cursor != Bytes(der) + der.size())
        return nullptr;
    return key;
}

std::optional<std::string> KeyDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        return std::nullopt;
    std::string result(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return result;
}

std::optional<std::int64_t> Seconds(const ASN1_TIME* time) {
    struct tm civil {};
    if (time == nullptr || ASN1_TIME_to_tm(time, &civil) != 1)
        return std::nullopt;
    // The civil time is UTC: its days since 1970 by the calendar alone.
    const std::chrono::sys_days day{std::chrono::year(civil.tm_year + 1900) /
                                    std::chrono::month(static_cast<unsigned>(civil.tm_mon + 1)) /
                                    std::chrono::day(static_cast<unsigned>(civil.tm_mday))};
    return std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() +
           civil.tm_hour * 3600 + civil.tm_min * 60 + civil.tm_sec;
}

std::string AsnText(const ASN1_STRING* text) {
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<std::size_t>(ASN1_STRING_length(text)));
}

// The value of the certificate's Fulcio extension 1.3.6.1.4.1.57264.1.N:
// from .8 on a DER UTF8String, before it the bare text. Nothing where it is
// missing, or where a newer one is no string.
std::optional<std::string> FulcioExtension(X509* certificate, int number) {
    const std::string oid = "1.3.6.1.4.1.57264.1." + std::to_string(number);
    std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>> object(OBJ_txt2obj(oid.c_str(), 1));
    const int index = object ? X509_get_ext_by_OBJ(certificate, object.get(), -1) : -1;
    if (index < 0)
        return std::nullopt;
    const std::string value = AsnText(X509_EXTENSION_get_data(X509_get_ext(certificate, index)));
    if (number < 8)
        return value;
    const unsigned char* cursor = Bytes(value);
    std::unique_ptr<ASN1_UTF8STRING, Deleter<ASN1_UTF8STRING_free>> text(
        d2i_ASN1_UTF8STRING(nullptr, &cursor, static_cast<long>(value.size())));
    if (!text || cursor != Bytes(value) + value.size())
        return std::string();
    return AsnText(text.get());
}

// The certificate's OIDC issuer: the newer extension (.8) where it is, the
// first one (.1) of certificates from before it. A newer one that is no
// string names no issuer.
std::string OidcIssuer(X509* certificate) {
    if (std::optional<std::string> issuer = FulcioExtension(certificate, 8))
        return *issuer;
    return FulcioExtension(certificate, 1).value_or(std::string());
}

// Whether every certificate of chain was valid at at, both ends of its
// time included, as the reference verifiers count them (OpenSSL's own check
// takes a certificate's last second as past it).
bool ValidThroughout(STACK_OF(X509) * chain, std::int64_t at) {
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509* member = sk_X509_value(chain, i);
        const auto from = Seconds(X509_get0_notBefore(member));
        const auto to = Seconds(X509_get0_notAfter(member));
        if (!from || !to || at < *from || at > *to)
            return false;
    }
    return true;
}

// Whether every certificate of chain that limits what its key may do lets
// it sign code, as a signing certificate's chain must.
bool SignsCode(STACK_OF(X509) * chain) {
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509* member = sk_X509_value(chain, i);
        if ((X509_get_extension_flags(member) & EXFLAG_XKUSAGE) != 0 &&
            (X509_get_extended_key_usage(member) & (XKU_CODE_SIGN | XKU_ANYEKU)) == 0)
            return false;
    }
    return true;
}

const EVP_MD* DigestFor(EVP_PKEY* key) {
    if (EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) {
        const int bits = EVP_PKEY_get_bits(key);
        return bits > 384 ? EVP_sha512() : bits > 256 ? EVP_sha384() : EVP_sha256();
    }
    return EVP_sha256();
}

void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

} // namespace

std::optional<Certificate> ReadCertificate(std::string_view der) {
    const X509Ptr certificate = ParseCertificate(der);
    if (!certificate)
        return std::nullopt;
    Certificate result;
    result.der = std::string(der);
    const auto notBefore = Seconds(X509_get0_notBefore(certificate.get()));
    const auto notAfter = Seconds(X509_get0_notAfter(certificate.get()));
    if (!notBefore || !notAfter)
        return std::nullopt;
    result.notBefore = *notBefore;
    result.notAfter = *notAfter;
    const std::uint32_t flags = X509_get_extension_flags(certificate.get());
    result.authority = (flags & EXFLAG_CA) != 0;
    auto* names = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_URI)
            result.identity = AsnText(name->d.uniformResourceIdentifier);
        else if (name->type == GEN_EMAIL)
            result.identity = AsnText(name->d.rfc822Name);
        if (!result.identity.empty())
            break;
    }
    GENERAL_NAMES_free(names);
    result.issuer = OidcIssuer(certificate.get());
    // What a CI workflow's certificate says of the build that signed.
    constexpr int kBuildSigner = 9, kSourceRepository = 12, kSourceRef = 14, kOwner = 16;
    result.buildSigner = FulcioExtension(certificate.get(), kBuildSigner).value_or("");
    result.sourceRepository = FulcioExtension(certificate.get(), kSourceRepository).value_or("");
    result.sourceRef = FulcioExtension(certificate.get(), kSourceRef).value_or("");
    result.owner = FulcioExtension(certificate.get(), kOwner).value_or("");
    return result;
}

std::optional<std::string> PublicKeyDer(std::string_view der) {
    if (KeyPtr key = ParseKey(der))
        return KeyDer(key.get());
    const unsigned char* cursor = Bytes(der);
    KeyPtr rsa(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(der.size())));
    if (!rsa || cursor != Bytes(der) + der.size())
        return std::nullopt;
    return KeyDer(rsa.get());
}

std::optional<std::string> PublicKeyFromPem(std::string_view pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    KeyPtr key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return std::nullopt;
    return KeyDer(key.get());
}

std::optional<std::string> CertificateKey(std::string_view certificateDer) {
    const X509Ptr certificate = ParseCertificate(certificateDer);
    if (!certificate)
        return std::nullopt;
    return KeyDer(X509_get0_pubkey(certificate.get()));
}

std::optional<std::string> CertificateFromPem(std::string_view pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    X509Ptr certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate)
        return std::nullopt;
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    if (length <= 0)
        return std::nullopt;
    std::string result(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return result;
}

std::string Sha256(std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
}

bool VerifyMessage(std::string_view key, std::string_view message, std::string_view signature) {
    const KeyPtr parsed = ParseKey(key);
    DigestContextPtr context(EVP_MD_CTX_new());
    if (!parsed || !context)
        return false;
    const bool whole = EVP_PKEY_get_base_id(parsed.get()) == EVP_PKEY_ED25519;
    if (EVP_DigestVerifyInit(context.get(), nullptr, whole ? nullptr : DigestFor(parsed.get()),
                             nullptr, parsed.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message),
                            message.size()) == 1;
}

bool VerifySha256Digest(std::string_view key, std::string_view digest, std::string_view signature) {
    const KeyPtr parsed = ParseKey(key);
    if (!parsed || EVP_PKEY_get_base_id(parsed.get()) == EVP_PKEY_ED25519 || digest.size() != 32)
        return false;
    KeyContextPtr context(EVP_PKEY_CTX_new(parsed.get(), nullptr));
    return context && EVP_PKEY_verify_init(context.get()) == 1 &&
           EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_verify(context.get(), Bytes(signature), signature.size(), Bytes(digest),
                           digest.size()) == 1;
}

bool VerifyChain(std::string_view leaf, const std::vector<std::string>& authority, std::int64_t at,
                 std::string& issuerKey) {
    const X509Ptr certificate = ParseCertificate(leaf);
    StorePtr store(X509_STORE_new());
    CertificatesPtr intermediates(sk_X509_new_null());
    if (!certificate || !store || !intermediates || authority.empty())
        return false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        X509Ptr member = ParseCertificate(authority[i]);
        if (!member)
            return false;
        if (i + 1 == authority.size()) {
            if (X509_STORE_add_cert(store.get(), member.get()) != 1)
                return false;
        } else if (sk_X509_push(intermediates.get(), member.get()) > 0) {
            member.release();
        }
    }
    StoreContextPtr context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), certificate.get(),
                                        intermediates.get()) != 1)
        return false;
    // The times are judged below, each end included.
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(context.get()),
                                X509_V_FLAG_NO_CHECK_TIME);
    if (X509_verify_cert(context.get()) != 1)
        return false;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
    if (sk_X509_num(chain) < 2 || !ValidThroughout(chain, at) || !SignsCode(chain))
        return false;
    const auto key = KeyDer(X509_get0_pubkey(sk_X509_value(chain, 1)));
    if (!key)
        return false;
    issuerKey = *key;
    return true;
}

bool VerifyEmbeddedSct(std::string_view leaf, std::string_view issuerKey,
                       const std::vector<LogKey>& logs, std::string& problem) {
    const X509Ptr certificate = ParseCertificate(leaf);
    if (!certificate)
        return false;
    std::unique_ptr<STACK_OF(SCT), Deleter<SCT_LIST_free>> stamps(static_cast<STACK_OF(SCT)*>(
        X509_get_ext_d2i(certificate.get(), NID_ct_precert_scts, nullptr, nullptr)));
    if (!stamps || sk_SCT_num(stamps.get()) == 0) {
        problem = "its certificate carries no certificate transparency stamp";
        return false;
    }
    // What the log signed: the certificate as it was before the stamps
    // were put in it.
    const X509Ptr before(X509_dup(certificate.get()));
    const int index = before ? X509_get_ext_by_NID(before.get(), NID_ct_precert_scts, -1) : -1;
    if (index < 0)
        return false;
    X509_EXTENSION_free(X509_delete_ext(before.get(), index));
    unsigned char* tbs = nullptr;
    const int tbsLength = i2d_re_X509_tbs(before.get(), &tbs);
    if (tbsLength <= 0)
        return false;
    const std::string body(reinterpret_cast<char*>(tbs), static_cast<std::size_t>(tbsLength));
    OPENSSL_free(tbs);
    const std::string issuerHash = Sha256(issuerKey);

    problem = "its certificate transparency stamp is by no log the trusted root knows";
    for (int i = 0; i < sk_SCT_num(stamps.get()); ++i) {
        SCT* stamp = sk_SCT_value(stamps.get(), i);
        unsigned char* id = nullptr;
        unsigned char* extensions = nullptr;
        unsigned char* signature = nullptr;
        const std::size_t idLength = SCT_get0_log_id(stamp, &id);
        const std::size_t extensionsLength = SCT_get0_extensions(stamp, &extensions);
        const std::size_t signatureLength = SCT_get0_signature(stamp, &signature);
        if (SCT_get_version(stamp) != SCT_VERSION_V1 || id == nullptr || signature == nullptr)
            continue;
        const std::string_view logId(reinterpret_cast<char*>(id), idLength);
        const std::uint64_t milliseconds = SCT_get_timestamp(stamp);
        std::string signed_;
        Put(signed_, 0, 1); // version 1
        Put(signed_, 0, 1); // a certificate timestamp
        Put(signed_, milliseconds, 8);
        Put(signed_, 1, 2); // of a precertificate
        signed_ += issuerHash;
        Put(signed_, body.size(), 3);
        signed_ += body;
        Put(signed_, extensionsLength, 2);
        if (extensionsLength > 0)
            signed_.append(reinterpret_cast<char*>(extensions), extensionsLength);
        const std::string_view signatureBytes(reinterpret_cast<char*>(signature), signatureLength);
        for (const LogKey& log : logs) {
            if (log.keyId != logId)
                continue;
            const auto at = static_cast<std::int64_t>(milliseconds / 1000);
            if ((log.start && at < *log.start) || (log.end && at > *log.end)) {
                problem = "its certificate transparency stamp is outside its log's key's time";
                continue;
            }
            if (VerifyMessage(log.key, signed_, signatureBytes))
                return true;
            problem = "its certificate transparency stamp is not its log's signature";
        }
    }
    return false;
}

std::optional<std::int64_t> VerifyTimestamp(std::string_view response, std::string_view signedData,
                                            const std::vector<std::string>& authority,
                                            std::string& problem) {
    const unsigned char* cursor = Bytes(response);
    std::unique_ptr<TS_RESP, Deleter<TS_RESP_free>> parsed(
        d2i_TS_RESP(nullptr, &cursor, static_cast<long>(response.size())));
    TS_TST_INFO* info = parsed ? TS_RESP_get_tst_info(parsed.get()) : nullptr;
    const auto at = info ? Seconds(TS_TST_INFO_get_time(info)) : std::nullopt;
    if (!at) {
        problem = "a timestamp in it cannot be read";
        return std::nullopt;
    }
    // SHA-1 no longer binds a timestamp to what it stamps.
    const X509_ALGOR* imprint = TS_MSG_IMPRINT_get_algo(TS_TST_INFO_get_msg_imprint(info));
    const ASN1_OBJECT* algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, imprint);
    if (algorithm == nullptr || OBJ_obj2nid(algorithm) == NID_sha1) {
        problem = "a timestamp in it stamps a SHA-1 digest";
        return std::nullopt;
    }
    if (authority.empty())
        return std::nullopt;
    StorePtr store(X509_STORE_new());
    CertificatesPtr others(sk_X509_new_null());
    if (!store || !others)
        return std::nullopt;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        X509Ptr member = ParseCertificate(authority[i]);
        if (!member)
            return std::nullopt;
        if (i + 1 == authority.size()) {
            if (X509_STORE_add_cert(store.get(), member.get()) != 1)
                return std::nullopt;
        } else if (sk_X509_push(others.get(), member.get()) > 0) {
            member.release();
        }
    }
    // The authority's certificates are judged at the time it stamped.
    X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(store.get()), static_cast<time_t>(*at));
    std::unique_ptr<TS_VERIFY_CTX, Deleter<TS_VERIFY_CTX_free>> context(TS_VERIFY_CTX_new());
    BIO* data = BIO_new_mem_buf(signedData.data(), static_cast<int>(signedData.size()));
    if (!context || data == nullptr) {
        BIO_free(data);
        return std::nullopt;
    }
    TS_VERIFY_CTX_set_flags(context.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
    TS_VERIFY_CTX_set_data(context.get(), data);
    TS_VERIFY_CTX_set_store(context.get(), store.release());
    TS_VERIFY_CTX_set_certs(context.get(), others.release());
    if (TS_RESP_verify_response(context.get(), parsed.get()) != 1) {
        problem = "a timestamp in it is not by a timestamp authority the trusted root knows, or "
                  "not over its signature";
        return std::nullopt;
    }
    return at;
}

} // namespace tamsel::sigstore
