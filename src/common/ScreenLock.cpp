#include "common/ScreenLock.h"

#include <QDialog>
#include <QPointer>

namespace {

QPointer<QDialog>& currentLock()
{
    static QPointer<QDialog> lock;
    return lock;
}

} // namespace

QDialog* ScreenLock::current()
{
    return currentLock().data();
}

void ScreenLock::setCurrent(QDialog* lock)
{
    currentLock() = lock;
}
