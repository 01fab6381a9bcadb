// Stands in for InetPtonW: whether a text is an address literal as the socket library reads it.
#pragma once

#include <string>

namespace platform {

bool isIPv4Literal(const std::string &text);
bool isIPv6Literal(const std::string &text);

} // namespace platform
