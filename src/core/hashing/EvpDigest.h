// A digest of OpenSSL's libcrypto, through EVP: every algorithm of the
// table. The platform's provider is made of it on Linux; on Windows it gives
// the algorithms CNG has not.
#pragma once

#include <cstddef>
#include <string>

#include "core/hashing/Algorithm.h"
#include "core/hashing/StreamDigest.h"

struct evp_md_ctx_st;

namespace tamsel {

class EvpDigest : public StreamDigest {
public:
    explicit EvpDigest(Algorithm algorithm);
    ~EvpDigest() override;
    EvpDigest(const EvpDigest&) = delete;
    EvpDigest& operator=(const EvpDigest&) = delete;

    bool Ready() const override { return m_ready; }
    bool Update(const unsigned char* data, std::size_t count) override;
    // The digest in lower-case hexadecimal; empty when the library failed.
    std::string FinalHex() override;

private:
    evp_md_ctx_st* m_context = nullptr;
    bool m_ready = false;
};

} // namespace tamsel
