// Qt's own texts (a question's buttons, the folder picker) in the language of the message catalog: the base
// translation Qt ships for the locale each catalog language stands for.
#include "catalog/LanguageLocale.h"
#include "common/StringUtility.h"
#include "platform/gui/QtTranslation.h"
#include "tests/CatalogLanguages.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Qt's texts are English already, and Qt 6.4's translations have no file for the other four: their buttons stay
// English.
const std::set<std::u16string> withoutQtTranslation = {u"english", u"swedish", u"norwegian", u"portuguese", u"greek"};

TEST(QtTranslation, EveryCatalogLanguageButEnglishAndFourOthersGetsQtsOwnTexts) {
    for (const std::u16string &name : testsupport::catalogLanguages) {
        const std::string locale = localeOfLanguage(name);
        QTranslator *translator = platform::installQtTranslation(locale);
        EXPECT_EQ(translator != nullptr, !withoutQtTranslation.count(name)) << locale;
        if (name == u"japanese") {
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf16(u"はい(&Y)"));
        }
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    // No neighbour's file stands in: Bokmål has none, although Qt has Nynorsk.
    EXPECT_EQ(platform::installQtTranslation("nb"), nullptr);
    EXPECT_EQ(platform::installQtTranslation(""), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

} // namespace
