#pragma once

#include "common/TrusteeKind.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t GENERIC_ALL = 0x10000000;
inline constexpr uint32_t GENERIC_EXECUTE = 0x20000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr uint32_t GENERIC_READ = 0x80000000;

// One allow or deny rule of a security descriptor.
struct AccessRule {
    TrusteeKind trustee = TrusteeKind::everyone;
    bool allow = true;
    uint32_t accessMask = 0;
    std::u16string accountName;
};

using AccessRules = std::vector<AccessRule>;

// The one rule every caller passes: everyone, full access.
inline AccessRules everyoneFullAccess() {
    return {AccessRule{TrusteeKind::everyone, true, GENERIC_ALL, {}}};
}
