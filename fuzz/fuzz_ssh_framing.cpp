// SSH signatures, public key lines and allowed signers files, read by hand:
// any bytes give either nothing or a signature whose key is whole, and a
// check of any signature against any message ends in a verdict.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/signature/SshSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto signature = tamsel::ReadSshSignature(text, error)) {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(!signature->nameSpace.empty());
        FUZZ_CHECK(signature->hashAlgorithm == "sha256" || signature->hashAlgorithm == "sha512");
        FUZZ_CHECK(tamsel::SshFingerprint(signature->key).starts_with("SHA256:"));
        tamsel::VerifySsh(*signature, text);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    if (const auto key = tamsel::ReadSshPublicKey(text, error))
        FUZZ_CHECK(!key->blob.empty() && !key->type.empty());
    if (const auto signers = tamsel::ReadAllowedSigners(text, error)) {
        FUZZ_CHECK(!signers->empty());
        for (const tamsel::AllowedSigner& signer : *signers) {
            FUZZ_CHECK(!signer.key.blob.empty());
            FUZZ_CHECK(!signer.validAfter || !signer.validBefore ||
                       *signer.validAfter < *signer.validBefore);
        }
    }
    // Principal and namespace patterns: a name against a list, both from
    // the input; "*" takes any name, and a name without pattern characters
    // matches itself.
    const std::size_t split = text.find('\n');
    const std::string_view name = text.substr(0, split);
    const std::string_view list = split == std::string_view::npos ? "" : text.substr(split + 1);
    const int matched = tamsel::MatchesPatternList(name, list);
    FUZZ_CHECK(matched >= -1 && matched <= 1);
    FUZZ_CHECK(tamsel::MatchesPatternList(name, "*") == 1);
    // (A pattern longer than OpenSSH's buffer matches nothing.)
    if (name.find_first_of("*?,!") == std::string_view::npos && name.size() <= 1022)
        FUZZ_CHECK(tamsel::MatchesPatternList(name, name) == 1);
    return 0;
}
