// Chooses the user-interface language once per process and looks texts up by key.
#pragma once

#include "catalog/MessageTable.h"

#include <string>
#include <string_view>

// The current table: chosen on the first call, thread-safely; later calls read it without a lock.
const MessageTable &getCurrentMessageTable();

// The text of key in table, else in the English table, else empty.
std::u16string getMessage(const MessageTable &table, std::u16string_view key);

// The language name of the current table ("english" until the choice is made, or when it found no other).
std::u16string getCurrentLanguageName();

// The language name of the user's interface language ("english", "japanese", ...), asked anew on every call.
std::u16string getUILanguageName();

// The table of a language name, or null.
const MessageTable *findMessageTable(std::u16string_view name);
