#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the next modal box of a test: waits, bounded, for
// QApplication::activeModalWidget() and clicks its button of the given object name.
// Arm it before the call that runs the box:
//
//     ModalAnswerer answerer;
//     answerer.pressWhenShown("yesBtn");
//     const int pressed = KvMessageBox::question(...);
//     QVERIFY(answerer.pressed());
//
// When the time runs out with a modal box still open, the box is closed, so that a
// test waiting in exec() never hangs; pressed() then stays false.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit ModalAnswerer(QObject* parent = nullptr);

    void pressWhenShown(const QString& buttonObjectName, int timeoutMs = 5000);

    // True once the button was clicked.
    bool pressed() const { return m_pressed; }
    // Object name of the modal widget that was answered (or closed on time-out).
    QString answeredWindow() const { return m_window; }
    // Why the answer failed, empty when it succeeded or is still pending.
    QString failure() const { return m_failure; }
    // The texts of the answered box's labels (its title and text among them).
    QStringList shownTexts() const { return m_shownTexts; }

private:
    void poll();
    void giveUp();

    QTimer m_timer;
    QElapsedTimer m_clock;
    QString m_button;
    QString m_window;
    QString m_failure;
    QStringList m_shownTexts;
    int m_timeoutMs = 5000;
    bool m_pressed = false;
};
