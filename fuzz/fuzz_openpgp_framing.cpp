// What Tamsel itself reads around OpenPGP, GnuPG reading the packets: the
// armor of a key file, and gpgv's status lines. Any bytes give a bounded
// answer, never a crash: armor decodes to no more than its base64 holds, and
// every signature the status names carries a verdict with its reasons.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/signature/OpenPgpSignature.h"
#include "core/text/VisibleText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto packets = tamsel::Dearmored(text)) {
        FUZZ_CHECK(!packets->empty());
        FUZZ_CHECK(packets->size() <= text.size());
    }
    using Verdict = tamsel::OpenPgpSignatureStatus::Verdict;
    for (const auto& signature : tamsel::ReadGpgvStatus(text, 1800000000)) {
        // A signature made after its key expired is never good: where an
        // expiry gpgv reported is past the signature's date, it was another
        // (sub)key's, and the good word is gpgv's own, with nothing added.
        if (signature.verdict == Verdict::Good && signature.keyExpired != 0 &&
            signature.made >= signature.keyExpired)
            FUZZ_CHECK(signature.note.empty());
        // Nor one dated ahead of the clock.
        if (signature.verdict == Verdict::Good)
            FUZZ_CHECK(signature.made <= 1800000000 + tamsel::kClockSkewSeconds);
        // What a key says of itself is shown on one line, whatever it holds.
        FUZZ_CHECK(tamsel::VisibleText(signature.signer).find('\n') == std::string::npos);
    }
    tamsel::IsOpenPgpPublicKey(text);
    tamsel::IsClearsigned(text);
    return 0;
}
