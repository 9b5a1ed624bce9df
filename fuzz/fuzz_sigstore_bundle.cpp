// Sigstore bundles and trusted roots, read from JSON and checked piece by
// piece: any bytes end in a verdict with its reason, never a crash or a
// hang. The digest is the one the seeds' bundles sign, so that mutations of
// real bundles reach the log entries, proofs, checkpoints and timestamps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/signature/SigstoreBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // SHA-256 of the conformance suite's a.txt.
    static const unsigned char kDigest[32] = {0xa0, 0xcf, 0xc7, 0x12, 0x71, 0xd6, 0xe2, 0x78,
                                              0xe5, 0x7c, 0xd3, 0x32, 0xff, 0x95, 0x7c, 0x3f,
                                              0x70, 0x43, 0xfd, 0xda, 0x35, 0x4c, 0x4c, 0xbb,
                                              0x19, 0x0a, 0x30, 0xd5, 0x6e, 0xfa, 0x01, 0xbf};
    const tamsel::ArtifactDigest digest = [](tamsel::Algorithm algorithm) {
        return algorithm == tamsel::Algorithm::SHA256
                   ? std::optional<std::string>(
                         std::string(reinterpret_cast<const char*>(kDigest), sizeof kDigest))
                   : std::nullopt;
    };
    tamsel::LooksLikeSigstoreBundle(text);
    const tamsel::SigstoreCheck check =
        tamsel::VerifySigstoreBundle(text, tamsel::BuiltInSigstoreRoot(), digest, 1800000000);
    switch (check.status) {
    case tamsel::SigstoreStatus::Verified:
        FUZZ_CHECK(!check.identity.empty() && check.signedAt > 0);
        break;
    case tamsel::SigstoreStatus::Failed:
    case tamsel::SigstoreStatus::Unreadable:
    case tamsel::SigstoreStatus::NoKey:
        FUZZ_CHECK(!check.problem.empty());
        break;
    }
    // The same bytes as a trusted root: read, or refused.
    if (tamsel::IsSigstoreTrustedRoot(text))
        tamsel::VerifySigstoreBundle(tamsel::BuiltInSigstoreRoot(), text, digest, 1800000000);
    return 0;
}
