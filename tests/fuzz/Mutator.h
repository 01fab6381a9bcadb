// Random mutations of a file's bytes for the fuzz runs: bits flipped, bytes set, little-endian fields set to
// boundary values, pieces inserted, removed, copied or cut off.
#pragma once

#include <random>
#include <string>

namespace testsupport {

class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    // One to eight byte steps.
    std::string mutate(std::string bytes);
    // As mutate, with pieces of markup among the steps.
    std::string mutateText(std::string bytes);
    int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    // A value that often breaks a field: 0, 1, the edges of 8, 16 and 32 bits.
    uint32_t boundaryValue();

private:
    void step(std::string &bytes);

    std::mt19937 random_;
};

} // namespace testsupport
