// The help archive the build makes: every language of the catalog finds its help file in it as the viewer looks it
// up, with both topics, and the pages name the window's texts in that language.
#include "catalog/MessageCatalog.h"
#include "common/StringUtility.h"
#include "platform/help/ChmFile.h"
#include "tests/TestSupport.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/ZipAccess.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <regex>
#include <set>

using testsupport::ScopedRoot;
using testsupport::TempDir;

namespace {

// VR500_BINARY_DIR has to be a string literal supplied by the build: the compiler joins it with
// the literal that follows it.
const std::string archive = VR500_BINARY_DIR "/vr500hlp.hlz";
const std::string mainTopic = "/qelmadoc/IDH_FAXHISTORY_DLG.htm";
const std::string settingsTopic = "/qelmadoc/IDH_SAVESETTINGS_DLG.htm";

// One row for each language, used as the parameter of the tests below. The name serves as the key
// into the message catalog, as the part of the help file's name that is looked for, and as the
// name of the test, so it has to consist of plain letters.
struct LanguageHelp {
    const char16_t *name;
    uint32_t lcid;         // on the help file's header, as chmcmd's Language= line gives it
    const char *qtLocale;  // the locale whose Qt base translation names the Yes and No buttons
    bool qtTranslated;     // Qt 6.4 has a base translation for it; the buttons are English otherwise
    const char *mainTitle; // of the main window's topic
    const char *settingsTitle;
};

// A new language needs a row here and a higher count in the last test. No name may occur in the
// help file name of another language, because a file is picked by the name it contains. The titles
// are compared byte for byte, punctuation included, as in the French "Corvane :".
const LanguageHelp languages[] = {
    {u"english", 0x409, "en_US", true, "Corvane: Fax Transmission Log", "Corvane: Saving Settings of TX Results"},
    {u"japanese", 0x411, "ja_JP", true, "Corvane: ファクス送信履歴", "Corvane: 送信結果の保存設定"},
    {u"czech", 0x405, "cs_CZ", true, "Corvane: Protokol odeslaných faxů",
     "Corvane: Nastavení ukládání výsledků odeslání"},
    {u"hungarian", 0x40E, "hu_HU", true, "Corvane: Faxküldési napló",
     "Corvane: Küldési eredmények mentésének beállításai"},
    {u"turkish", 0x41F, "tr_TR", true, "Corvane: Faks Gönderim Günlüğü",
     "Corvane: Gönderim Sonuçlarını Kaydetme Ayarları"},
    {u"simplifiedchinese", 0x804, "zh_CN", true, "Corvane: 传真发送日志", "Corvane: 发送结果保存设置"},
    {u"traditionalchinese", 0x404, "zh_TW", true, "Corvane: 傳真傳送記錄", "Corvane: 傳送結果儲存設定"},
    {u"korean", 0x412, "ko_KR", true, "Corvane: 팩스 전송 로그", "Corvane: 전송 결과 저장 설정"},
    {u"french", 0x40C, "fr_FR", true, "Corvane : Journal des transmissions de fax",
     "Corvane : Paramètres d'enregistrement des résultats de transmission"},
    {u"german", 0x407, "de_DE", true, "Corvane: Faxsendeprotokoll",
     "Corvane: Speichereinstellungen für Sendeergebnisse"},
    {u"italian", 0x410, "it_IT", true, "Corvane: Registro delle trasmissioni fax",
     "Corvane: Impostazioni di salvataggio dei risultati di trasmissione"},
    {u"spanish", 0x40A, "es_ES", true, "Corvane: Registro de transmisiones de fax",
     "Corvane: Configuración de guardado de resultados de transmisión"},
    {u"portuguese", 0x816, "pt_PT", false, "Corvane: Registo de transmissões de fax",
     "Corvane: Definições para guardar os resultados de transmissão"},
    {u"dutch", 0x413, "nl_NL", true, "Corvane: Logboek van faxverzendingen",
     "Corvane: Opslaginstellingen voor verzendresultaten"},
    {u"danish", 0x406, "da_DK", true, "Corvane: Log over faxafsendelser",
     "Corvane: Indstillinger for lagring af afsendelsesresultater"},
    {u"norwegian", 0x414, "nb_NO", false, "Corvane: Logg over sendte fakser",
     "Corvane: Innstillinger for lagring av sendingsresultater"},
    {u"swedish", 0x41D, "sv_SE", false, "Corvane: Logg över faxsändningar",
     "Corvane: Inställningar för att spara sändningsresultat"},
    {u"finnish", 0x40B, "fi_FI", true, "Corvane: Faksien lähetysloki", "Corvane: Lähetystulosten tallennusasetukset"},
    {u"polish", 0x415, "pl_PL", true, "Corvane: Dziennik wysyłania faksów",
     "Corvane: Ustawienia zapisywania wyników wysyłania"},
    {u"brazilian", 0x416, "pt_BR", true, "Corvane: Registro de transmissões de fax",
     "Corvane: Configurações para salvar os resultados de transmissão"},
    {u"catalan", 0x403, "ca_ES", true, "Corvane: Registre de transmissions de fax",
     "Corvane: Configuració del desament dels resultats de transmissió"},
    {u"greek", 0x408, "el_GR", false, "Corvane: Αρχείο καταγραφής αποστολών φαξ",
     "Corvane: Ρυθμίσεις αποθήκευσης αποτελεσμάτων αποστολής"},
    {u"russian", 0x419, "ru_RU", true, "Corvane: Журнал передачи факсов",
     "Corvane: Параметры сохранения результатов передачи"},
};

// GoogleTest finds this function through the namespace of the type and prints a failing parameter
// as its language; without it the message would show the raw bytes of the struct.
void PrintTo(const LanguageHelp &language, std::ostream *out) {
    *out << toUtf8(language.name);
}

// HTML text as a reader sees it: entities decoded, every run of blanks and line breaks one blank.
std::string plainText(const std::string &html) {
    std::string text = std::regex_replace(html, std::regex(R"(\s+)"), " ");
    // "&amp;" comes last. Decoded first, "&amp;lt;" would turn into "&lt;" and then into "<",
    // though a reader of the page sees "&lt;".
    for (const auto &[entity, character] : std::initializer_list<std::pair<const char *, const char *>>{
             {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}})
        text = std::regex_replace(text, std::regex(entity), character);
    return text;
}

// Gives an empty string when the page has no title, which then fails the comparison with the
// expected one.
std::string titleOf(const std::string &page) {
    std::smatch match;
    // The dot of the pattern does not match a line break, so a title broken over two lines is
    // found only after flattening. The match points into this string, which therefore has to live
    // until the title is copied out.
    const std::string flat = std::regex_replace(page, std::regex(R"(\s+)"), " ");
    return std::regex_search(flat, match, std::regex("<title>(.*?)</title>")) ? plainText(match[1]) : std::string();
}

// The texts a page sets apart: the window's names (class "ui") or, with italics, values and answers.
std::vector<std::string> markedTexts(const std::string &page, const std::string &marker) {
    const std::string flat = std::regex_replace(page, std::regex(R"(\s+)"), " ");
    // The text ends at the next tag: class="ui">Log</b> gives "Log", and a text with a tag inside
    // gives the part before that tag. The marker goes into the pattern unescaped, so it must hold
    // no characters with a meaning in a regular expression unless that is wanted.
    const std::regex pattern(marker + "([^<]*)<");
    std::vector<std::string> texts;
    // The iterator refers to both the flattened text and the pattern, so neither may be a
    // temporary.
    for (auto it = std::sregex_iterator(flat.begin(), flat.end(), pattern); it != std::sregex_iterator(); ++it)
        texts.push_back(plainText((*it)[1]));
    return texts;
}
std::vector<std::string> uiTexts(const std::string &page) {
    // This matches where the class is the last attribute of its tag and "ui" is its whole value.
    return markedTexts(page, R"(class="ui">)");
}

// A control's name as a page gives it: without its access key ("&Log", "送信履歴(&L)", "はい(Y)") and without
// the colon and blanks that end a label.
std::string nameOf(std::string text) {
    // Takes away "(&L)" and "(Y)" together with one blank before them, the form used where the key
    // is no letter of the name itself.
    text = std::regex_replace(text, std::regex(R"( ?\(&?[A-Za-z0-9]\))"), "");
    // Turns "&Log" into "Log", and a doubled "&&" into the single "&" it stands for.
    text = std::regex_replace(text, std::regex("&(.)"), "$1");
    // The full-width colon is several bytes in UTF-8. As an alternative of its own it matches as a
    // whole; inside a character class its bytes would count one by one.
    text = std::regex_replace(text, std::regex("(\\s|:|：)+$"), "");
    return text;
}

// Both names have been through nameOf, so they compare directly with names taken from a page or
// the catalog.
struct QtButtons {
    std::string yes;
    std::string no;
};

// The Yes and No of a question box as Qt's base translation of the language names them.
QtButtons qtButtons(const LanguageHelp &language) {
    QTranslator translator;
    const bool loaded = translator.load(QLocale(QString::fromLatin1(language.qtLocale)), "qtbase", "_",
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // This fails in both directions: when a translation the table counts on is missing, and when
    // one is found for a language marked as having none. The table and the installed Qt have to
    // agree, since the pages name the buttons as Qt shows them.
    EXPECT_EQ(loaded, language.qtTranslated) << language.qtLocale;
    const auto text = [&](const char *source) {
        // Context and source text have to match Qt's own, the "&" included. Without a translation
        // the result is empty and the English source is used, so "&Yes" becomes "Yes".
        const QString translated = translator.translate("QPlatformTheme", source);
        return nameOf((translated.isEmpty() ? QString::fromLatin1(source) : translated).toStdString());
    };
    return {text("&Yes"), text("&No")};
}

// An unknown language gives an empty string; otherwise the text comes back without access key and
// closing colon, ready to compare.
std::string catalogName(const std::u16string &language, const char16_t *key) {
    const MessageTable *table = findMessageTable(language);
    return table ? nameOf(toUtf8(getMessage(*table, key))) : std::string();
}

// Each language and test gets a fresh folder, so a help file unpacked for one language cannot be
// mistaken for the result of another.
class HelpArchiveTest : public ::testing::TestWithParam<LanguageHelp> {
protected:
    std::u16string language() const { return GetParam().name; }
    // The language's help file, unpacked from the built archive as the viewer unpacks it; empty when none.
    std::string unpack() {
        return toUtf8(Help().extractFile(language(), fromUtf8(archive), fromUtf8(dir.path() + "/")));
    }
    std::string topic(const platform::ChmFile &file, const std::string &path) {
        std::string page;
        // ASSERT cannot be used in a function that returns a value. A failed read is reported with
        // its path, and the test goes on with the page as it is.
        EXPECT_TRUE(file.read(path, page)) << path;
        return page;
    }

    ScopedRoot root;
    TempDir dir;
};

TEST_P(HelpArchiveTest, FindsItsHelpFileWithBothTopicsTitledInItsLanguage) {
    ASSERT_NE(findMessageTable(language()), nullptr) << "not a language of the catalog";
    const std::string path = unpack();
    // The whole file name is compared, not just the part that names the language.
    ASSERT_EQ(path, dir.path() + "/vr500help_" + toUtf8(language()) + ".chm");
    const std::string bytes = testsupport::readWholeFile(path);
    // The language number takes the four bytes 0x14 to 0x17, so the file needs at least 0x18 bytes
    // before they are read.
    ASSERT_GE(bytes.size(), 0x18u);
    uint32_t lcid = 0;
    // The number is stored with its lowest byte first, so the loop starts at the highest one. For
    // English the bytes 09 04 00 00 are read as 00, 00, 04, 09 and give 0x409. The cast keeps
    // bytes from 0x80 up from being sign-extended.
    for (int i = 3; i >= 0; --i)
        lcid = lcid << 8 | static_cast<unsigned char>(bytes[0x14 + i]);
    EXPECT_EQ(lcid, GetParam().lcid);

    const std::unique_ptr<platform::ChmFile> file = platform::ChmFile::open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(titleOf(topic(*file, mainTopic)), GetParam().mainTitle);
    const std::string settingsTitle = titleOf(topic(*file, settingsTopic));
    EXPECT_EQ(settingsTitle, GetParam().settingsTitle);
    // The settings topic is named after the dialog it helps with.
    const std::string dialogTitle = catalogName(language(), u"history_setting_title");
    // Compares the end of the topic's title with the dialog's title, which leaves the leading
    // "Corvane: " aside. Were the topic's title the shorter one, std::min makes the start 0
    // instead of letting the subtraction wrap, and the mismatch is reported rather than thrown.
    EXPECT_EQ(settingsTitle.substr(settingsTitle.size() - std::min(settingsTitle.size(), dialogTitle.size())),
              dialogTitle);
    EXPECT_TRUE(file->contains("/qelmadoc/images/mainwindow.png"));
    EXPECT_TRUE(file->contains("/qelmadoc/style.css"));
}

TEST_P(HelpArchiveTest, PagesNameTheWindowsTextsOfTheLanguage) {
    const std::string path = unpack();
    ASSERT_FALSE(path.empty());
    const std::unique_ptr<platform::ChmFile> file = platform::ChmFile::open(path);
    ASSERT_NE(file, nullptr);
    const std::string mainPage = topic(*file, mainTopic);
    const std::string settingsPage = topic(*file, settingsTopic);

    const QtButtons buttons = qtButtons(GetParam());
    // Everything a page may name as part of the window: the texts of the language's catalog and
    // the two buttons, whose names come from Qt. Both sides of the comparison go through nameOf,
    // so access keys and closing colons do not matter.
    std::set<std::string> names{buttons.yes, buttons.no};
    for (const auto &entry : *findMessageTable(language()))
        names.insert(nameOf(toUtf8(entry.second)));
    for (const std::string *page : {&mainPage, &settingsPage}) {
        for (const std::string &text : uiTexts(*page)) {
            // A menu command is named with its menu: "Document > Sent Image".
            std::string rest = text;
            // For "Document > Sent Image" the separator is found at 8: "Document" is checked, the
            // rest from 11 on is "Sent Image", and the loop ends. The last part is checked after
            // the loop, which is also where a text without a menu goes.
            for (auto at = rest.find(" > "); at != std::string::npos; at = rest.find(" > ")) {
                EXPECT_EQ(names.count(nameOf(rest.substr(0, at))), 1u) << text;
                rest = rest.substr(at + 3);
            }
            EXPECT_EQ(names.count(nameOf(rest)), 1u) << "not a text of the window: " << text;
        }
    }

    // The columns in the window's order, one after another.
    std::vector<std::string> columns;
    // The keys come from the viewer's own list, so a change to its columns changes what the page
    // has to say.
    for (const std::u16string &key : FaxHistoryViewData::mainColumnKeys())
        columns.push_back(catalogName(language(), key.c_str()));
    const std::vector<std::string> mainNames = uiTexts(mainPage);
    // std::search wants the columns as one unbroken run. Other marked texts may stand before or
    // after them, but one in between makes the test fail.
    const bool inOrder =
        std::search(mainNames.begin(), mainNames.end(), columns.begin(), columns.end()) != mainNames.end();
    EXPECT_TRUE(inOrder) << "the eight columns are not named in the window's order";

    // The question's buttons, wherever the page names them.
    const auto named = [](const std::string &page, const std::string &name) {
        std::vector<std::string> texts = uiTexts(page);
        const std::vector<std::string> italic = markedTexts(page, "<i>");
        texts.insert(texts.end(), italic.begin(), italic.end());
        // Whole names are compared, not parts: "はい(Y)" on a page matches the button "はい", while a
        // longer sentence that contains the word does not.
        return std::any_of(texts.begin(), texts.end(), [&](const std::string &text) { return nameOf(text) == name; });
    };
    EXPECT_TRUE(named(mainPage, buttons.yes)) << buttons.yes;
    EXPECT_TRUE(named(settingsPage, buttons.no)) << buttons.no;
    EXPECT_TRUE(named(settingsPage, catalogName(language(), u"history_ok")));
    EXPECT_TRUE(named(settingsPage, catalogName(language(), u"history_cancel")));
}

// GoogleTest wants these names unique and made of letters and digits, which the language names
// are.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, HelpArchiveTest, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<LanguageHelp> &info) { return toUtf8(info.param.name); });

// Looks at the archive as a whole, where the tests above see one language at a time. Each of them
// needs a file of its own language, so with as many entries as languages, and one language matched
// by each entry, none is left over or doubled.
TEST(HelpArchiveEntriesTest, HoldOneHelpFileForEachLanguageThatNoOtherLanguageMatches) {
    ASSERT_EQ(std::size(languages), 23u);
    const std::unique_ptr<ZipAccess> zip = ZipAccess::create(fromUtf8(archive));
    ASSERT_NE(zip, nullptr);
    const std::vector<std::u16string> entries = zip->getEntryNames();
    EXPECT_EQ(entries.size(), std::size(languages));
    for (const std::u16string &entry : entries) {
        // The comparison keeps case, so the archive's entries have to carry the language in lower
        // case. An entry that matched two languages could be unpacked for the wrong one.
        const auto matching = std::count_if(std::begin(languages), std::end(languages), [&](const LanguageHelp &l) {
            return entry.find(l.name) != std::u16string::npos;
        });
        EXPECT_EQ(matching, 1) << toUtf8(entry);
    }
}

} // namespace
