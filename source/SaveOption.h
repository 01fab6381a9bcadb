// The history options of a printer.
#pragma once

#include <cstdint>
#include <string>

struct SaveOption {
    int32_t savenum = 500;
    std::string savecontents = "history";
};
