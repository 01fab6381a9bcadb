// The search box of the main window: at most 255 characters, no context menu, and its own editing keys, which no
// shortcut of the window takes from it.
#pragma once

#include <QLineEdit>

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget *parent = nullptr);
    ~EditBox() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void OnCreate();
};
