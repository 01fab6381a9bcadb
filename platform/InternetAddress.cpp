/*
 * Lets inet_pton parse the text; only a result of 1 counts.
 */
#include "platform/InternetAddress.h"

#include <arpa/inet.h>

namespace platform {

bool isIPv6Literal(const std::string &text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

} // namespace platform
