// One balloon: icon 1 information, 2 warning, 3 error; the printer name as title; the catalog text.
#pragma once

#include <string>

struct NotifyRecord {
    int icon = 1;
    std::u16string title;
    std::u16string text;
};
