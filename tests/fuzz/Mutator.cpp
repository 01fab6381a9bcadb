/*
 * Damages a copy of the given bytes with one to eight random steps. Both entry points draw the
 * number of steps first and share one function for the byte edits; the text form replaces about
 * half of these with inserted markup. Every draw advances the same generator, so repeating a run
 * takes the same seed and the same order of calls.
 */
#include "tests/fuzz/Mutator.h"

#include <algorithm>
#include <iterator>

namespace testsupport {

namespace {

// The order matters: the last kind of step draws from the first five values, 0 to 0xFF, which fit
// in one byte.
constexpr uint32_t boundaries[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};

} // namespace

std::string Mutator::mutate(std::string bytes) {
    const int steps = 1 + below(8);
    for (int i = 0; i < steps; ++i)
        step(bytes);
    return bytes;
}

std::string Mutator::mutateText(std::string bytes) {
    static const char *const pieces[] = {
        "<img src=\"", "<a href=\"", "\">",  "</",  "<table><tr><td>",  "&#x",        "style=\"",         "../",
        "chm:/",       "#",          "url(", "%00", "<meta charset=\"", "@import \"", "<ol start=\"-1\">"};
    const int steps = 1 + below(8);
    for (int i = 0; i < steps; ++i) {
        if (below(2) == 0)
            bytes.insert(bytes.empty() ? 0 : random_() % bytes.size(), pieces[below(std::size(pieces))]);
        else
            step(bytes);
    }
    return bytes;
}

uint32_t Mutator::boundaryValue() {
    return boundaries[below(std::size(boundaries))];
}

void Mutator::step(std::string &bytes) {
    // A cut at position 0 can leave nothing, and a modulo by a size of zero would be undefined, so
    // an empty string grows by one byte instead.
    if (bytes.empty()) {
        bytes.push_back(static_cast<char>(below(256)));
        return;
    }
    const size_t at = random_() % bytes.size();
    switch (below(8)) {
    case 0:
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
        break;
    case 1:
        bytes[at] = static_cast<char>(below(256));
        break;
    case 2: { // a little-endian field of 2 or 4 bytes set to a boundary value
        const uint32_t value = boundaryValue();
        const size_t width = below(2) ? 2 : 4;
        // The field stops at the end of the string: 0x100 written with width 4 at the last but one
        // byte stores 00 01 and no more.
        for (size_t k = 0; k < width && at + k < bytes.size(); ++k)
            bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
        break;
    }
    case 3:
        bytes.insert(at, std::string(1 + below(16), static_cast<char>(below(256))));
        break;
    case 4:
        bytes.erase(at, 1 + below(64));
        break;
    case 5: { // a piece copied elsewhere
        const size_t length = std::min<size_t>(1 + below(64), bytes.size() - at);
        const std::string piece = bytes.substr(at, length);
        bytes.insert(random_() % bytes.size(), piece);
        break;
    }
    case 6:
        // The position is below the size, so at least one byte is lost.
        bytes.resize(at);
        break;
    default:
        bytes[at] = static_cast<char>(boundaries[below(5)]);
        break;
    }
}

} // namespace testsupport
