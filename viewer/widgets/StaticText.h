// A label of the main window, drawn on the main window's own background colour.
#pragma once

#include <QColor>
#include <QLabel>

class StaticText : public QLabel {
    Q_OBJECT
public:
    // The main window's background colour.
    static inline const QColor backgroundColor{237, 241, 244};

    explicit StaticText(const QString &text = {}, QWidget *parent = nullptr);
};
