#include "platform/ObjectFileName.h"

#include "platform/Sha256.h"

namespace platform {

std::string objectFileName(std::string_view name, std::size_t limit, std::size_t digestDigits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < name.size() && encoded.size() <= limit; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.size() <= limit)
        return encoded;
    // Only long names need the hash, and with it libcrypto.
    const std::string digest = sha256Hex(name).substr(0, digestDigits);
    if (digest.empty() || 1 + digest.size() > limit)
        return {};
    return "#" + digest;
}

} // namespace platform
