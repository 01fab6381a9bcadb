// The viewer's confirmations: a question with Yes and No, No being the default answer.
#pragma once

#include <string_view>

class QWidget;

// Asks over parent with the catalog's title and text; true only when Yes is chosen.
bool confirm(QWidget *parent, std::u16string_view titleKey, std::u16string_view textKey);
