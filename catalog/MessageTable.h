#pragma once

#include <string>
#include <unordered_map>

// The user-interface texts of one language, by key.
using MessageTable = std::unordered_map<std::u16string, std::u16string>;
