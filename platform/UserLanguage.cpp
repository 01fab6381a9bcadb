#include "platform/UserLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

struct LocaleId {
    std::string_view language;
    std::string_view territory;
    uint16_t id;
};

// Windows language ids of the locales we know; the first entry of a language is its default territory.
constexpr LocaleId localeIds[] = {
    {"en", "US", 0x0409},
    {"en", "GB", 0x0809},
    {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009},
    {"en", "NZ", 0x1409},
    {"en", "IE", 0x1809},
    {"en", "ZA", 0x1C09},
    {"en", "IN", 0x4009},
    {"ja", "JP", 0x0411},
    {"de", "DE", 0x0407},
    {"de", "AT", 0x0C07},
    {"de", "LI", 0x1407},
    {"de", "LU", 0x1007},
    {"de", "CH", 0x0807},
    {"fr", "FR", 0x040C},
    {"fr", "BE", 0x080C},
    {"fr", "CA", 0x0C0C},
    {"fr", "LU", 0x140C},
    {"fr", "CH", 0x100C},
    {"it", "IT", 0x0410},
    {"it", "CH", 0x0810},
    // Spain maps to the traditional-sort id, the one Spanish of Spain has a table under.
    {"es", "ES", 0x040A},
    {"es", "AR", 0x2C0A},
    {"es", "BO", 0x400A},
    {"es", "CL", 0x340A},
    {"es", "CO", 0x240A},
    {"es", "CR", 0x140A},
    {"es", "DO", 0x1C0A},
    {"es", "EC", 0x300A},
    {"es", "SV", 0x440A},
    {"es", "GT", 0x100A},
    {"es", "HN", 0x480A},
    {"es", "MX", 0x080A},
    {"es", "NI", 0x4C0A},
    {"es", "PA", 0x180A},
    {"es", "PY", 0x3C0A},
    {"es", "PE", 0x280A},
    {"es", "PR", 0x500A},
    {"es", "UY", 0x380A},
    {"es", "VE", 0x200A},
    {"es", "US", 0x540A},
    {"nl", "NL", 0x0413},
    {"nl", "BE", 0x0813},
    {"sv", "SE", 0x041D},
    {"sv", "FI", 0x081D},
    {"da", "DK", 0x0406},
    {"nb", "NO", 0x0414},
    {"no", "NO", 0x0414},
    {"nn", "NO", 0x0814},
    {"pl", "PL", 0x0415},
    {"pt", "PT", 0x0816},
    {"pt", "BR", 0x0416},
    {"cs", "CZ", 0x0405},
    {"hu", "HU", 0x040E},
    {"fi", "FI", 0x040B},
    {"ko", "KR", 0x0412},
    {"zh", "CN", 0x0804},
    {"zh", "SG", 0x1004},
    {"zh", "TW", 0x0404},
    {"zh", "HK", 0x0C04},
    {"zh", "MO", 0x1404},
    {"ru", "RU", 0x0419},
    {"ru", "MD", 0x0819},
    {"ca", "ES", 0x0403},
    {"tr", "TR", 0x041F},
    {"el", "GR", 0x0408},
};

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::toupper(c); });
    return result;
}

struct LocaleName {
    std::string language;
    std::string territory;
};

// language[_territory][.codeset][@modifier]; "-" is accepted as the separator too.
LocaleName parseLocale(std::string_view locale) {
    const std::string_view name = locale.substr(0, std::min(locale.find_first_of(".@"), locale.size()));
    const auto separator = name.find_first_of("_-");
    return {lower(name.substr(0, separator)),
            separator == std::string_view::npos ? std::string() : upper(name.substr(separator + 1))};
}

bool isCLocale(std::string_view locale) {
    const std::string language = parseLocale(locale).language;
    return language.empty() || language == "c" || language == "posix";
}

const LocaleId *findLocale(std::string_view locale) {
    const LocaleName name = parseLocale(locale);
    for (const LocaleId &entry : localeIds) {
        if (entry.language == name.language && (name.territory.empty() || entry.territory == name.territory))
            return &entry;
    }
    return nullptr;
}

// The locale of messages: the first non-empty of LC_ALL, LC_MESSAGES and LANG; none is the C locale.
std::string messagesLocale() {
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace

uint16_t languageIdFromLocale(const std::string &locale) {
    const LocaleId *entry = isCLocale(locale) ? nullptr : findLocale(locale);
    return entry ? entry->id : LANGID_ENGLISH_US;
}

uint16_t getUserDefaultUILanguage() {
    const std::string locale = messagesLocale();
    // As gettext reads it: a priority list of languages that counts only outside the C locale.
    const char *priority = std::getenv("LANGUAGE");
    if (priority && !isCLocale(locale)) {
        std::string_view list(priority);
        while (!list.empty()) {
            const std::string_view item = list.substr(0, list.find(':'));
            if (const LocaleId *entry = item.empty() ? nullptr : findLocale(item))
                return entry->id;
            list.remove_prefix(std::min(item.size() + 1, list.size()));
        }
    }
    return languageIdFromLocale(locale);
}

} // namespace platform
