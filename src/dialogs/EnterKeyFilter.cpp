#include "dialogs/EnterKeyFilter.h"

#include "common/KvLogging.h"

#include <QKeyEvent>

EnterKeyFilter::EnterKeyFilter(QObject* parent) : QObject(parent) {}

bool EnterKeyFilter::isFilteredKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isFilteredKey(static_cast<QKeyEvent*>(event)->key())) {
        qCDebug(lcDialogs) << "Enter key pressed, event filtered.";
        return true;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_EnterKeyFilter.cpp"
