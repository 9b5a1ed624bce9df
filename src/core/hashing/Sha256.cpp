/*
 * Carries a SHA-256 digest from first byte to last: it sets up a context, cuts input of any length
 * into 64-byte blocks, and pads and writes out the result. The compression itself goes through
 * Sha256Transform to the function stored in the context. Between calls the context holds the
 * running state, the message length in bits and up to 63 bytes waiting for a full block. The order
 * is Init, any number of Updates, then Final once; another digest needs Init again.
 */
#include "core/hashing/Sha256.h"
#include "core/hashing/Sha256Internal.h"

#include <cstring>

namespace tamsel {

// FIPS 180-4, section 4.2.2.
alignas(64) const std::uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

unsigned char* BlockBytes(Sha256Context* context) {
    return reinterpret_cast<unsigned char*>(context->block);
}

} // namespace

void Sha256Init(Sha256Context* context) {
    // The backend is read once, here, so a later change of the active one does not touch a digest
    // already under way.
    Sha256Init(context, Sha256ActiveBackend());
}

void Sha256Init(Sha256Context* context, Sha256Backend backend) {
    // Clearing comes first, since it also sets the bit count and blockFill to the zero that Update
    // and Final rely on.
    std::memset(context, 0, sizeof(*context));
    std::memcpy(context->state, kInitialState, sizeof(kInitialState));
    context->digestLength = kSha256DigestBytes;
    context->transform = Sha256TransformFor(backend);
}

int Sha256Update(Sha256Context* context, const void* data, std::uint32_t length) {
    if (length == 0)
        return 1;
    auto* input = static_cast<const unsigned char*>(data);

    // The count is 64 bits in two words. The shift by 3 drops the top three bits of length, which
    // length >> 29 adds to the high word; a sum smaller than before means a carry. For 0x20000000
    // bytes the low word gains 0 and the high word 1.
    const std::uint32_t low = context->bitCountLow + (length << 3);
    if (low < context->bitCountLow)
        ++context->bitCountHigh;
    context->bitCountLow = low;
    context->bitCountHigh += length >> 29;

    if (context->blockFill != 0) {
        const std::uint32_t room = 64 - context->blockFill;
        // Strictly less: input that just fills the block is compressed at once, so blockFill never
        // stays at 64. With 60 bytes waiting and 10 arriving, room is 4, one block is compressed
        // and 6 bytes go on below.
        if (length < room) {
            std::memcpy(BlockBytes(context) + context->blockFill, input, length);
            context->blockFill += length;
            return 1;
        }
        std::memcpy(BlockBytes(context) + context->blockFill, input, room);
        Sha256Transform(context, BlockBytes(context), 1);
        context->blockFill = 0;
        std::memset(context->block, 0, sizeof(context->block));
        input += room;
        length -= room;
    }

    // Whole blocks go straight from the caller's memory: with 50000-byte file
    // chunks nearly every byte takes this path.
    const std::uint32_t whole = length / 64;
    Sha256Transform(context, input, whole);
    input += static_cast<std::size_t>(whole) * 64;
    length -= whole * 64;

    // At most 63 bytes are left, and the block is empty here, so they go to its start.
    std::memcpy(BlockBytes(context), input, length);
    context->blockFill = length;
    return 1;
}

int Sha256Final(unsigned char* digest, Sha256Context* context) {
    unsigned char* block = BlockBytes(context);
    // There is room for the marker byte, as Update leaves at most 63 bytes waiting.
    block[context->blockFill++] = 0x80;
    // The last 8 bytes of the final block belong to the length. A 55-byte tail reaches 56 with the
    // marker and fits; a 56-byte tail reaches 57, so this block is filled with zeros and the
    // length goes into another.
    if (context->blockFill > 56) {
        std::memset(block + context->blockFill, 0, 64 - context->blockFill);
        Sha256Transform(context, block, 1);
        context->blockFill = 0;
    }
    std::memset(block + context->blockFill, 0, 56 - context->blockFill);
    // The high word goes first and each word most significant byte first, whatever the processor's
    // own byte order.
    const std::uint32_t counts[2] = {context->bitCountHigh, context->bitCountLow};
    for (std::uint32_t word = 0; word < 2; ++word) {
        for (std::uint32_t byte = 0; byte < 4; ++byte)
            block[56 + word * 4 + byte] =
                static_cast<unsigned char>(counts[word] >> (24 - 8 * byte));
    }
    Sha256Transform(context, block, 1);
    context->blockFill = 0;
    std::memset(context->block, 0, sizeof(context->block));

    for (std::uint32_t word = 0; word < context->digestLength / 4; ++word) {
        for (std::uint32_t byte = 0; byte < 4; ++byte)
            digest[word * 4 + byte] =
                static_cast<unsigned char>(context->state[word] >> (24 - 8 * byte));
    }
    return 1;
}

} // namespace tamsel
