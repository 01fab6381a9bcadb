// The date and time of a ZIP entry, as its DOS date and time field gives them.
#pragma once

#include <cstdint>

struct ZipDateTime {
    uint16_t year = 0;
    uint16_t month = 1; // 1 to 12
    uint16_t day = 1;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
};
