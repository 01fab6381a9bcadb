/*
 * Chooses the message table for the user's interface language and looks up texts in it. A numeric
 * language id leads to a name and the name to a table, with English standing in wherever a step
 * finds nothing. The choice is made once, on first use, and then holds for the whole process.
 */
#include "catalog/MessageCatalog.h"

#include "catalog/MessageTables.h"
#include "platform/UserLanguage.h"

#include <cstdint>
#include <unordered_map>

namespace {

// The whole id is the key, because variants of one language can need different tables: 0x0416 is
// brazilian but 0x0816 is portuguese. A variant not listed does not fall back to a listed
// relative; it ends up as english, as do the English ids themselves.
const std::unordered_map<uint16_t, std::u16string_view> languageIdToName = {
    {0x0411, u"japanese"},
    {0x0407, u"german"},
    {0x0C07, u"german"},
    {0x1407, u"german"},
    {0x1007, u"german"},
    {0x0807, u"german"},
    {0x040C, u"french"},
    {0x080C, u"french"},
    {0x0C0C, u"french"},
    {0x140C, u"french"},
    {0x100C, u"french"},
    {0x0410, u"italian"},
    {0x0810, u"italian"},
    {0x040A, u"spanish"},
    {0x2C0A, u"spanish"},
    {0x400A, u"spanish"},
    {0x340A, u"spanish"},
    {0x240A, u"spanish"},
    {0x140A, u"spanish"},
    {0x1C0A, u"spanish"},
    {0x300A, u"spanish"},
    {0x440A, u"spanish"},
    {0x100A, u"spanish"},
    {0x480A, u"spanish"},
    {0x080A, u"spanish"},
    {0x4C0A, u"spanish"},
    {0x180A, u"spanish"},
    {0x3C0A, u"spanish"},
    {0x280A, u"spanish"},
    {0x500A, u"spanish"},
    {0x380A, u"spanish"},
    {0x200A, u"spanish"},
    {0x0413, u"dutch"},
    {0x0813, u"dutch"},
    {0x041D, u"swedish"},
    {0x081D, u"swedish"},
    {0x0406, u"danish"},
    {0x0414, u"norwegian"},
    {0x0415, u"polish"},
    {0x0816, u"portuguese"},
    {0x0405, u"czech"},
    {0x040E, u"hungarian"},
    {0x040B, u"finnish"},
    {0x0412, u"korean"},
    {0x0804, u"simplifiedchinese"},
    {0x1004, u"simplifiedchinese"},
    {0x0404, u"traditionalchinese"},
    {0x0C04, u"traditionalchinese"},
    {0x0419, u"russian"},
    {0x0819, u"russian"},
    {0x0403, u"catalan"},
    {0x041F, u"turkish"},
    {0x0416, u"brazilian"},
    {0x0408, u"greek"},
};

// Each table appears under one name only, which getCurrentLanguageName relies on to search
// backwards from table to name.
const std::unordered_map<std::u16string_view, const MessageTable *> languageNameToTable = {
    {u"english", &messageTableEnglish},
    {u"japanese", &messageTableJapanese},
    {u"czech", &messageTableCzech},
    {u"hungarian", &messageTableHungarian},
    {u"turkish", &messageTableTurkish},
    {u"simplifiedchinese", &messageTableSimplifiedChinese},
    {u"traditionalchinese", &messageTableTraditionalChinese},
    {u"korean", &messageTableKorean},
    {u"french", &messageTableFrench},
    {u"german", &messageTableGerman},
    {u"italian", &messageTableItalian},
    {u"spanish", &messageTableSpanish},
    {u"portuguese", &messageTablePortuguese},
    {u"dutch", &messageTableDutch},
    {u"danish", &messageTableDanish},
    {u"norwegian", &messageTableNorwegian},
    {u"swedish", &messageTableSwedish},
    {u"finnish", &messageTableFinnish},
    {u"polish", &messageTablePolish},
    {u"brazilian", &messageTableBrazilian},
    {u"catalan", &messageTableCatalan},
    {u"greek", &messageTableGreek},
    {u"russian", &messageTableRussian},
};

// Catches every exception because one leaving the initializer of the static below would leave it
// unset, and the next call would run the choice again.
const MessageTable &selectMessageTable() {
    const MessageTable *current = &messageTableEnglish;
    try {
        const MessageTable *chosen = findMessageTable(getUILanguageName());
        if (chosen && chosen != current)
            current = chosen;
    } catch (...) {
        // English stays; the choice is not tried again.
    }
    return *current;
}

} // namespace

// A language change after the first call has no effect here.
const MessageTable &getCurrentMessageTable() {
    // A function-local static: one thread chooses, the others wait; afterwards no lock is taken.
    static const MessageTable &current = selectMessageTable();
    return current;
}

std::u16string getCurrentLanguageName() {
    const MessageTable *current = &getCurrentMessageTable();
    for (const auto &[name, table] : languageNameToTable)
        if (table == current)
            return std::u16string(name);
    // Reached only if the current table has no entry in the map.
    return u"english";
}

// A key that the table holds with an empty text returns that empty text; only a missing key goes
// on to English, and one missing there too gives an empty string.
std::u16string getMessage(const MessageTable &table, std::u16string_view key) {
    const std::u16string wanted(key);
    if (auto found = table.find(wanted); found != table.end())
        return found->second;
    if (auto found = messageTableEnglish.find(wanted); found != messageTableEnglish.end())
        return found->second;
    return {};
}

// Asks the platform on every call, unlike the table choice, which is kept.
std::u16string getUILanguageName() {
    const auto found = languageIdToName.find(platform::getUserDefaultUILanguage());
    return std::u16string(found == languageIdToName.end() ? u"english" : found->second);
}

// Returns null for an unknown name instead of English, so callers must check.
const MessageTable *findMessageTable(std::u16string_view name) {
    const auto found = languageNameToTable.find(name);
    return found == languageNameToTable.end() ? nullptr : found->second;
}
