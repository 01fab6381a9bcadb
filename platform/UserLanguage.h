// Stands in for GetUserDefaultUILanguage: the user's interface language, from the locale settings, as a Windows
// language id (primary language in the low 10 bits, sub-language in the high 6 bits).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr uint16_t LANGID_ENGLISH_US = 0x0409;

// As gettext chooses: outside the C locale, the first entry of the colon-separated LANGUAGE list that names a known
// locale; otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG, mapped by languageIdFromLocale.
uint16_t getUserDefaultUILanguage();

// "de_AT.UTF-8@euro" -> 0x0C07. "C", "POSIX", empty and unknown locales give English (0x0409). A locale without a
// territory takes the language's own country ("de" -> de_DE).
uint16_t languageIdFromLocale(const std::string &locale);

} // namespace platform
