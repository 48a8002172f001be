/*
 * Finds the notice boxes among the application's top-level widgets, to read their label texts or
 * to delete them.
 */
#include "CornerNotices.h"

#include "KvLowerRightCornerMessageBox.h"

#include <QApplication>
#include <QLabel>

namespace CornerNotices {

QStringList shownTexts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<KvLowerRightCornerMessageBox*>(widget) || !widget->isVisible())
            continue;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts << label->text();
    }
    return texts;
}

void closeAll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // topLevelWidgets() hands over a list of its own, which these deletions do not change.
        if (qobject_cast<KvLowerRightCornerMessageBox*>(widget))
            delete widget;
    }
}

} // namespace CornerNotices
