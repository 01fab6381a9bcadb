/*
 * Checks the sizing helpers, the edit box and the static label on real widgets. Each test builds
 * its own widget or window, and where geometry, popups, shortcuts or painting matter it shows the
 * window and waits until it is exposed before judging the result. Keys and events are sent
 * straight to the edit box, and the effects are read from its text, the clipboard and the window
 * around it.
 */
#include "viewer/widgets/EditBox.h"
#include "viewer/widgets/StaticText.h"
#include "viewer/widgets/WindowSizing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt takes its logical resolution from QT_FONT_DPI when that is set, so the expected values follow
// the environment the test runs in.
int expectedDpi() {
    return qEnvironmentVariableIsSet("QT_FONT_DPI") ? qEnvironmentVariableIntValue("QT_FONT_DPI") : 96;
}

TEST(WindowHelpers, DpiIsTheLogicalResolutionOfTheWidgetsScreen) {
    QWidget widget;
    const DPI dpi = screenDPI(&widget);
    EXPECT_EQ(dpi.dpiX, expectedDpi());
    EXPECT_EQ(dpi.dpiY, expectedDpi());
    // Multiplies before dividing, in whole numbers: 154 stays 154 at 96 dpi, becomes 308 at 192,
    // and 192.5 is cut to 192 at 120.
    EXPECT_EQ(dpi.scaleX(154), 154 * expectedDpi() / 96);
    // Without a widget the result is 96 whatever QT_FONT_DPI says.
    const DPI none = screenDPI(nullptr);
    EXPECT_EQ(none.dpiX, 96);
    EXPECT_EQ(none.dpiY, 96);
}

TEST(WindowHelpers, ClientSizeOfADialogIsItsOwnSizeAndTheWindowDoesNotMove) {
    QDialog dialog;
    // Placed before it is sized, so that a helper which also moved the window would show in the
    // position check below.
    dialog.move(40, 30);
    setClientSize(dialog, 538, 487);
    EXPECT_EQ(dialog.size(), QSize(538, 487));
    setMinimumClientSize(dialog, 538, 487);
    EXPECT_EQ(dialog.minimumSize(), QSize(538, 487));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pos(), QPoint(40, 30));
    // What the window system adds around the dialog, known once the window is shown. Where it adds
    // nothing, the expected size is simply 600 by 500.
    const QSize frame = dialog.frameGeometry().size() - dialog.geometry().size();
    EXPECT_EQ(calcWindowSize(dialog, 600, 500), (PixelSize{600 + frame.width(), 500 + frame.height()}));
}

TEST(WindowHelpers, ClientAreaOfAMainWindowIsItsCentralWidgetBelowTheMenuBar) {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Log"))->addAction(QStringLiteral("Exit"));
    auto *central = new QWidget;
    window.setCentralWidget(central);
    // Set before the window is shown, so the height of the menu bar has to be added although no
    // layout has been seen on screen yet.
    setClientSize(window, 800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(central->size(), QSize(800, 500));
    EXPECT_GT(window.height(), 500);
    setMinimumClientSize(window, 600, 300);
    // Qt holds a resize at the minimum size, so asking for 10 by 10 leaves the central widget at
    // exactly the smallest client area.
    window.resize(10, 10);
    EXPECT_EQ(central->width(), 600);
    EXPECT_EQ(central->height(), 300);
}

TEST(EditBox, HoldsAtMost255Characters) {
    EditBox box;
    box.setText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(box.text().size(), 255);
    // The limit is tried a second time by typing, which needs an empty box: a full one would
    // refuse the first keys already. The 256th key must then change nothing.
    box.clear();
    box.show();
    QTest::keyClicks(&box, QString(255, QLatin1Char('a')));
    QTest::keyClick(&box, Qt::Key_B);
    EXPECT_EQ(box.text(), QString(255, QLatin1Char('a')));
}

TEST(EditBox, ShowsNoContextMenu) {
    QMainWindow window;
    auto *box = new EditBox;
    window.setCentralWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both results count: a context menu event that the box ignored would go on to its parent
    // window, which could open a menu of its own.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(event.isAccepted());
}

// A window whose shortcuts would take the editing keys if the box did not claim them first.
class ShortcutWindow : public QMainWindow {
public:
    // The actions are added to the window because a shortcut works only once its action belongs to
    // a widget. Qt first offers such a key to the focused widget; if the box does not claim it,
    // the action fires and the counter rises.
    ShortcutWindow() {
        box = new EditBox;
        setCentralWidget(box);
        for (const auto key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
            auto *action = new QAction(this);
            action->setShortcut(QKeySequence(Qt::CTRL | key));
            connect(action, &QAction::triggered, this, [this] { ++shortcutsTaken; });
            addAction(action);
        }
    }
    EditBox *box;
    int shortcutsTaken = 0;
};

TEST(EditBox, HandlesTheEditingKeysItselfBeforeTheWindowsShortcuts) {
    ShortcutWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.box->setFocus();
    EditBox &box = *window.box;
    QTest::keyClicks(&box, QStringLiteral("fax 0123"));

    // Selecting all leaves the cursor behind the last of the 8 characters.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.selectedText(), QStringLiteral("fax 0123"));
    EXPECT_EQ(box.cursorPosition(), 8);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("fax 0123"));
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QString());
    // The cut emptied the box but left its text on the clipboard. Two pastes therefore give the
    // text twice, and a single undo takes back just the second paste.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("fax 0123fax 0123"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("fax 0123"));
    EXPECT_EQ(window.shortcutsTaken, 0);
}

TEST(StaticText, FillsItsBackgroundWithTheMainWindowsColour) {
    QWidget window;
    window.resize(200, 40);
    auto *label = new StaticText(QStringLiteral("Total Number of Logs: 3"), &window);
    label->setGeometry(0, 0, 200, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The image is in device pixels and can be larger than 200 by 40, so the corner is taken from
    // the image's own size.
    const QImage image = label->grab().toImage();
    // A corner away from the text shows the background.
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(237, 241, 244));
}

} // namespace
