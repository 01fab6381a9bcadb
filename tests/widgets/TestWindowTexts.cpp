// Every text of the viewer's windows is whole in each of the 23 languages of the catalog, at 96 and 192 dpi: each
// language's windows in a process of its own (the catalog chooses once per process), measured in the window's own
// font against the width the text gets. And Qt's own buttons speak the catalog's language.
#include "catalog/LanguageLocale.h"
#include "common/StringUtility.h"
#include "tests/CatalogLanguages.h"
#include "tests/TestSupport.h"
#include "tests/widgets/ViewerHistory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Every line window_texts prints for one language: the main window as it opens and at its smallest, the settings
// dialog and the detail dialog.
constexpr size_t linesPerLanguage = 21;

std::vector<std::string> environment(const std::u16string &language, int dpi, const std::string &runtime) {
    return {"LC_ALL=" + localeOfLanguage(language) + ".UTF-8",
            "LANGUAGE=",
            "QT_QPA_PLATFORM=offscreen",
            "QT_FONT_DPI=" + std::to_string(dpi),
            "XDG_RUNTIME_DIR=" + runtime,
            "XDG_CONFIG_HOME=" + runtime};
}

struct LanguageRun {
    std::u16string language;
    int dpi;
    std::string log;
    pid_t pid;
};

TEST(WindowTexts, EveryTextIsWholeInEveryLanguageAtBothResolutions) {
    ViewerHistory history;
    // Five digits in the count.
    history.addJobs(10000);
    testsupport::TempDir files;
    std::vector<LanguageRun> runs;
    for (const int dpi : {96, 192}) {
        for (const std::u16string &language : testsupport::catalogLanguages) {
            const std::string log = files.path() + "/" + toUtf8(language) + "-" + std::to_string(dpi) + ".log";
            const pid_t pid = testsupport::spawnProcess({testsupport::binaryPath("window_texts"), history.printer}, log,
                                                        environment(language, dpi, files.path()));
            runs.push_back({language, dpi, log, pid});
        }
    }
    for (const LanguageRun &run : runs) {
        SCOPED_TRACE(toUtf8(run.language) + " at " + std::to_string(run.dpi) + " dpi");
        ASSERT_EQ(testsupport::waitProcess(run.pid), 0) << testsupport::readWholeFile(run.log);
        std::istringstream lines(testsupport::readWholeFile(run.log));
        size_t count = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string window, control;
            int needed = 0, given = 0, whole = 0;
            if (!(fields >> window >> control >> needed >> given >> whole))
                continue; // a warning of Qt's
            ++count;
            EXPECT_LE(needed, given) << line;
            EXPECT_EQ(whole, 1) << line;
        }
        EXPECT_EQ(count, linesPerLanguage) << testsupport::readWholeFile(run.log);
    }
}

std::vector<std::string> qtTexts(const std::u16string &language) {
    testsupport::ScopedRoot root;
    testsupport::TempDir files;
    const auto result = testsupport::runProcess({testsupport::binaryPath("window_texts"), "qt"},
                                                environment(language, 96, files.path()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> texts;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("question ", 0) == 0 || line.rfind("picker ", 0) == 0)
            texts.push_back(line);
    return texts;
}

// The Japanese help tells the user to press はい or いいえ; the folder picker is Qt's own.
TEST(WindowTexts, QtsOwnButtonsSpeakTheCatalogsLanguage) {
    EXPECT_EQ(qtTexts(u"japanese"), (std::vector<std::string>{"question はい(&Y)", "question いいえ(&N)",
                                                              "picker 選択(&C)", "picker キャンセル"}));
    EXPECT_EQ(qtTexts(u"english"),
              (std::vector<std::string>{"question &Yes", "question &No", "picker &Choose", "picker Cancel"}));
    // Qt has no Swedish translation: English.
    EXPECT_EQ(qtTexts(u"swedish"),
              (std::vector<std::string>{"question &Yes", "question &No", "picker &Choose", "picker Cancel"}));
}

} // namespace
