#include "viewer/widgets/WindowSizing.h"

#include "viewer/WindowSize.h"

#include <cmath>

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>

namespace {

const QWidget &clientOf(const QWidget &window) {
    const auto *mainWindow = qobject_cast<const QMainWindow *>(&window);
    if (mainWindow && mainWindow->centralWidget())
        return *mainWindow->centralWidget();
    return window;
}

PixelSize pixelSize(const QSize &size) {
    return {size.width(), size.height()};
}

// The client area's size with the window's layout brought up to date, as it is before the window is first shown.
PixelSize clientSize(const QWidget &window) {
    if (window.layout())
        window.layout()->activate();
    return pixelSize(clientOf(window).size());
}

// The window widget's own size (frame excluded) whose client area is width x height.
PixelSize widgetSizeFor(const QWidget &window, int width, int height) {
    const PixelSize client = clientSize(window);
    return calcWindowSizeFrom(pixelSize(window.size()), client, width, height);
}

} // namespace

DPI screenDPI(const QWidget *widget) {
    if (!widget)
        return DPI();
    return DPI(widget->logicalDpiX(), widget->logicalDpiY());
}

void setClientSize(QWidget &window, int width, int height) {
    const PixelSize size = widgetSizeFor(window, width, height);
    window.resize(size.width, size.height);
}

PixelSize calcWindowSize(const QWidget &window, int width, int height) {
    const PixelSize size = widgetSizeFor(window, width, height);
    // The window manager's frame is known once the window is shown; before that it adds nothing.
    return calcWindowSizeFrom(pixelSize(window.frameGeometry().size()), pixelSize(window.size()), size.width,
                              size.height);
}

void setMinimumClientSize(QWidget &window, int width, int height) {
    const PixelSize size = widgetSizeFor(window, width, height);
    window.setMinimumSize(size.width, size.height);
}

void moveTo(QWidget *control, const PixelRect &place) {
    if (control)
        control->setGeometry(place.x, place.y, place.width, place.height);
}

int textWidth(const QWidget &label, const QString &text) {
    const QMargins margins = label.contentsMargins();
    const auto *asLabel = qobject_cast<const QLabel *>(&label);
    const int margin = asLabel ? 2 * asLabel->margin() : 0;
    // Glyphs advance by fractions of a pixel: a width rounded down would cut the text's last one.
    const auto advance = static_cast<int>(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(text)));
    return advance + margins.left() + margins.right() + margin;
}

int neededWidth(const QWidget &control) {
    if (const auto *label = qobject_cast<const QLabel *>(&control))
        return textWidth(*label, label->text());
    // A group box's own size is its frame round the title.
    if (qobject_cast<const QGroupBox *>(&control))
        return control.minimumSizeHint().width();
    return control.sizeHint().width();
}
