// The user-interface texts of the viewer's windows, from the message catalog in the user's language.
#pragma once

#include <QString>

#include <string_view>

// The text of key in the current message table; empty when it has none.
QString catalogText(std::u16string_view key);
