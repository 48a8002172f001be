/*
 * Event filter for line edits that blocks copy, cut, the context menu and dragging while the text
 * is masked, drops a selection on Escape and selects the whole text when focus arrives by Tab.
 * Watched objects that are not a QLineEdit pass straight through.
 */
#include "LineEditEventFilter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

LineEditEventFilter::LineEditEventFilter(QObject* parent) : QObject(parent) {}

LineEditEventFilter::~LineEditEventFilter() = default;

bool LineEditEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QObject::eventFilter(watched, event);
    // Any echo mode but Normal counts as secret, so NoEcho and PasswordEchoOnEdit are covered too.
    const bool secret = edit->echoMode() != QLineEdit::Normal;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (secret && (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))) {
            event->accept();
            return true;
        }
        // Escape is swallowed only while text is selected; the next one gets through, for example
        // to close a dialog.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && edit->hasSelectedText()) {
            edit->deselect();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        if (secret)
            return true;
        break;
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            // After the edit's own focus handling, which would undo the selection.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        break;
    }
    default:
        break;
    }
    // Checked on passing events rather than once, because the echo mode can change while the
    // filter is installed.
    if (secret && edit->dragEnabled())
        edit->setDragEnabled(false);
    return QObject::eventFilter(watched, event);
}
