/*
 * Polls for a modal box on a 20 ms timer and clicks a named button in it. pressWhenShown() resets
 * the last result and returns at once; the polls then run in whatever event loop turns next,
 * normally the box's own. Each poll ends in a click, another wait or giveUp().
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QWidget>

ModalAnswerer::ModalAnswerer(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

void ModalAnswerer::pressWhenShown(const QString& buttonObjectName, int timeoutMs)
{
    m_button = buttonObjectName;
    m_timeoutMs = timeoutMs;
    m_pressed = false;
    m_window.clear();
    m_failure.clear();
    m_shownTexts.clear();
    m_clock.start();
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        auto* button = modal->findChild<QAbstractButton*>(m_button);
        if (button && button->isVisible() && button->isEnabled()) {
            // Timer and results are settled before the click, which can close the box or run code
            // that arms this object again.
            m_timer.stop();
            m_window = modal->objectName();
            for (const QLabel* label : modal->findChildren<QLabel*>())
                m_shownTexts << label->text();
            m_pressed = true;
            // Clicked from the event loop the box runs, as a user's click would be.
            button->click();
            return;
        }
    }
    if (m_clock.hasExpired(m_timeoutMs))
        giveUp();
}

void ModalAnswerer::giveUp()
{
    m_timer.stop();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        m_failure = QStringLiteral("no modal widget appeared");
        return;
    }
    m_window = modal->objectName();
    m_failure =
        QStringLiteral("no enabled button named \"%1\" in the modal widget \"%2\"").arg(m_button, m_window);
    // reject() makes a dialog's exec() return; a plain widget has no such call and is closed.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}
