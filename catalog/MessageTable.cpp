#include "catalog/MessageTable.h"

MessageTable makeMessageTable(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> entries) {
    MessageTable table;
    table.reserve(entries.size());
    for (const auto &[key, text] : entries)
        table.emplace(std::u16string(key), std::u16string(text));
    return table;
}
