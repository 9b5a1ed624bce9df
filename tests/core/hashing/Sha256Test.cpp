/*
 * Checks the SHA-256 engine against published digests, against itself with the input cut in
 * different places, and against other implementations. The helpers run the full sequence of Init,
 * Update and Final on a context of their own and return hex text, so that most tests only compare
 * strings. The parameterised tests pass the backend from GetParam to the context, while the two
 * Sha256Engine tests call Sha256Init without naming one. Init has to come first and Final last,
 * with the Update calls in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/hashing/ProviderDigest.h"
#include "core/hashing/Sha256.h"
#include "support/Backends.h"

namespace tamsel {
namespace {

// The length is narrowed to 32 bits for Update, so one call can take at most 2^32 - 1 bytes. The
// longest message passed here has 1,000,000.
std::string Digest(Sha256Backend backend, const void* data, std::size_t length) {
    Sha256Context context;
    Sha256Init(&context, backend);
    Sha256Update(&context, data, static_cast<std::uint32_t>(length));
    unsigned char digest[32];
    Sha256Final(digest, &context);
    return ToHex(digest, 32);
}

std::string Digest(Sha256Backend backend, const std::string& message) {
    return Digest(backend, message.data(), message.size());
}

// The piece length must not be 0, or the offset would never advance. An empty message makes no
// Update call at all.
std::string DigestInPieces(Sha256Backend backend, const std::string& message,
                           std::size_t pieceLength) {
    Sha256Context context;
    Sha256Init(&context, backend);
    for (std::size_t offset = 0; offset < message.size(); offset += pieceLength) {
        // The last piece may be shorter: 180000 bytes in pieces of 50000 are fed as three full
        // pieces and one of 30000.
        const std::size_t length = std::min(pieceLength, message.size() - offset);
        EXPECT_EQ(
            Sha256Update(&context, message.data() + offset, static_cast<std::uint32_t>(length)), 1);
    }
    unsigned char digest[32];
    EXPECT_EQ(Sha256Final(digest, &context), 1);
    return ToHex(digest, 32);
}

// The standard fixes the output of mt19937 for a given seed, so a failing message can be produced
// again from its length and seed.
std::string RandomBytes(std::size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Every test below runs once for each backend that this processor can run,
// the backend passed to the context.
class Sha256Backends : public ::testing::TestWithParam<Sha256Backend> {};

TEST_P(Sha256Backends, ExamplesOfTheStandard) {
    // FIPS 180-4 examples (NIST "SHA256.pdf" and "SHA2_Additional.pdf").
    EXPECT_EQ(Digest(GetParam(), ""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest(GetParam(), "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding no longer fits into the first block, so a second one is needed.
    EXPECT_EQ(Digest(GetParam(), "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 112 bytes: one full block and 48 bytes, which still leave room for the padding in the second
    // block.
    EXPECT_EQ(Digest(GetParam(), "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                                 "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    EXPECT_EQ(Digest(GetParam(), std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Padding adds a 0x80 byte and an 8-byte length. 55 bytes fill one block exactly (55 + 1 + 8 =
// 64), and 56 spill into a second. 63, 64 and 65 lie around a full block. 3000 is 46 blocks and 56
// bytes, so the spill is also tested after a long run of blocks.
TEST_P(Sha256Backends, PaddingBoundaries) {
    // Expected values: sha256sum (coreutils) of n bytes 'a'.
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {3000, "556ac82f23f64d2f41b3fb3b9a171791364021aa95c0af6df9e2b5e1d88c8038"},
    };
    for (const auto& [length, expected] : cases)
        EXPECT_EQ(Digest(GetParam(), std::string(length, 'a')), expected) << length << " bytes";
}

TEST_P(Sha256Backends, AnySplitGivesTheSameDigest) {
    const std::string message = RandomBytes(1000, 7);
    const std::string whole = Digest(GetParam(), message);
    // Both ends are included, so the first or the second Update may get no bytes at all.
    for (std::size_t split = 0; split <= message.size(); ++split) {
        Sha256Context context;
        Sha256Init(&context, GetParam());
        Sha256Update(&context, message.data(), static_cast<std::uint32_t>(split));
        Sha256Update(&context, message.data() + split,
                     static_cast<std::uint32_t>(message.size() - split));
        unsigned char digest[32];
        Sha256Final(digest, &context);
        ASSERT_EQ(ToHex(digest, 32), whole) << "split at " << split;
    }
    const std::string large = RandomBytes(180000, 8);
    // The sizes lie around the 64-byte block. 50000 is 781 blocks and 16 bytes, so the second
    // piece starts with a partly filled block and has to complete it first.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 50000u})
        EXPECT_EQ(DigestInPieces(GetParam(), large, piece), Digest(GetParam(), large))
            << "pieces of " << piece;
}

// Lengths run from 0 to 4999, and the round number seeds the content. Both generators have fixed
// seeds, so the same 50 messages are used for each backend.
TEST_P(Sha256Backends, AgreesWithThePortableBackend) {
    std::mt19937 generator(11);
    for (unsigned round = 0; round < 50; ++round) {
        const std::string message = RandomBytes(generator() % 5000, round);
        const std::string portable = Digest(Sha256Backend::Portable, message);
        ASSERT_EQ(Digest(GetParam(), message), portable) << message.size() << " bytes";
    }
}

// Two bytes go in first, so that there is a partly filled block which an empty Update could
// disturb. A null pointer has to be accepted when the length is 0.
TEST_P(Sha256Backends, ZeroLengthUpdatesChangeNothing) {
    Sha256Context context;
    Sha256Init(&context, GetParam());
    Sha256Update(&context, "ab", 2);
    const Sha256Context before = context;
    EXPECT_EQ(Sha256Update(&context, nullptr, 0), 1);
    EXPECT_EQ(0, std::memcmp(&before, &context, sizeof(context)));
}

INSTANTIATE_TEST_SUITE_P(Available, Sha256Backends, test::AvailableBackends(), test::BackendName);

TEST(Sha256Engine, MessageOver512MiBCarriesIntoTheHighBitCount) {
    // 2^29 bytes is 2^32 bits: past it the low word of the bit count wraps.
    const std::size_t total = (std::size_t{1} << 29) + 12345;
    // One block of 1 MiB is fed again and again, which keeps the memory small: 512 full rounds,
    // then the last 12345 bytes.
    const std::string block = RandomBytes(1 << 20, 3);
    Sha256Context context;
    Sha256Init(&context);
    ProviderDigest reference(Algorithm::SHA256); // the platform's own SHA-256
    ASSERT_TRUE(reference.Ready());
    for (std::size_t fed = 0; fed < total;) {
        const std::size_t length = std::min(block.size(), total - fed);
        Sha256Update(&context, block.data(), static_cast<std::uint32_t>(length));
        reference.Update(reinterpret_cast<const unsigned char*>(block.data()), length);
        fed += length;
    }
    // Read before Final, while the count covers just the message: 2^32 + 98760 bits, of which the
    // high word holds 1.
    EXPECT_EQ(context.bitCountHigh, 1u);
    unsigned char ours[32];
    Sha256Final(ours, &context);
    EXPECT_EQ(ToHex(ours, 32), reference.FinalHex());
}

// The state words are the first and last of the starting values that the standard fixes. After ten
// bytes the fill counts bytes (10) but the bit count counts bits (80).
TEST(Sha256Engine, ContextFieldsAfterInit) {
    Sha256Context context;
    Sha256Init(&context);
    EXPECT_EQ(context.state[0], 0x6a09e667u);
    EXPECT_EQ(context.state[7], 0x5be0cd19u);
    EXPECT_EQ(context.digestLength, 32u);
    EXPECT_EQ(context.blockFill, 0u);
    Sha256Update(&context, "0123456789", 10);
    EXPECT_EQ(context.blockFill, 10u);
    EXPECT_EQ(context.bitCountLow, 80u);
}

} // namespace
} // namespace tamsel
