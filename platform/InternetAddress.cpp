#include "platform/InternetAddress.h"

#include <arpa/inet.h>

namespace platform {

bool isIPv4Literal(const std::string &text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool isIPv6Literal(const std::string &text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

} // namespace platform
