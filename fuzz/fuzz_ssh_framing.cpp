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
        for (const tamsel::AllowedSigner& signer : *signers)
            FUZZ_CHECK(!signer.key.blob.empty());
    }
    return 0;
}
