// The locale each language of the catalog stands for, as Qt and the C library name it: Qt's own translation of its
// standard texts is looked up by it.
#pragma once

#include <string>
#include <string_view>

// "japanese" -> "ja", "brazilian" -> "pt_BR", "portuguese" -> "pt_PT"; empty for a name the catalog does not know.
std::string localeOfLanguage(std::u16string_view languageName);
