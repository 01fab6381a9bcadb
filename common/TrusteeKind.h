#pragma once

#include <cstdint>

// Whom an access rule names.
enum class TrusteeKind : int32_t {
    administrators = 0,
    localSystem = 1,
    creatorOwner = 2,
    everyone = 3,
    account = 4,
};
