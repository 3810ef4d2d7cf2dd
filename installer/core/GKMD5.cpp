/*
 * Passes bytes to an OpenSSL digest context and keeps one flag for the outcome, so a failure in
 * setup or in a later add surfaces as false from finish.
 */
#include "GKMD5.h"

#include <openssl/evp.h>

GKMD5::GKMD5() : context(EVP_MD_CTX_new())
{
    ok = context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
}

GKMD5::~GKMD5()
{
    EVP_MD_CTX_free(context);
}

void GKMD5::add(const uint8_t* bytes, size_t count)
{
    if (ok && count > 0)
        ok = EVP_DigestUpdate(context, bytes, count) == 1;
}

bool GKMD5::finish(Digest& digest)
{
    unsigned int length = 0;
    const bool done =
        ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == digest.size();
    // Finalising ends the context, so later adds are skipped and a second finish returns false.
    ok = false;
    return done;
}

bool GKMD5::compute(const uint8_t* bytes, size_t count, Digest& digest)
{
    GKMD5 md5;
    md5.add(bytes, count);
    return md5.finish(digest);
}
