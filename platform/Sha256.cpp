/*
 * Hashes bytes by calling two libcrypto functions whose addresses are looked up at run time, then
 * writes the digest as hex.
 */
#include "platform/Sha256.h"

#include "platform/SharedLibrary.h"

#include <openssl/evp.h>

namespace platform {

namespace {

// libcrypto's digest, loaded on the first long name: most programs and starts hash nothing and never load it.
struct Crypto {
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

// Both statics are set up once, even when several threads arrive together. A failed load or a
// missing symbol leaves null for good, so later calls fail without trying again.
const Crypto *crypto() {
    static const SharedLibrary library("libcrypto.so.3");
    static const Crypto *const loaded = []() -> const Crypto * {
        static Crypto entries;
        entries.digest = reinterpret_cast<decltype(&EVP_Digest)>(library.symbol("EVP_Digest"));
        entries.sha256 = reinterpret_cast<decltype(&EVP_sha256)>(library.symbol("EVP_sha256"));
        return entries.digest && entries.sha256 ? &entries : nullptr;
    }();
    return loaded;
}

} // namespace

std::string sha256Hex(std::string_view bytes) {
    const Crypto *library = crypto();
    if (!library)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (library->digest(bytes.data(), bytes.size(), digest, &size, library->sha256(), nullptr) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string result;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: byte 0xAF gives 10 and then 15, so "af".
        result += hex[digest[i] >> 4];
        result += hex[digest[i] & 15];
    }
    return result;
}

} // namespace platform
