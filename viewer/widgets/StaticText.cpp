/*
 * Gives a label its own background through the palette.
 */
#include "viewer/widgets/StaticText.h"

StaticText::StaticText(const QString &text, QWidget *parent) : QLabel(text, parent) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, backgroundColor);
    setPalette(colours);
    // Without this, Qt leaves a child's Window colour unpainted.
    setAutoFillBackground(true);
}
