/*
 * Scales an integer by a fraction, using a 64-bit intermediate product.
 */
#include "viewer/MulDiv.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // Division truncates, so half the divisor is added to the magnitude: 7 * 1 / 2 gives (7 + 1) /
    // 2 = 4.
    const int64_t magnitude = (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}
