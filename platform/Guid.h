// Stands in for the Windows GUID structure: a 128-bit identifier with its usual text form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    friend bool operator==(const Guid &, const Guid &) = default;
};

static_assert(sizeof(Guid) == 16, "a GUID travels as 16 bytes");

// Lower-case "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
inline std::string guidText(const Guid &guid) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.data1, guid.data2,
                  guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return text;
}

} // namespace platform
