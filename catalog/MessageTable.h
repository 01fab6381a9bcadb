#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// The user-interface texts of one language, by key.
using MessageTable = std::unordered_map<std::u16string, std::u16string>;

// A table of the given pairs. Each key and text is copied once, straight into its entry: built from a list of
// strings, every text would be made twice at start-up, once for the list and once for the table.
MessageTable makeMessageTable(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> entries);
