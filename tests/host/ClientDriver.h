#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class KvMainFrameUI;
class ModalAnswerer;
class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;
class ServiceFixture;

// Drives the client's start-up flow the way a user meets it: windows found by what they
// show, steps run from the event loop that ClientHost runs.
namespace ClientDriver {

inline const QString kAdmin = QStringLiteral("admin");
inline const QString kAdminPassword = QStringLiteral("Admin@123");

// The super administrator with security questions set, so that a login does not ask for
// them.
bool createAdministrator(ServiceFixture& service);

KvMainFrameUI* shownMainWindow();

// The login dialog, once it waits for the user.
QDialog* shownLoginDialog();

// The dialog's widgets as a user finds them: by what they show (the index-th edit with
// that placeholder, the enabled button with that text).
QLineEdit* editShowing(QWidget* dialog, const QString& placeholder, int index = 0);
QAbstractButton* buttonShowing(QWidget* dialog, const QString& text);

// What a login does with "Remember Password": leave it as the dialog shows it, or check it.
enum class RememberPassword
{
    AsShown,
    Checked
};

// Types the login into the dialog, sets "Auto Login" (and checks "Remember Password" when
// asked to) and presses "Login"; false when a widget is missing.
bool submitLogin(QWidget* dialog, const QString& user, const QString& password, bool autoLogin = false,
                 RememberPassword remember = RememberPassword::AsShown);

// Quits the shown main window as a user does: close, and Yes to the question. False while
// no main window is shown.
bool quitShownMainWindow(ModalAnswerer& answerer);

// Points the client back at its default data folder and service port.
void resetClientState();

// Runs the steps one after the other from the running event loop, each polled until it
// reports true. A watchdog ends everything in time: it closes whatever waits (a modal
// dialog, the main window) and ends the event loop with 99.
class Script : public QObject
{
public:
    using Step = std::function<bool()>;

    Script(QList<Step> steps, int timeoutMs);

    int done() const { return m_done; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll();
    void giveUp();

    QList<Step> m_steps;
    QTimer m_poll;
    QTimer m_watchdog;
    int m_done = 0;
    bool m_busy = false;
    bool m_timedOut = false;
};

} // namespace ClientDriver
