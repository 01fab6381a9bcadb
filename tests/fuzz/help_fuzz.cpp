// Random-mutation run over the help archive reader and the help window's page loading: mutated copies of real
// archives and compiled help files made at start, each read as the viewer reads them; then help files compiled with
// chmcmd from mutated pages, style sheets and images, so that the window loads broken content the reader passes.
// Meant for the sanitizer build: a finding ends the run with the sanitizer's report, and the input is left in
// FOLDER/last-input.
//   help_fuzz [--inputs N] [--page-inputs N] [--seed S] [--keep FOLDER]
//   help_fuzz --replay FILE      reads one input again (an archive when it starts with "PK")
#include "common/StringUtility.h"
#include "platform/help/HelpWindow.h"
#include "tests/TestSupport.h"
#include "tests/fuzz/Mutator.h"
#include "tests/help/HelpFiles.h"
#include "viewer/Help.h"
#include "viewer/ZipAccess.h"

#include <QApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::Mutator;
using testsupport::ZipEntry;

long opened = 0; // inputs that were read as an archive or shown as a help file, not refused

void readArchive(const std::string &path, const std::string &unpackFolder) {
    if (auto zip = ZipAccess::create(fromUtf8(path))) {
        ++opened;
        std::string bytes;
        zip->readEntry(u"vr500help_english.chm", bytes); // looked up before any list
        zip->getEntryTime(u"vr500help_english.chm");
        int read = 0;
        for (const std::u16string &name : zip->getEntryNames()) {
            if (++read > 16)
                break;
            zip->readEntry(name, bytes);
            zip->getEntryTime(name);
        }
        for (const auto &entry : zip->getEntryMap())
            zip->readEntryAt(entry.second, bytes);
    }
    Help().extractFile(u"english", fromUtf8(path), fromUtf8(unpackFolder));
    std::filesystem::remove_all(unpackFolder);
}

void readHelpFile(platform::HelpWindow &window, const std::string &path) {
    if (!window.showTopic(path, "/qelmadoc/IDH_A.htm"))
        return;
    ++opened;
    window.toPlainText();
    window.loadResource(QTextDocument::ImageResource, QUrl("images/dot.png"));
    window.loadResource(QTextDocument::StyleSheetResource, QUrl("style.css"));
    emit window.anchorClicked(QUrl("IDH_B.htm"));
    window.toPlainText();
}

} // namespace

int main(int argc, char **argv) {
    long inputs = 2000;
    long pageInputs = 0;
    unsigned seed = 1;
    std::string keep;
    std::string replay;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--inputs") == 0)
            inputs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--page-inputs") == 0)
            pageInputs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = argv[i + 1];
        else if (std::strcmp(argv[i], "--replay") == 0)
            replay = argv[i + 1];
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Broken pages make Qt warn at every input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    testsupport::TempDir work;
    if (keep.empty())
        keep = work.path();
    if (!replay.empty()) {
        platform::HelpWindow window;
        if (testsupport::readWholeFile(replay).starts_with("PK"))
            readArchive(replay, work.path() + "/unpacked/");
        else
            readHelpFile(window, replay);
        std::printf("replayed %s, findings: 0\n", replay.c_str());
        return 0;
    }

    const std::string english = testsupport::compileSampleHelpFile(work.path(), "english");
    const std::string japanese = testsupport::compileSampleHelpFile(work.path(), "japanese");
    const std::string chm = testsupport::readWholeFile(english);
    std::vector<std::string> archives;
    for (const auto &entries : std::vector<std::vector<ZipEntry>>{
             {{"vr500help_english.chm", chm}, {"vr500help_japanese.chm", testsupport::readWholeFile(japanese)}},
             {{"docs/", "", true},
              {"Docs/Inner.HTM", "inner"},
              {"../english.chm", "slip"},
              {std::string(300, 'l') + "_english.chm", "long"},
              {"bad_english.chm", std::string(3000, 'b'), false, true},
              {"vr500help_english.chm", "short"}}}) {
        const std::string path = work.path() + "/seed.hlz";
        testsupport::writeZip(path, entries);
        archives.push_back(testsupport::readWholeFile(path));
    }

    Mutator mutator(seed);
    platform::HelpWindow window;
    const std::string input = keep + "/last-input";
    long archivesTried = 0;
    long helpFilesTried = 0;
    for (long i = 0; i < inputs; ++i) {
        const bool archive = i % 2 == 0;
        testsupport::writeWholeFile(input, mutator.mutate(archive ? archives[(i / 2) % archives.size()] : chm));
        if (archive) {
            readArchive(input, work.path() + "/unpacked/");
            ++archivesTried;
        } else {
            readHelpFile(window, input);
            ++helpFilesTried;
        }
    }
    long pagesTried = 0;
    const std::vector<testsupport::HelpPage> pages = testsupport::samplePages("english");
    for (long i = 0; i < pageInputs; ++i) {
        std::vector<testsupport::HelpPage> mutated = pages;
        testsupport::HelpPage &page = mutated[static_cast<size_t>(i) % mutated.size()];
        page.bytes = page.name.ends_with(".png") ? mutator.mutate(page.bytes) : mutator.mutateText(page.bytes);
        try {
            testsupport::compileHelpFile(input, mutated);
        } catch (const std::exception &) {
            continue; // chmcmd took no file of it
        }
        readHelpFile(window, input);
        ++pagesTried;
    }
    const long tried = archivesTried + helpFilesTried + pagesTried;
    std::printf(
        "inputs tried: %ld (archives %ld, help files %ld, compiled pages %ld), opened %ld, refused %ld, seed %u, "
        "findings: 0\n",
        tried, archivesTried, helpFilesTried, pagesTried, opened, tried - opened, seed);
    return 0;
}
