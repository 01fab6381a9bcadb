// Stands in for InetPtonW: whether a text is an IPv6 address literal as the socket library reads it.
#pragma once

#include <string>

namespace platform {

bool isIPv6Literal(const std::string &text);

} // namespace platform
