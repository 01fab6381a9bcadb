// Random-mutation run over the preview program's page reading and sizing: byte, tag and page-chain mutations of a
// valid three-page fax (make_tiff, G4), each paged through every page and zoom as a person would, in the preview
// window offscreen. Meant for the sanitizer build: a finding ends the run with the sanitizer's report, and the input
// is left in FOLDER/last-input. With --processes each input runs in a child process of its own, J at once, so the
// run counts its crashes and the children's peak memory instead of ending at the first; the inputs that crashed are
// kept in FOLDER, and the one that took the most memory as FOLDER/peak-input.tif.
//   preview_fuzz [--inputs N] [--seed S] [--keep FOLDER] [--processes J]
//   preview_fuzz --replay FILE      pages through one input again (exit 0 shown, 10 not an image)
#include "tests/TestSupport.h"
#include "tests/TiffEditor.h"
#include "tests/fuzz/Mutator.h"
#include "tools/preview/ImagePages.h"
#include "tools/preview/PreviewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::Mutator;
using testsupport::TiffEditor;

// A mutated page chain may name many pages; the first ones show what the reader does with them.
constexpr int MAX_PAGES = 16;
constexpr int EXIT_NOT_AN_IMAGE = 10;
constexpr unsigned REPLAY_SECONDS = 300;

const uint16_t knownTags[] = {TIFFTAG_SUBFILETYPE,     TIFFTAG_IMAGEWIDTH,   TIFFTAG_IMAGELENGTH,
                              TIFFTAG_BITSPERSAMPLE,   TIFFTAG_COMPRESSION,  TIFFTAG_PHOTOMETRIC,
                              TIFFTAG_FILLORDER,       TIFFTAG_STRIPOFFSETS, TIFFTAG_ORIENTATION,
                              TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_ROWSPERSTRIP, TIFFTAG_STRIPBYTECOUNTS,
                              TIFFTAG_XRESOLUTION,     TIFFTAG_YRESOLUTION,  TIFFTAG_PLANARCONFIG,
                              TIFFTAG_RESOLUTIONUNIT,  TIFFTAG_PAGENUMBER,   TIFFTAG_TILEWIDTH,
                              TIFFTAG_TILELENGTH,      TIFFTAG_EXTRASAMPLES, TIFFTAG_SAMPLEFORMAT};

// One tag of one page given another value, count, type or number.
void mutateTag(Mutator &mutator, TiffEditor &tiff) {
    const std::vector<uint32_t> chain = tiff.directories();
    if (chain.empty())
        return;
    const std::vector<TiffEditor::Entry> entries = tiff.entries(chain[mutator.below(chain.size())]);
    if (entries.empty())
        return;
    const TiffEditor::Entry &entry = entries[mutator.below(entries.size())];
    const uint32_t value = mutator.below(2) ? mutator.boundaryValue() : static_cast<uint32_t>(mutator.below(65536));
    switch (mutator.below(6)) {
    case 0:
        tiff.write32(entry.at + 8, value);
        break;
    case 1:
        tiff.write16(entry.at + 8, static_cast<uint16_t>(value));
        break;
    case 2:
        tiff.write32(entry.at + 4, value);
        break;
    case 3:
        tiff.write16(entry.at + 2, static_cast<uint16_t>(mutator.below(20)));
        break;
    case 4:
        tiff.write16(entry.at, knownTags[mutator.below(std::size(knownTags))]);
        break;
    default: // a rational's numerator or denominator, or whatever the entry points to
        if (entry.value + 8 <= tiff.bytes().size())
            tiff.write32(entry.value + 4 * mutator.below(2), value);
        break;
    }
}

// One link of the page chain cut, looped back, pointed at another page or into the middle of the file.
void mutateChain(Mutator &mutator, TiffEditor &tiff) {
    const std::vector<uint32_t> chain = tiff.directories();
    if (chain.empty())
        return;
    const uint32_t directory = chain[mutator.below(chain.size())];
    const uint32_t size = static_cast<uint32_t>(tiff.bytes().size());
    uint32_t next = 0;
    switch (mutator.below(5)) {
    case 0:
        next = 0;
        break;
    case 1:
        next = directory;
        break;
    case 2:
        next = chain[mutator.below(chain.size())];
        break;
    case 3:
        next = chain[mutator.below(chain.size())] + mutator.below(24) - 12;
        break;
    default:
        next = static_cast<uint32_t>(mutator.below(static_cast<int>(size)));
        break;
    }
    if (mutator.below(6) == 0)
        tiff.write32(4, next); // the header's link to the first page
    else
        tiff.setNextDirectory(directory, next);
}

std::string mutateTiff(Mutator &mutator, const std::string &seed) {
    TiffEditor tiff(seed);
    const int kind = mutator.below(3);
    const int steps = 1 + mutator.below(3);
    for (int i = 0; i < steps; ++i) {
        try {
            if (kind == 1)
                mutateTag(mutator, tiff);
            else if (kind == 2)
                mutateChain(mutator, tiff);
        } catch (const std::runtime_error &) {
            // a link now leads past the end of the file: the step is left out
        }
    }
    if (kind == 0 || mutator.below(4) == 0)
        return mutator.mutate(tiff.bytes());
    return tiff.bytes();
}

// As a person pages through the file: every zoom on every page, then Next. False when it is not an image.
bool showEveryPage(const std::string &path) {
    ImagePages pages(QString::fromStdString(path));
    const int count = pages.open();
    if (count == 0)
        return false;
    PreviewWindow window(pages, count, "input.tif");
    window.resize(800, 900);
    window.show();
    auto *zoom = window.findChild<QComboBox *>("zoom");
    auto *next = window.findChild<QPushButton *>("next");
    for (int page = 0; page < std::min(count, MAX_PAGES); ++page) {
        for (int index = 1; index <= zoom->count(); ++index)
            zoom->setCurrentIndex(index % zoom->count()); // 100, 75, 50, 25 %, then fit
        next->click();
    }
    return true;
}

long peakMemoryKb() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string makeSeed(const std::string &folder) {
    const std::string path = folder + "/seed.tif";
    const auto made = testsupport::runProcess({testsupport::binaryPath("make_tiff"), path, "3"});
    if (made.exitCode != 0) {
        std::fprintf(stderr, "make_tiff failed: %s\n", made.output.c_str());
        std::exit(2);
    }
    return testsupport::readWholeFile(path);
}

// What ended a child that did not end well, from its exit and what it printed.
std::string causeOf(int status, const std::string &log) {
    if (log.find("hard rss limit") != std::string::npos)
        return "memory limit";
    if (log.find("SEGV") != std::string::npos || (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV))
        return "SIGSEGV";
    if (log.find("AddressSanitizer") != std::string::npos)
        return "AddressSanitizer";
    if (log.find("runtime error") != std::string::npos)
        return "UndefinedBehaviorSanitizer";
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

struct Child {
    std::string input;
    std::string log;
};

int runInProcesses(long inputs, unsigned seed, const std::string &keep, int processes, const std::string &program) {
    testsupport::TempDir work;
    const std::string seedBytes = makeSeed(work.path());
    Mutator mutator(seed);
    std::map<pid_t, Child> running;
    std::map<std::string, long> crashes;
    long crashed = 0, shown = 0, tried = 0, peak = 0;
    std::string peakInput;
    const auto reap = [&] {
        int status = 0;
        struct rusage usage {};
        const pid_t pid = ::wait4(-1, &status, 0, &usage);
        if (pid < 0)
            return;
        const Child child = running.at(pid);
        running.erase(pid);
        ++tried;
        if (usage.ru_maxrss > peak) {
            peak = usage.ru_maxrss;
            peakInput = child.input;
            std::filesystem::copy_file(child.input, keep + "/peak-input.tif",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        const bool ended = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == EXIT_NOT_AN_IMAGE);
        if (ended) {
            shown += WEXITSTATUS(status) == 0;
            std::filesystem::remove(child.input);
            std::filesystem::remove(child.log);
            return;
        }
        ++crashed;
        ++crashes[causeOf(status, testsupport::readWholeFile(child.log))];
    };
    for (long i = 0; i < inputs; ++i) {
        while (static_cast<int>(running.size()) >= processes)
            reap();
        const std::string input = keep + "/input-" + std::to_string(i) + ".tif";
        testsupport::writeWholeFile(input, mutateTiff(mutator, seedBytes));
        const std::string log = input + ".log";
        running[testsupport::spawnProcess({program, "--replay", input}, log)] = {input, log};
    }
    while (!running.empty())
        reap();
    std::printf("inputs tried: %ld, shown %ld, not an image %ld, crashed %ld", tried, shown, tried - shown - crashed,
                crashed);
    for (const auto &[cause, count] : crashes)
        std::printf(", %s %ld", cause.c_str(), count);
    std::printf("; peak memory of one input %ld MB (%s, kept as peak-input.tif); seed %u; inputs that crashed are in "
                "%s\nfindings: %ld\n",
                peak / 1024, std::filesystem::path(peakInput).filename().c_str(), seed, keep.c_str(), crashed);
    return crashed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    long inputs = 2000;
    unsigned seed = 1;
    int processes = 0;
    std::string keep;
    std::string replay;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--inputs") == 0)
            inputs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = argv[i + 1];
        else if (std::strcmp(argv[i], "--processes") == 0)
            processes = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--replay") == 0)
            replay = argv[i + 1];
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Damaged pages make Qt and libtiff warn at every input.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    if (processes > 0) {
        if (keep.empty()) {
            std::fprintf(stderr, "preview_fuzz: --processes needs --keep FOLDER\n");
            return 2;
        }
        std::filesystem::create_directories(keep);
        return runInProcesses(inputs, seed, keep, processes, std::filesystem::canonical("/proc/self/exe"));
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    if (!replay.empty()) {
        ::alarm(REPLAY_SECONDS);
        const bool shown = showEveryPage(replay);
        std::printf("replayed %s, %s, peak memory %ld MB, findings: 0\n", replay.c_str(),
                    shown ? "shown" : "not an image", peakMemoryKb() / 1024);
        return shown ? 0 : EXIT_NOT_AN_IMAGE;
    }
    testsupport::TempDir work;
    if (keep.empty())
        keep = work.path();
    const std::string seedBytes = makeSeed(work.path());
    Mutator mutator(seed);
    const std::string input = keep + "/last-input";
    long shown = 0;
    for (long i = 0; i < inputs; ++i) {
        testsupport::writeWholeFile(input, mutateTiff(mutator, seedBytes));
        shown += showEveryPage(input);
    }
    std::printf("inputs tried: %ld, shown %ld, not an image %ld, seed %u, peak memory %ld MB, findings: 0\n", inputs,
                shown, inputs - shown, seed, peakMemoryKb() / 1024);
    return 0;
}
