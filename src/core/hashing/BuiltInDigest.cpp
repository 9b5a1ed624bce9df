// The digests built into the program: BLAKE3 from its reference C code,
// XXH64, XXH3 and XXH128 from xxHash's header, CRC-32 from zlib; and the
// choice between them and libcrypto's.
#include <blake3.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/hashing/EvpDigest.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/StreamDigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tamsel {
namespace {

// BLAKE3 hashes many 1 KiB chunks at once only when it is handed whole runs
// of them: the file's pieces (of any length) are handed on in runs of 64 KiB.
class Blake3Digest : public StreamDigest {
public:
    Blake3Digest() { blake3_hasher_init(&m_hasher); }
    bool Ready() const override { return true; }
    // Between calls m_staged stays below kRun, and the hasher has had every byte that came before
    // the staged ones. Fed 100 KiB twice, the first call hands on 64 KiB straight from data and
    // stages 36; the second adds 28 to fill the stage, hands that on, then 64 KiB directly, and
    // stages 8.
    bool Update(const unsigned char* data, std::size_t count) override {
        if (m_staged > 0) {
            const std::size_t taken = std::min(count, kRun - m_staged);
            std::memcpy(m_stage + m_staged, data, taken);
            m_staged += taken;
            data += taken;
            count -= taken;
            // The stage is not full, so data is used up. Going on would set m_staged to 0 below
            // and lose the bytes just staged.
            if (m_staged < kRun)
                return true;
            blake3_hasher_update(&m_hasher, m_stage, kRun);
            m_staged = 0;
        }
        const std::size_t whole = count / kRun * kRun;
        if (whole > 0)
            blake3_hasher_update(&m_hasher, data, whole);
        // What is left is shorter than a run, so it fits the stage. It has to be copied, as the
        // caller may refill its buffer after this call.
        std::memcpy(m_stage, data + whole, count - whole);
        m_staged = count - whole;
        return true;
    }
    // The last bytes, fewer than a run, reach the hasher only here. Clearing m_staged keeps a
    // second call from feeding them twice.
    std::string FinalHex() override {
        blake3_hasher_update(&m_hasher, m_stage, m_staged);
        m_staged = 0;
        unsigned char digest[BLAKE3_OUT_LEN];
        blake3_hasher_finalize(&m_hasher, digest, sizeof digest);
        return ToHex(digest, sizeof digest);
    }

private:
    static constexpr std::size_t kRun = std::size_t{64} << 10;
    blake3_hasher m_hasher;
    unsigned char m_stage[kRun];
    std::size_t m_staged = 0;
};

// XXH64, XXH3 (64 bits) and XXH128, written as xxhsum writes them: the
// canonical, big-endian form.
class XxHashDigest : public StreamDigest {
public:
    // Only one of the two states is made; the other stays null. Both widths of XXH3 share a state
    // type but have their own reset, update and digest calls, so m_algorithm must pick the
    // matching ones throughout. A failed allocation or reset leaves m_ready false, which Update
    // and FinalHex check before they touch a state.
    explicit XxHashDigest(Algorithm algorithm) : m_algorithm(algorithm) {
        if (m_algorithm == Algorithm::XXHASH64) {
            m_xxh64 = XXH64_createState();
            m_ready = m_xxh64 != nullptr && XXH64_reset(m_xxh64, 0) == XXH_OK;
        } else {
            m_xxh3 = XXH3_createState();
            m_ready = m_xxh3 != nullptr &&
                      (m_algorithm == Algorithm::XXHASH3 ? XXH3_64bits_reset(m_xxh3)
                                                         : XXH3_128bits_reset(m_xxh3)) == XXH_OK;
        }
    }
    ~XxHashDigest() override {
        // Both calls accept null, so the state that was not made needs no test.
        XXH64_freeState(m_xxh64);
        XXH3_freeState(m_xxh3);
    }
    XxHashDigest(const XxHashDigest&) = delete;
    XxHashDigest& operator=(const XxHashDigest&) = delete;

    bool Ready() const override { return m_ready; }
    bool Update(const unsigned char* data, std::size_t count) override {
        if (!m_ready)
            return false;
        switch (m_algorithm) {
        case Algorithm::XXHASH64:
            return XXH64_update(m_xxh64, data, count) == XXH_OK;
        case Algorithm::XXHASH3:
            return XXH3_64bits_update(m_xxh3, data, count) == XXH_OK;
        // This is XXHASH128, as LinkedDigest makes the class for the three xxHash algorithms
        // alone.
        default:
            return XXH3_128bits_update(m_xxh3, data, count) == XXH_OK;
        }
    }
    std::string FinalHex() override {
        if (!m_ready)
            return {};
        if (m_algorithm == Algorithm::XXHASH128) {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_xxh3));
            return ToHex(canonical.digest, sizeof canonical.digest);
        }
        // The highest byte comes first on every processor: a hash of 1 is written
        // 0000000000000001.
        XXH64_canonical_t canonical;
        XXH64_canonicalFromHash(&canonical, m_algorithm == Algorithm::XXHASH64
                                                ? XXH64_digest(m_xxh64)
                                                : XXH3_64bits_digest(m_xxh3));
        return ToHex(canonical.digest, sizeof canonical.digest);
    }

private:
    Algorithm m_algorithm;
    XXH64_state_t* m_xxh64 = nullptr;
    XXH3_state_t* m_xxh3 = nullptr;
    bool m_ready = false;
};

class Crc32Digest : public StreamDigest {
public:
    bool Ready() const override { return true; }
    bool Update(const unsigned char* data, std::size_t count) override {
        // zlib takes at most 4 GiB - 1 bytes a call.
        while (count > 0) {
            // A piece of 5 GiB goes in as 4 GiB - 1 bytes and then 1 GiB + 1, with m_crc carried
            // from one call to the next.
            const auto part =
                static_cast<uInt>(std::min<std::size_t>(count, std::numeric_limits<uInt>::max()));
            m_crc = crc32(m_crc, data, part);
            data += part;
            count -= part;
        }
        return true;
    }
    std::string FinalHex() override {
        // Highest byte first and leading zeros kept, so the text has eight digits whatever the
        // value: 0xCBF43926 becomes cbf43926.
        const unsigned char bytes[] = {
            static_cast<unsigned char>(m_crc >> 24), static_cast<unsigned char>(m_crc >> 16),
            static_cast<unsigned char>(m_crc >> 8), static_cast<unsigned char>(m_crc)};
        return ToHex(bytes, sizeof bytes);
    }

private:
    uLong m_crc = crc32(0, nullptr, 0);
};

} // namespace

// An algorithm named here must be one that EvpAlgorithm knows no digest for, and the reverse: one
// that falls to the default without a libcrypto digest gives an object whose Ready is false.
std::unique_ptr<StreamDigest> LinkedDigest(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::BLAKE3:
        return std::make_unique<Blake3Digest>();
    case Algorithm::XXHASH64:
    case Algorithm::XXHASH3:
    case Algorithm::XXHASH128:
        return std::make_unique<XxHashDigest>(algorithm);
    case Algorithm::CRC32:
        return std::make_unique<Crc32Digest>();
    default:
        return std::make_unique<EvpDigest>(algorithm);
    }
}

} // namespace tamsel
