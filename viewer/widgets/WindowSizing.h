// The screen resolution and the sizing of the viewer's windows. A window's client area is its central widget when
// it has one (a main window under its menu bar), else the window widget itself.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

class QString;
class QWidget;

// The logical resolution of the widget's screen; 96 dpi both ways without a widget.
DPI screenDPI(const QWidget *widget);
// Resizes the window, without moving it, so that its client area is width x height.
void setClientSize(QWidget &window, int width, int height);
// The size of the whole window, frame included, whose client area is width x height.
PixelSize calcWindowSize(const QWidget &window, int width, int height);
// The window cannot be made smaller than a client area of width x height.
void setMinimumClientSize(QWidget &window, int width, int height);
// Places a control of a client area; nothing for a control not yet made.
void moveTo(QWidget *control, const PixelRect &place);
// The width a label needs to show text whole in its font.
int textWidth(const QWidget &label, const QString &text);
// The width a control needs to show its own text whole: a label's text, a button's text with its mark or icon, a
// group box's title, a choice box's longest item.
int neededWidth(const QWidget &control);
