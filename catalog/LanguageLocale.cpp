/*
 * Maps the catalog's language names to locale names through a constant table, with exact matching
 * and no fallback to a default language.
 */
#include "catalog/LanguageLocale.h"

#include <unordered_map>

namespace {

// Norwegian is Bokmål (nb), never Nynorsk (nn); Spanish is that of Spain.
const std::unordered_map<std::u16string_view, std::string_view> languageLocales = {
    {u"english", "en"},
    {u"japanese", "ja"},
    {u"czech", "cs"},
    {u"hungarian", "hu"},
    {u"turkish", "tr"},
    {u"simplifiedchinese", "zh_CN"},
    {u"traditionalchinese", "zh_TW"},
    {u"korean", "ko"},
    {u"french", "fr"},
    {u"german", "de"},
    {u"italian", "it"},
    {u"spanish", "es"},
    {u"portuguese", "pt_PT"},
    {u"dutch", "nl"},
    {u"danish", "da"},
    {u"norwegian", "nb"},
    {u"swedish", "sv"},
    {u"finnish", "fi"},
    {u"polish", "pl"},
    {u"brazilian", "pt_BR"},
    {u"catalan", "ca"},
    {u"greek", "el"},
    {u"russian", "ru"},
};

} // namespace

std::string localeOfLanguage(std::u16string_view languageName) {
    // The lookup is case-sensitive: u"german" gives "de", while u"German" is not found.
    const auto found = languageLocales.find(languageName);
    // An empty string marks an unknown name, so a caller can tell it from English, which gives
    // "en".
    return found == languageLocales.end() ? std::string() : std::string(found->second);
}
