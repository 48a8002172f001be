#include "dialogs/MyPushButton.h"

#include <QKeyEvent>

MyPushButton::MyPushButton(QWidget* parent) : QPushButton(parent) {}

void MyPushButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // Not QPushButton's handling: Space and the default-button keys must not click it.
    QWidget::keyPressEvent(e);
}

#include "moc_MyPushButton.cpp"
