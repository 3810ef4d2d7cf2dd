#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// MD5 digest (RFC 1321) over OpenSSL's implementation. It checks integrity only: anyone who can
// change a payload can also recompute its digest.
class GKMD5
{
public:
    using Digest = std::array<uint8_t, 16>;

    GKMD5();
    ~GKMD5();

    GKMD5(const GKMD5&) = delete;
    GKMD5& operator=(const GKMD5&) = delete;

    void add(const uint8_t* bytes, size_t count);
    // False when the library failed at any step; the digest is then of no use.
    bool finish(Digest& digest);

    static bool compute(const uint8_t* bytes, size_t count, Digest& digest);

private:
    struct evp_md_ctx_st* context = nullptr;
    bool ok = false;
};
