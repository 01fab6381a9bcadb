/*
 * Opens topics of compiled sample help files in the real help window, on Qt's offscreen platform
 * unless another is set, and checks what the window then shows. The two sample files are compiled
 * once for the whole suite and hold the same topic paths, so a title tells which file a page came
 * from. The tests do not close a window shown without an owner, so one may still be open when the
 * next test starts; each test that looks at a window therefore requests its own topic first.
 */
#include "platform/help/HelpWindow.h"
#include "platform/help/HtmlHelp.h"

#include "tests/TestSupport.h"
#include "tests/help/HelpFiles.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using testsupport::TempDir;

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "test_help";
        static char *argv[] = {name, nullptr};
        // Offscreen as every widget test, also when started without the suite's environment.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A process may have one application object, and widgets need it to exist before they are
        // made.
        if (!QApplication::instance())
            new QApplication(argc, argv); // lives as long as the test program
        // Static, so the compiled files stay in place after this function returns and the tests
        // can open them.
        static TempDir files;
        english = testsupport::compileSampleHelpFile(files.path(), "english");
        japanese = testsupport::compileSampleHelpFile(files.path(), "japanese");
    }

    // File and topic travel in one string, as in "/tmp/english.chm::/qelmadoc/IDH_A.htm". The cast
    // gives null when no window came back, which is how the tests recognise a refusal.
    static QTextBrowser *show(QWidget *owner, const std::string &file, const std::string &topic) {
        return qobject_cast<QTextBrowser *>(
            platform::htmlHelpDisplayTopic(owner, QString::fromStdString(file + "::" + topic).toStdU16String()));
    }
    static QString text(QTextBrowser *window) { return window->toPlainText(); }

    static std::string english;
    static std::string japanese;
};

std::string HelpWindowTest::english;
std::string HelpWindowTest::japanese;

TEST_F(HelpWindowTest, ShowsTheTopicWithItsTitleTextAndImage) {
    QTextBrowser *window = show(nullptr, english, "/qelmadoc/IDH_A.htm");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "english topic A");
    EXPECT_TRUE(text(window).contains("Text of topic A.")) << text(window).toStdString();
    // The image is asked for by the address the page itself uses, so the document has to find it
    // inside the help file relative to the topic.
    const QVariant image = window->document()->resource(QTextDocument::ImageResource, QUrl("images/dot.png"));
    const QImage loaded = image.value<QImage>();
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(24, 24));
    // An open help window must not keep the application running after its other windows are
    // closed.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(HelpWindowTest, FollowsLinksInsideTheFileOnly) {
    QTextBrowser *window = show(nullptr, english, "/qelmadoc/IDH_A.htm");
    ASSERT_NE(window, nullptr);
    // Emitting the signal takes the place of a click. The title is checked right after it, so the
    // page has to change, or stay, before the call returns.
    emit window->anchorClicked(QUrl("http://example.invalid/x.htm"));
    EXPECT_EQ(window->windowTitle(), "english topic A");
    // This address lies inside the file but names no page of it; the topic shown before has to
    // stay.
    emit window->anchorClicked(QUrl("IDH_MISSING.htm"));
    EXPECT_EQ(window->windowTitle(), "english topic A");
    emit window->anchorClicked(QUrl("IDH_B.htm"));
    EXPECT_EQ(window->windowTitle(), "english topic B");
    EXPECT_TRUE(text(window).contains("Text of topic B."));
}

TEST_F(HelpWindowTest, ASecondRequestReusesTheWindow) {
    QTextBrowser *first = show(nullptr, english, "/qelmadoc/IDH_A.htm");
    ASSERT_NE(first, nullptr);
    // Another file and another topic, yet the same window object is expected.
    QTextBrowser *second = show(nullptr, japanese, "/qelmadoc/IDH_B.htm");
    EXPECT_EQ(second, first);
    EXPECT_EQ(platform::currentHelpWindow(), first);
    EXPECT_EQ(second->windowTitle(), "japanese topic B");
    // The same topic of another file under the same address is read from that file.
    EXPECT_EQ(show(nullptr, english, "/qelmadoc/IDH_B.htm")->windowTitle(), "english topic B");
}

TEST_F(HelpWindowTest, AnOwnedWindowIsShownOverItsOwnerAndGoesWithIt) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    // QPointer turns null when the window is deleted, which a plain pointer could not show.
    QPointer<QTextBrowser> window = show(owner.get(), english, "/qelmadoc/IDH_A.htm");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), owner.get());
    // The window has a parent and is still a window of its own, not a part drawn inside the owner.
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // Qt deletes children with their parent. The remembered window has to be forgotten too, or the
    // next request would use a deleted object.
    owner.reset();
    EXPECT_FALSE(window);
    EXPECT_EQ(platform::currentHelpWindow(), nullptr);
    QTextBrowser *again = show(nullptr, english, "/qelmadoc/IDH_A.htm");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parentWidget(), nullptr);
}

// chmlib divides by the LZX window size it reads from the file: a window size of 0 crashes it.
TEST_F(HelpWindowTest, AHelpFileThatCrashesItsReaderIsRefusedAndTheProgramLivesOn) {
    TempDir dir;
    std::string bytes = testsupport::readWholeFile(english);
    const auto control = bytes.find("LZXC");
    ASSERT_NE(control, std::string::npos);
    // The four bytes are overwritten in place, so the length and every other offset of the file
    // stay as they were, and the window size is the one thing damaged. The shared English file is
    // not touched, since the change is made to a copy of its bytes.
    bytes.replace(control + 12, 4, std::string(4, '\0'));
    testsupport::writeWholeFile(dir.path() + "/damaged.chm", bytes);
    EXPECT_EQ(platform::ChmFile::open(dir.path() + "/damaged.chm"), nullptr);
    EXPECT_EQ(show(nullptr, dir.path() + "/damaged.chm", "/qelmadoc/IDH_A.htm"), nullptr);
    // The same process still shows an intact file after the refusal.
    EXPECT_NE(show(nullptr, english, "/qelmadoc/IDH_A.htm"), nullptr);
}

// Goes through the points where a request can fail: no file, a file of another kind, a topic the
// file does not hold, and a string without the "::" between the two. Each gives a null window.
TEST_F(HelpWindowTest, NothingIsShownForAMissingFileOrTopic) {
    TempDir dir;
    testsupport::writeWholeFile(dir.path() + "/not.chm", "not a help file");
    EXPECT_EQ(show(nullptr, dir.path() + "/missing.chm", "/qelmadoc/IDH_A.htm"), nullptr);
    EXPECT_EQ(show(nullptr, dir.path() + "/not.chm", "/qelmadoc/IDH_A.htm"), nullptr);
    EXPECT_EQ(show(nullptr, english, "/qelmadoc/IDH_NONE.htm"), nullptr);
    EXPECT_EQ(platform::htmlHelpDisplayTopic(nullptr, u"no separator"), nullptr);
}

} // namespace
