// The preview program: its window over a multi-page fax image in process, and the program itself on files it
// cannot show.
#include "tests/TestSupport.h"
#include "tools/preview/ImagePages.h"
#include "tools/preview/PageSize.h"
#include "tools/preview/PreviewWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <sys/wait.h>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    // A fax of so many pages, damaged as make_tiff's PAGE:FIELD=VALUE arguments say.
    std::string makeTiff(int pages, const std::vector<std::string> &damages = {}, const std::string &name = "fax") {
        const std::string path = files.path() + "/" + name + std::to_string(pages) + ".tif";
        std::vector<std::string> argv{testsupport::binaryPath("make_tiff"), path, std::to_string(pages)};
        argv.insert(argv.end(), damages.begin(), damages.end());
        const auto made = testsupport::runProcess(argv);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }
    template <typename T> T &child(PreviewWindow &window, const char *name) {
        T *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // Its own trace folder (and everything else machine-wide), as every test has.
    testsupport::ScopedRoot root;
    testsupport::TempDir files;
};

TEST_F(PreviewTest, PagesThroughEveryPageOfAMultiPageTiff) {
    ImagePages pages(QString::fromStdString(makeTiff(3)));
    const int count = pages.open();
    ASSERT_EQ(count, 3);
    PreviewWindow window(pages, count, "fax3.tif");
    EXPECT_EQ(window.windowTitle(), "Preview - fax3.tif");
    QPushButton &previous = child<QPushButton>(window, "previous");
    QPushButton &next = child<QPushButton>(window, "next");
    QLabel &page = child<QLabel>(window, "page");
    EXPECT_EQ(previous.text(), "Previous");
    EXPECT_EQ(next.text(), "Next");

    QStringList seen;
    const auto state = [&] {
        return page.text() + (previous.isEnabled() ? " <" : "") + (next.isEnabled() ? " >" : "");
    };
    seen << state();
    for (int i = 0; i < 3; ++i) {
        if (next.isEnabled())
            next.click();
        seen << state();
    }
    previous.click();
    seen << state();
    EXPECT_EQ(seen, QStringList({"page 1 / 3 >", "page 2 / 3 < >", "page 3 / 3 <", "page 3 / 3 <", "page 2 / 3 < >"}));
    // Every page differs from the one before: the reader really moved on.
    QImage second = pages.page(1), third = pages.page(2);
    EXPECT_FALSE(second.isNull());
    EXPECT_NE(second, third);
}

// The zoom choices scale the page's natural size: a 204 x 98 dpi page is shown at its width and twice its rows'
// height, so it does not look squashed; fit keeps the whole page inside the window.
TEST_F(PreviewTest, ZoomsByPercentAndFitsTheWindow) {
    ImagePages pages(QString::fromStdString(makeTiff(1)));
    ASSERT_EQ(pages.open(), 1);
    const QImage first = pages.page(0);
    const int naturalHeight = first.height() * 204 / 98;
    PreviewWindow window(pages, 1, "fax1.tif");
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox &zoom = child<QComboBox>(window, "zoom");
    QLabel &image = child<QLabel>(window, "image");
    ASSERT_EQ(zoom.count(), 5);
    EXPECT_EQ(zoom.itemText(0), "Fit to window");
    const struct {
        int index;
        const char *text;
        int percent;
    } cases[] = {{1, "100%", 100}, {2, "75%", 75}, {3, "50%", 50}, {4, "25%", 25}};
    for (const auto &c : cases) {
        zoom.setCurrentIndex(c.index);
        EXPECT_EQ(zoom.currentText(), c.text);
        EXPECT_NEAR(image.width(), first.width() * c.percent / 100, 1) << c.text;
        EXPECT_NEAR(image.height(), naturalHeight * c.percent / 100, 1) << c.text;
    }
    zoom.setCurrentIndex(0);
    const QSize room = window.findChild<QScrollArea *>()->viewport()->size();
    EXPECT_TRUE(image.width() == room.width() || image.height() == room.height())
        << image.width() << "x" << image.height();
    EXPECT_LE(image.width(), room.width());
    EXPECT_LE(image.height(), room.height());
    // Fit follows the window's size.
    const int before = image.height();
    window.resize(600, 900);
    QTest::qWait(50);
    EXPECT_GT(image.height(), before);
}

// The colours of a shown page, sampled on a grid.
std::set<QRgb> coloursOf(const QLabel &image) {
    const QImage shown = image.pixmap().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shown.height(); y += std::max(1, shown.height() / 64))
        for (int x = 0; x < shown.width(); x += std::max(1, shown.width() / 64))
            colours.insert(shown.pixel(x, y));
    return colours;
}

// Damaged faxes as they were seen to crash the preview or take gigabytes page through every page at every zoom: a
// page that cannot be read is a plain grey page and the window goes on past it; a page whose stated resolutions are
// far apart is shown with their ratio clamped to 4:1.
TEST_F(PreviewTest, DamagedFaxesPageThroughEveryPageAndZoom) {
    const struct {
        const char *name;
        std::vector<std::string> damages;
        int greyPage;        // -1: none
        int firstPageHeight; // at 100 %; 1143 rows at 204 x 98 dpi are 2379 high
    } cases[] = {
        {"bits", {"2:bits=10825"}, 1, 2379},
        {"first", {"1:bits=10825"}, 0, 2444},
        {"xres", {"1:xres=20000", "1:yres=1"}, -1, 1143 * 4},
        {"yres", {"1:yres=0.41"}, -1, 1143 * 4},
        {"flat", {"1:xres=1", "1:yres=20000"}, -1, 286},
    };
    for (const auto &c : cases) {
        ImagePages pages(QString::fromStdString(makeTiff(3, c.damages, c.name)));
        ASSERT_EQ(pages.open(), 3) << c.name;
        PreviewWindow window(pages, 3, "fax.tif");
        window.resize(600, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QComboBox &zoom = child<QComboBox>(window, "zoom");
        QLabel &image = child<QLabel>(window, "image");
        QLabel &pageText = child<QLabel>(window, "page");
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(window.currentPage(), page) << c.name;
            EXPECT_EQ(pageText.text(), QString("page %1 / 3").arg(page + 1)) << c.name;
            for (int index : {1, 2, 3, 4, 0}) {
                zoom.setCurrentIndex(index);
                EXPECT_LE(int64_t(image.width()) * image.height(), MAX_PAGE_PIXELS) << c.name;
                if (page == 0 && index == 1)
                    EXPECT_EQ(image.height(), c.firstPageHeight) << c.name;
            }
            const std::set<QRgb> colours = coloursOf(image);
            if (page == c.greyPage)
                EXPECT_EQ(colours, std::set<QRgb>{QColor(Qt::lightGray).rgb()}) << c.name << " page " << page + 1;
            else
                EXPECT_GT(colours.size(), 2u) << c.name << " page " << page + 1; // black text on white, grey edges
            child<QPushButton>(window, "next").click();
        }
    }
}

// A file that cannot be shown ends the program at once, nothing shown or printed, the reason traced.
TEST_F(PreviewTest, TheProgramEndsOnAFileThatIsNotAnImage) {
    testsupport::writeWholeFile(files.path() + "/notes.tif", "not an image at all");
    testsupport::TraceSessionProcess session(5, 1);
    ASSERT_TRUE(session.waitStarted());
    const std::string program = testsupport::binaryPath("vr500zkw");
    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + files.path()};
    const struct {
        std::vector<std::string> argv;
        int exitCode;
        const char *reason;
    } cases[] = {
        {{program, files.path() + "/missing.tif", "readonly"}, 1, "does not exist"},
        {{program, files.path(), "readonly"}, 1, "does not exist"},
        {{program, files.path() + "/notes.tif", "readonly"}, 1, "not an image"},
        {{program}, 2, "Usage"},
    };
    for (const auto &c : cases) {
        const auto result = testsupport::runProcess(c.argv, env);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.reason;
        EXPECT_EQ(result.output, "") << c.reason;
    }
    // The session may still be reading what the ended programs sent.
    for (const auto &c : cases)
        EXPECT_TRUE(testsupport::waitUntil([&] { return session.output().find(c.reason) != std::string::npos; }))
            << c.reason;

    // A readable image keeps its window open until it is closed.
    const pid_t shown = testsupport::spawnProcess({program, makeTiff(2), "readonly"}, {}, env);
    testsupport::sleepFor(300);
    int status = 0;
    EXPECT_EQ(::waitpid(shown, &status, WNOHANG), 0);
    ::kill(shown, SIGTERM);
    testsupport::waitProcess(shown);
}

} // namespace
