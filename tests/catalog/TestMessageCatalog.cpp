/*
 * Checks the message tables against the English one, the lookup with its fallback, the mapping of
 * locales to language ids, and the language a process picks from its environment. A pick cannot be
 * undone within a process, so the environment cases start catalog_probe as a child and parse the
 * lines it prints. The table tests name their table directly and need no child. The last test
 * changes this process's own environment to show that the first pick stays.
 */
#include "catalog/LanguageLocale.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageTables.h"
#include "platform/UserLanguage.h"
#include "tests/CatalogLanguages.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<std::u16string> &languageNames = testsupport::catalogLanguages;

// Cuts each UTF-16 unit down to one char, which is right only for ASCII such as keys and language
// names; message texts would be garbled.
std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    // substr clips at the end of the text, so a text shorter than the prefix compares unequal
    // instead of failing.
    return text.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::u16string_view text, std::u16string_view suffix) {
    // The size check has to come first: for a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

TEST(MessageTables, EveryTableHasTheEnglishKeysAndKeepsTheRules) {
    ASSERT_EQ(messageTableEnglish.size(), 99u);
    for (const auto &name : languageNames) {
        SCOPED_TRACE(narrow(name));
        const MessageTable *table = findMessageTable(name);
        // The table is dereferenced from here on, so a missing one must end the test.
        ASSERT_NE(table, nullptr);
        // Equal sizes, together with finding each English key below, prove that the key sets are
        // the same. The count alone would miss a renamed key.
        EXPECT_EQ(table->size(), 99u);
        const bool marksAccessKeys = name == u"english" || name == u"japanese";
        for (const auto &[key, english] : messageTableEnglish) {
            SCOPED_TRACE(narrow(key));
            const auto found = table->find(key);
            ASSERT_NE(found, table->end());
            const std::u16string &text = found->second;
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find_first_of(u"\t\r\n"), std::u16string::npos);
            EXPECT_LE(text.size(), 177u);
            const bool hasAmpersand = text.find(u'&') != std::u16string::npos;
            // The comparison works both ways: a menu text of English or Japanese without an
            // ampersand fails, and so does an ampersand in any other text.
            EXPECT_EQ(hasAmpersand, marksAccessKeys && startsWith(key, u"menu_"));
            if (startsWith(key, u"documentbox_")) {
                EXPECT_NE(text.find(u"Stowbin"), std::u16string::npos);
            }
        }
        EXPECT_EQ(table->at(u"history_title"), u"Corvane");
        EXPECT_EQ(table->at(u"status_tool_title"), u"Mirrane");
        for (const char16_t *key : {u"history_total", u"history_detail_destination_total"}) {
            const std::u16string &text = table->at(key);
            // The ending depends on the language: English and Japanese have a colon and a space,
            // the two Chinese tables the full-width colon, the others a bare colon.
            if (marksAccessKeys)
                EXPECT_TRUE(endsWith(text, u": ")) << narrow(key);
            else if (name == u"simplifiedchinese" || name == u"traditionalchinese")
                EXPECT_TRUE(endsWith(text, u"\uFF1A")) << narrow(key);
            else
                EXPECT_TRUE(endsWith(text, u":")) << narrow(key);
        }
    }
}

TEST(MessageTables, JapaneseMenusPutTheAccessKeyInParentheses) {
    for (const auto &[key, text] : messageTableJapanese) {
        if (!startsWith(key, u"menu_"))
            continue;
        // A text shorter than four units would make size() - 4 wrap. "閉じる(&X)" has 7 units, so
        // substr(3, 2) gives "(&" and the last unit is the closing parenthesis.
        ASSERT_GE(text.size(), 4u) << narrow(key);
        EXPECT_EQ(text.substr(text.size() - 4, 2), u"(&") << narrow(key);
        EXPECT_EQ(text.back(), u')') << narrow(key);
    }
}

TEST(MessageTables, GivenTextsAreExact) {
    struct Given {
        const MessageTable &table;
        std::u16string_view key;
        std::u16string_view text;
    };
    const Given given[] = {
        {messageTableEnglish, u"history_total", u"Total Number of Logs: "},
        {messageTableEnglish, u"history_detail_destination_total", u"Total Number of Destinations: "},
        {messageTableEnglish, u"success", u"Completed"},
        {messageTableEnglish, u"error", u"Failed"},
        {messageTableEnglish, u"menu_log_exit", u"E&xit"},
        {messageTableJapanese, u"menu_log_exit", u"閉じる(&X)"},
        {messageTableGerman, u"menu_log_exit", u"Verlassen"},
        {messageTableJapanese, u"history_total", u"送信履歴 計: "},
        {messageTableFrench, u"history_total", u"Nombre total de journaux :"},
        {messageTableSimplifiedChinese, u"history_total", u"日志总数："},
        {messageTableJapanese, u"success", u"正常終了"},
        {messageTableJapanese, u"error", u"異常終了"},
    };
    for (const auto &g : given)
        EXPECT_EQ(g.table.at(std::u16string(g.key)), g.text) << narrow(g.key);
}

TEST(MessageCatalog, LookupFallsBackToEnglishAndIsExact) {
    // A table with a single key shows the three outcomes: its own text, the English text for a key
    // it lacks, and an empty text for a key English lacks too. "Success" falls in the last group
    // because letter case counts.
    const MessageTable partial = {{u"success", u"Fertig"}};
    EXPECT_EQ(getMessage(partial, u"success"), u"Fertig");
    EXPECT_EQ(getMessage(partial, u"error"), u"Failed");
    EXPECT_EQ(getMessage(partial, u"Success"), u"");
    EXPECT_EQ(getMessage(partial, u""), u"");
    EXPECT_EQ(getMessage(messageTableJapanese, u"fax_wait_unreachable"), u"");
    EXPECT_EQ(findMessageTable(u"English"), nullptr);
    EXPECT_EQ(findMessageTable(u"english"), &messageTableEnglish);
}

TEST(UserLanguage, LocalesMapToWindowsLanguageIds) {
    struct Case {
        const char *locale;
        uint16_t id;
    };
    // No locale, C and POSIX give US English, 0x0409, and so do "fr_SN" and "xx_YY". A bare
    // language gets a default country: "de" gives 0x0407, while "de_AT.UTF-8@euro" gives 0x0C07,
    // its codeset and modifier ignored. A hyphen separates the country as well as an underscore
    // does.
    const Case cases[] = {
        {"", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809},
        {"ja_JP.UTF-8", 0x0411},
        {"ja", 0x0411},
        {"de_AT.UTF-8@euro", 0x0C07},
        {"de", 0x0407},
        {"de-CH", 0x0807},
        {"pt_BR.UTF-8", 0x0416},
        {"pt_PT", 0x0816},
        {"es_ES.UTF-8", 0x040A},
        {"es", 0x040A},
        {"es_MX", 0x080A},
        {"nb_NO.UTF-8", 0x0414},
        {"nn_NO.UTF-8", 0x0814},
        {"zh_CN.UTF-8", 0x0804},
        {"zh_TW.UTF-8", 0x0404},
        {"zh", 0x0804},
        {"fr_SN.UTF-8", 0x0409},
        {"xx_YY", 0x0409},
        {"sv_FI", 0x081D},
        {"el_GR.UTF-8", 0x0408},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::languageIdFromLocale(c.locale), c.id) << c.locale;
}

// One field for each line of the child's output; threads stays empty unless that mode was asked
// for.
struct Probe {
    std::string threads;
    std::string language;
    std::string success;
    std::string chosen;
};

// Cuts the first line off rest and returns it without its break: "a\nb" returns "a" and leaves
// "b". Without a break it returns what remains and empties rest, so calls past the end give empty
// strings.
std::string takeLine(std::string &rest) {
    const auto newline = rest.find('\n');
    std::string line = rest.substr(0, newline);
    rest = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
    return line;
}

// The choice is made once per process, so every case runs in a fresh one.
Probe probe(const std::vector<std::string> &env, bool threads = false) {
    std::vector<std::string> argv = {testsupport::binaryPath("catalog_probe")};
    if (threads)
        argv.push_back("threads");
    std::vector<std::string> fullEnv = env;
    // A locale variable the case does not set is passed as empty, so the outcome does not depend
    // on the locale of whoever runs the tests. The keys keep their "=", so that "LANGUAGE=ja" is
    // not taken for a given "LANG=".
    for (const char *cleared : {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="}) {
        const std::string key(cleared);
        bool given = false;
        for (const auto &e : env)
            given = given || e.rfind(key, 0) == 0;
        if (!given)
            fullEnv.push_back(key);
    }
    auto result = testsupport::runProcess(argv, fullEnv);
    // An ASSERT cannot stand here, since it returns without a value; a failed child is reported
    // and parsing goes on.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Probe p;
    // These calls must follow the order of the child's output, where the threads line, if asked
    // for, comes first.
    if (threads)
        p.threads = takeLine(result.output);
    p.language = takeLine(result.output);
    p.success = takeLine(result.output);
    p.chosen = takeLine(result.output);
    return p;
}

TEST(MessageCatalog, EachProcessChoosesItsLanguageFromTheLocale) {
    struct Case {
        std::vector<std::string> env;
        const char *language;
        const char *success; // null: any text but the English one
    };
    // LC_MESSAGES and LC_ALL each override LANG. In "xx:fr:ja" the unknown xx is skipped and
    // French wins; in "xx::yy" no entry is known, so LANG decides. A locale without a table of its
    // own, such as nn_NO, ends in English.
    const Case cases[] = {
        {{}, "english", "Completed"},
        {{"LANG=C"}, "english", "Completed"},
        {{"LANG=ja_JP.UTF-8"}, "japanese", "正常終了"},
        {{"LANG=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"}, "japanese", "正常終了"},
        {{"LANG=ja_JP.UTF-8", "LC_ALL=C"}, "english", "Completed"},
        {{"LANG=es_ES.UTF-8"}, "spanish", nullptr},
        {{"LANG=nn_NO.UTF-8"}, "english", "Completed"},
        {{"LANG=zh_MO.UTF-8"}, "english", "Completed"},
        {{"LANG=pt_BR.UTF-8"}, "brazilian", nullptr},
        {{"LANG=pt_PT.UTF-8"}, "portuguese", nullptr},
        {{"LANG=de_AT.UTF-8"}, "german", nullptr},
        // LANGUAGE, as desktop sessions set it: its first known entry, but never in the C locale.
        {{"LANG=en_US.UTF-8", "LANGUAGE=ja_JP:en"}, "japanese", "正常終了"},
        {{"LANG=de_DE.UTF-8", "LANGUAGE=xx:fr:ja"}, "french", nullptr},
        {{"LANG=ja_JP.UTF-8", "LANGUAGE=xx::yy"}, "japanese", "正常終了"},
        {{"LANG=ja_JP.UTF-8", "LANGUAGE=en:ja"}, "english", "Completed"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=pt_BR:pt"}, "brazilian", nullptr},
        {{"LANG=C", "LANGUAGE=ja"}, "english", "Completed"},
        {{"LANG=C.UTF-8", "LANGUAGE=ja"}, "english", "Completed"},
        {{"LANGUAGE=ja"}, "english", "Completed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.env.empty() ? std::string("no locale") : c.env.back());
        const Probe p = probe(c.env);
        EXPECT_EQ(p.language, c.language);
        EXPECT_EQ(p.chosen, c.language);
        if (c.success)
            EXPECT_EQ(p.success, c.success);
        else
            EXPECT_NE(p.success, "Completed");
    }
}

// Qt's own texts are looked up by these locales; each one, as the user's locale, chooses its own language again.
TEST(LanguageLocale, EachLanguageStandsForALocaleThatChoosesIt) {
    for (const std::u16string &name : languageNames) {
        const std::string locale = localeOfLanguage(name);
        ASSERT_FALSE(locale.empty()) << narrow(name);
        // The round trip for "norwegian": its locale is "nb", the child gets LANG=nb.UTF-8, and it
        // must choose "norwegian" again.
        const Probe p = probe({"LANG=" + locale + ".UTF-8"});
        EXPECT_EQ(p.chosen, narrow(name)) << locale;
    }
    EXPECT_EQ(localeOfLanguage(u"brazilian"), "pt_BR");
    EXPECT_EQ(localeOfLanguage(u"simplifiedchinese"), "zh_CN");
    EXPECT_EQ(localeOfLanguage(u"traditionalchinese"), "zh_TW");
    // Bokmål, which the catalog's Norwegian is; Nynorsk stays English.
    EXPECT_EQ(localeOfLanguage(u"norwegian"), "nb");
    EXPECT_EQ(localeOfLanguage(u"English"), "");
    EXPECT_EQ(localeOfLanguage(u""), "");
}

TEST(MessageCatalog, ThreadsMakingTheFirstLookupAtOnceGetOneTable) {
    const Probe p = probe({"LANG=ko_KR.UTF-8"}, true);
    EXPECT_EQ(p.threads, "same");
    EXPECT_EQ(p.language, "korean");
    EXPECT_NE(p.success, "Completed");
}

TEST(MessageCatalog, TheChoiceIsMadeOncePerProcess) {
    ::setenv("LANG", "C", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    // This call fixes the table while LANG is C, which holds only if nothing in this process asked
    // for the current table earlier under another language.
    const MessageTable &first = getCurrentMessageTable();
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(&getCurrentMessageTable(), &first);
    // The two names part here: the UI language follows the LANG now in force, while the current
    // language stays with the table already chosen.
    EXPECT_EQ(getUILanguageName(), u"japanese");
    EXPECT_EQ(getCurrentLanguageName(), u"english");
    EXPECT_EQ(getMessage(*findMessageTable(u"english"), u"success"), u"Completed");
}

} // namespace
