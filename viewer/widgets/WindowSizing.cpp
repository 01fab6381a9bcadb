#include "viewer/widgets/WindowSizing.h"

#include "viewer/WindowSize.h"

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
