#pragma once

#include <cstdint>
#include <string>

// The history options of a printer.
struct SaveOption {
    int32_t savenum = 500;
    std::string savecontents = "history";
};
