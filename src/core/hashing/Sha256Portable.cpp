// The portable SHA-256 compression function: eight working variables in locals,
// a rolling schedule of 16 words, rounds written out so the compiler can keep
// everything in registers.
#include "core/hashing/Sha256.h"
#include "core/hashing/Sha256Internal.h"

namespace tamsel {
namespace {

// n must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
inline std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
inline std::uint32_t BigSigma0(std::uint32_t x) {
    return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22);
}
inline std::uint32_t BigSigma1(std::uint32_t x) {
    return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25);
}
// The last term of both small sigmas is a plain shift, not a rotation, so its top bits come in as
// zeros.
inline std::uint32_t SmallSigma0(std::uint32_t x) {
    return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3);
}
inline std::uint32_t SmallSigma1(std::uint32_t x) {
    return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10);
}
// Takes each bit from f where e has a 1 and from g where it has a 0: g ^ (f ^ g) is f, and g ^ 0
// is g. This saves an operation over the textbook form.
inline std::uint32_t Choose(std::uint32_t e, std::uint32_t f, std::uint32_t g) {
    return g ^ (e & (f ^ g));
}
// Each bit is the value that at least two of the three hold: both a and b, or c together with
// either.
inline std::uint32_t Majority(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return (a & b) | (c & (a | b));
}
// Bytes 12 34 56 78 (hex) give 0x12345678 on any processor, and data need not be aligned. Each
// byte is widened before its shift, so that a high bit never lands in the sign of an int.
inline std::uint32_t LoadBigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

} // namespace

// One round; the caller rotates the roles of the eight variables instead of
// moving their values.
#define TAMSEL_ROUND(a, b, c, d, e, f, g, h, k, w)                                                 \
    do {                                                                                           \
        const std::uint32_t t1 = h + BigSigma1(e) + Choose(e, f, g) + (k) + (w);                   \
        d += t1;                                                                                   \
        h = t1 + BigSigma0(a) + Majority(a, b, c);                                                 \
    } while (0)

// Works out schedule word j in place. Slot j & 15 still holds word j - 16, and the three others
// read are words j - 2, j - 7 and j - 15: for j = 16 that is slot 0 plus slots 14, 9 and 1. Since
// it overwrites its slot, it must run once for each j, in rising order; TAMSEL_ROUND uses its w
// argument just once for that reason to hold.
#define TAMSEL_EXPAND(j)                                                                           \
    (W[(j)&15] +=                                                                                  \
     SmallSigma1(W[((j) + 14) & 15]) + W[((j) + 9) & 15] + SmallSigma0(W[((j) + 1) & 15]))

void Sha256TransformPortable(std::uint32_t state[8], const unsigned char* data,
                             std::size_t blockCount) {
    // Each block starts from the state the one before it left, so blocks cannot be reordered or
    // split between threads. A count of zero leaves the state as it was.
    for (; blockCount > 0; --blockCount, data += 64) {
        std::uint32_t W[16];
        for (int i = 0; i < 16; ++i)
            W[i] = LoadBigEndian(data + 4 * i);

        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];

        // A round changes only the variables passed as d and h. The next call names them one place
        // further on: what round 0 leaves in h is passed as a in round 1. After eight rounds every
        // variable is back in its first role. The first sixteen rounds use the message words as
        // loaded.
        TAMSEL_ROUND(a, b, c, d, e, f, g, h, kSha256RoundConstants[0], W[0]);
        TAMSEL_ROUND(h, a, b, c, d, e, f, g, kSha256RoundConstants[1], W[1]);
        TAMSEL_ROUND(g, h, a, b, c, d, e, f, kSha256RoundConstants[2], W[2]);
        TAMSEL_ROUND(f, g, h, a, b, c, d, e, kSha256RoundConstants[3], W[3]);
        TAMSEL_ROUND(e, f, g, h, a, b, c, d, kSha256RoundConstants[4], W[4]);
        TAMSEL_ROUND(d, e, f, g, h, a, b, c, kSha256RoundConstants[5], W[5]);
        TAMSEL_ROUND(c, d, e, f, g, h, a, b, kSha256RoundConstants[6], W[6]);
        TAMSEL_ROUND(b, c, d, e, f, g, h, a, kSha256RoundConstants[7], W[7]);
        TAMSEL_ROUND(a, b, c, d, e, f, g, h, kSha256RoundConstants[8], W[8]);
        TAMSEL_ROUND(h, a, b, c, d, e, f, g, kSha256RoundConstants[9], W[9]);
        TAMSEL_ROUND(g, h, a, b, c, d, e, f, kSha256RoundConstants[10], W[10]);
        TAMSEL_ROUND(f, g, h, a, b, c, d, e, kSha256RoundConstants[11], W[11]);
        TAMSEL_ROUND(e, f, g, h, a, b, c, d, kSha256RoundConstants[12], W[12]);
        TAMSEL_ROUND(d, e, f, g, h, a, b, c, kSha256RoundConstants[13], W[13]);
        TAMSEL_ROUND(c, d, e, f, g, h, a, b, kSha256RoundConstants[14], W[14]);
        TAMSEL_ROUND(b, c, d, e, f, g, h, a, kSha256RoundConstants[15], W[15]);

        // Six passes of eight rounds make up the other 48. Eight is the step because the roles
        // come full circle after it, so each pass can start with the same names. Every round first
        // expands its own word, overwriting one that no later round needs.
        for (int i = 16; i < 64; i += 8) {
            TAMSEL_ROUND(a, b, c, d, e, f, g, h, kSha256RoundConstants[i + 0],
                         TAMSEL_EXPAND(i + 0));
            TAMSEL_ROUND(h, a, b, c, d, e, f, g, kSha256RoundConstants[i + 1],
                         TAMSEL_EXPAND(i + 1));
            TAMSEL_ROUND(g, h, a, b, c, d, e, f, kSha256RoundConstants[i + 2],
                         TAMSEL_EXPAND(i + 2));
            TAMSEL_ROUND(f, g, h, a, b, c, d, e, kSha256RoundConstants[i + 3],
                         TAMSEL_EXPAND(i + 3));
            TAMSEL_ROUND(e, f, g, h, a, b, c, d, kSha256RoundConstants[i + 4],
                         TAMSEL_EXPAND(i + 4));
            TAMSEL_ROUND(d, e, f, g, h, a, b, c, kSha256RoundConstants[i + 5],
                         TAMSEL_EXPAND(i + 5));
            TAMSEL_ROUND(c, d, e, f, g, h, a, b, kSha256RoundConstants[i + 6],
                         TAMSEL_EXPAND(i + 6));
            TAMSEL_ROUND(b, c, d, e, f, g, h, a, kSha256RoundConstants[i + 7],
                         TAMSEL_EXPAND(i + 7));
        }

        // Adding the block's starting state makes the step hard to run backwards, and is part of
        // the standard. The names match the state's order again here because 64 rounds are eight
        // full turns of the roles.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#undef TAMSEL_EXPAND
#undef TAMSEL_ROUND

} // namespace tamsel
