#include "viewer/widgets/EditBox.h"

#include "common/TraceScope.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

// Ctrl+A, C, V, X or Z, whatever other modifier is down.
bool isEditingKey(const QKeyEvent &event) {
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
        return true;
    default:
        return false;
    }
}

} // namespace

EditBox::EditBox(QWidget *parent) : QLineEdit(parent) {
    TRACE_FUNCTION("EditBox::EditBox");
    OnCreate();
}

EditBox::~EditBox() {
    TRACE_FUNCTION("EditBox::~EditBox");
}

void EditBox::OnCreate() {
    TRACE_FUNCTION("EditBox::OnCreate");
    setMaxLength(255);
}

bool EditBox::event(QEvent *event) {
    // Claiming the key here keeps the window's shortcuts from taking it before keyPressEvent sees it.
    if (event->type() == QEvent::ShortcutOverride && isEditingKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void EditBox::keyPressEvent(QKeyEvent *event) {
    if (!isEditingKey(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_A:
        // The caret ends at the end of the text, which the box scrolls into view.
        selectAll();
        break;
    case Qt::Key_C:
        copy();
        break;
    case Qt::Key_V:
        paste();
        break;
    case Qt::Key_X:
        cut();
        break;
    case Qt::Key_Z:
        undo();
        break;
    }
    event->accept();
}

void EditBox::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
}
