/*
 * Drives the client's user interface from inside the test process: prepares an account on the
 * service, finds windows and controls by what they show, fills in the login dialog and closes the
 * main window. Script ties such actions together as steps, calling the current one on a timer
 * until it returns true and then moving on. The finders return null when nothing matches, so a
 * step can report false and simply be tried again. One watchdog limits the whole script and forces
 * the application out when it fires.
 */
#include "ClientDriver.h"

#include "AppdataPath.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "mainframe/KvMainFrameUI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

namespace ClientDriver {

// Succeeds only if the account is created, the login yields a token and the service accepts the
// three security answers.
bool createAdministrator(ServiceFixture& service)
{
    if (!service.createSuperUser(kAdmin, kAdminPassword))
        return false;
    const QString token = service.login(kAdmin, kAdminPassword);
    QJsonArray items;
    for (int id = 1; id <= 3; ++id)
        items.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("answer"), QStringLiteral("answer %1").arg(id)}});
    // An empty token skips the request. A missing or non-numeric code reads as -1, so a broken
    // reply is not mistaken for the success code 0.
    return !token.isEmpty() &&
           service.post(QStringLiteral("/api/security"), {{QStringLiteral("items"), items}}, token)
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
}

KvMainFrameUI* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<KvMainFrameUI*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Compares the class by name through the meta-object, so the dialog's header is not needed. Only
// the active modal widget is considered, so a box opened on top of the login dialog makes this
// return null.
QDialog* shownLoginDialog()
{
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() && modal->inherits("LoginDlg") ? modal : nullptr;
}

QLineEdit* editShowing(QWidget* dialog, const QString& placeholder, int index)
{
    int seen = 0;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        // The counter moves only for edits that pass the first two tests, so index counts matches
        // from 0. With index 1, the first match compares 0 and is passed over, and the second is
        // returned.
        if (edit->isVisibleTo(dialog) && edit->placeholderText() == placeholder && seen++ == index)
            return edit;
    }
    return nullptr;
}

// A disabled button counts as not found, so a step that looks for it keeps waiting until it is
// enabled.
QAbstractButton* buttonShowing(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(dialog) && button->isEnabled() && button->text() == text)
            return button;
    }
    return nullptr;
}

// True means that the button was clicked, not that the login succeeded.
bool submitLogin(QWidget* dialog, const QString& user, const QString& password, bool autoLogin,
                 RememberPassword remember)
{
    QLineEdit* userEdit = editShowing(dialog, QStringLiteral("User Name"));
    QLineEdit* passwordEdit = editShowing(dialog, QStringLiteral("Password"));
    auto* autoBox = qobject_cast<QCheckBox*>(buttonShowing(dialog, QStringLiteral("Auto Login")));
    auto* rememberBox =
        remember == RememberPassword::Checked
            ? qobject_cast<QCheckBox*>(buttonShowing(dialog, QStringLiteral("Remember Password")))
            : nullptr;
    QAbstractButton* login = buttonShowing(dialog, QStringLiteral("Login"));
    // Everything is looked up before anything is changed, so a false return leaves the dialog
    // untouched and the call can be repeated. The remember box is required only when it is to be
    // ticked; otherwise it keeps its state.
    if (!userEdit || !passwordEdit || !autoBox || !login ||
        (remember == RememberPassword::Checked && !rememberBox))
        return false;
    userEdit->setText(user);
    passwordEdit->setText(password);
    autoBox->setChecked(autoLogin);
    if (rememberBox)
        rememberBox->setChecked(true);
    login->click();
    return true;
}

bool quitShownMainWindow(ModalAnswerer& answerer)
{
    KvMainFrameUI* window = shownMainWindow();
    if (!window)
        return false;
    // The answerer is set up first so that it is already waiting when the close runs. The close is
    // queued and runs after this function has returned; with window as context, it is dropped if
    // the window is destroyed before then.
    answerer.pressWhenShown(QStringLiteral("yesBtn"));
    QTimer::singleShot(0, window, &QWidget::close);
    return true;
}

void resetClientState()
{
    AppdataPath::setOverridePath(QString());
    ParamsMgr::setG5rServerPort(0);
}

// The timeout covers all steps together, not each one. Both timers need a running event loop, so
// no step runs inside the constructor.
Script::Script(QList<Step> steps, int timeoutMs) : m_steps(std::move(steps))
{
    connect(&m_poll, &QTimer::timeout, this, &Script::poll);
    m_poll.start(50);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &Script::giveUp);
    m_watchdog.start(timeoutMs);
}

void Script::poll()
{
    // Without the busy flag, a tick inside a step's nested loop would start the same step again.
    if (m_busy || m_done >= m_steps.size())
        return;
    // A step may run a nested event loop (a question box); the poll waits for it.
    m_busy = true;
    const bool ok = m_steps.at(m_done)();
    m_busy = false;
    // A false result leaves the index alone, so the same step is called again at the next tick, 50
    // ms later.
    if (ok)
        ++m_done;
}

void Script::giveUp()
{
    m_timedOut = true;
    m_poll.stop();
    m_steps.clear();
    // Closes whatever waits, so that ClientHost::run() returns.
    auto* closer = new QTimer(this);
    connect(closer, &QTimer::timeout, this, [] {
        // The timer repeats because rejecting one dialog may uncover another, which the next tick
        // then takes. The window is hidden, not closed, since hiding sends no close event that
        // could raise a question.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
        if (QWidget* window = shownMainWindow())
            window->hide();
        // The non-zero code lets the caller tell a forced end from a normal exit.
        QCoreApplication::exit(99);
    });
    closer->start(100);
}

} // namespace ClientDriver
