// One row of the viewer's job list: an ordered map from column key to shown value, both UTF-16, holding the main
// column values and "trackid" of one job. It is one sorted array held inside the row, since a row has at most nine
// entries, is filled again in place at every load and is read at every filter, sort and paint; an absent key reads
// as empty text.
#pragma once

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class DisplayRow {
public:
    // The key is a view of a text that lives as long as the program (the view model's key lists).
    using value_type = std::pair<std::u16string_view, std::u16string>;
    using const_iterator = const value_type *;
    // The eight main columns and "trackid".
    static constexpr size_t capacity = 9;

    const_iterator begin() const { return entries.data(); }
    const_iterator end() const { return entries.data() + count_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    const_iterator find(std::u16string_view key) const {
        return std::find_if(begin(), end(), [key](const value_type &entry) { return entry.first == key; });
    }
    size_t count(std::u16string_view key) const { return find(key) == end() ? 0 : 1; }
    const std::u16string &at(std::u16string_view key) const {
        const auto found = find(key);
        if (found == end())
            throw std::out_of_range("DisplayRow::at");
        return found->second;
    }
    // Empties the row; its texts keep their memory, so a reload fills them again without allocating.
    void clear() { count_ = 0; }
    // The value of a new last entry, to be filled; null when the key does not follow every key held or the row is
    // full.
    std::u16string *append(std::u16string_view key) {
        if (count_ == capacity || (count_ > 0 && !(entries[count_ - 1].first < key)))
            return nullptr;
        value_type &entry = entries[count_++];
        entry.first = key;
        return &entry.second;
    }

private:
    std::array<value_type, capacity> entries;
    size_t count_ = 0;
};
