#include "ClientHost.h"

#include "ClientData.h"
#include "HostLogin.h"
#include "HostLoginForm.h"
#include "HostServiceWatch.h"
#include "KvMainFrameUI.h"
#include "KvMessageBox.h"
#include "LibWebCommMgr.h"
#include "LogMgr.h"
#include "ParamsMgr.h"
#include "StartSevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

constexpr int kServicePollMs = 250;
constexpr int kServiceProbeMs = 500;

} // namespace

ClientHost::ClientHost(QObject* parent) : QObject(parent) {}

ClientHost::~ClientHost() = default;

int ClientHost::run()
{
    // Out of the environment before any child process (service, web engine) starts.
    HostCredentials first = HostLogin::takeFromEnvironment();

    if (!ensureServiceRunning()) {
        first.clear();
        LogMgr::logErr(QStringLiteral("the local service could not be started"));
        KvMessageBox::critical(nullptr, tr("The local service could not be started."),
                               kvParamsMgr()->appName());
        return kServiceFailedExitCode;
    }

    // The window's own close is the end of the client, not the last window closing:
    // another top-level window (a notice, a device page) must not keep it running, and the
    // login form between two windows must not end it.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int code = 0;
    for (;;) {
        const bool loggedIn = logIn(first);
        first.clear();
        if (!loggedIn) {
            code = 0;
            break;
        }
        code = runMainWindow();
        endSession();
        if (code != KvMainFrameUI::kRestartExitCode)
            break;
        LogMgr::logInfo(QStringLiteral("back to the login"));
    }
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return code;
}

bool ClientHost::ensureServiceRunning()
{
    const int port = kvParamsMgr()->g5rServerPort();
    if (isLocalServiceRunning(port))
        return true;
    LogMgr::logInfo(QStringLiteral("starting the local service on port %1").arg(port));
    if (!StartSevice(kvParamsMgr()->serviceName().toUtf8().constData()))
        return false;
    return waitForService(port);
}

bool ClientHost::waitForService(int port)
{
    // Polled from a running event loop, so the application stays responsive meanwhile.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kServicePollMs);
    QElapsedTimer clock;
    clock.start();
    bool running = false;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        running = isLocalServiceRunning(port, kServiceProbeMs);
        if (running || clock.hasExpired(kServiceWaitMs))
            loop.quit();
    });
    poll.start();
    loop.exec();
    return running;
}

bool ClientHost::logIn(HostCredentials first)
{
    QString error;
    if (first.isComplete()) {
        m_lastUser = first.user;
        const bool ok = HostLogin::logIn(first, &error);
        first.clear();
        if (ok)
            return true;
    } else if (!first.user.isEmpty()) {
        m_lastUser = first.user;
    }

    HostLoginForm form;
    const auto updateMode = [&form] {
        const int superUser = HostLogin::superUserState();
        form.setCreateAdministrator(superUser == 0, kvLibWebCommMgr()->superUserName());
        return superUser;
    };
    if (updateMode() < 0 && error.isEmpty())
        error = HostLogin::tr("The local service cannot be reached.");
    form.setUserName(m_lastUser);
    form.showError(error);
    connect(&form, &HostLoginForm::submitted, &form, [this, &form, &updateMode] {
        HostCredentials credentials = form.takeCredentials();
        QString failure;
        const bool ok = HostLogin::logIn(credentials, &failure);
        if (!credentials.user.isEmpty())
            m_lastUser = credentials.user;
        credentials.clear();
        if (ok) {
            form.accept();
            return;
        }
        updateMode();
        form.showError(failure);
    });
    return form.exec() == QDialog::Accepted;
}

int ClientHost::runMainWindow()
{
    auto window = std::make_unique<KvMainFrameUI>();
    m_pMainWindow = window.get();
    window->installEventFilter(this);
    window->init();
    window->initFinish();
    // A service that stops while the client runs is reported through the window's tip
    // box, which also starts the service again.
    HostServiceWatch watch(kvParamsMgr()->g5rServerPort(), m_serviceWatchMs);
    connect(&watch, &HostServiceWatch::serviceLost, window.get(), [window = window.get()] {
        emit window->onTipMessageBoxSignals(tr("The local service stopped. It is being started again."));
    });
    watch.start();
    const int code = QApplication::exec();
    watch.stop();
    window->removeEventFilter(this);
    // The window takes its detached windows with it.
    window.reset();
    // Whatever the window left for later deletion goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

void ClientHost::endSession()
{
    kvLibWebCommMgr()->logout();
    kvClientData()->Clear();
}

bool ClientHost::eventFilter(QObject* watched, QEvent* event)
{
    // The window hides itself once a quit is confirmed (its close event accepted). Checked
    // from the event loop, since a change of window flags hides a window and shows it
    // again at once; a minimised window stays visible.
    if (watched == m_pMainWindow && event->type() == QEvent::Hide && !event->spontaneous()) {
        QTimer::singleShot(0, this, [this] {
            if (m_pMainWindow && !m_pMainWindow->isVisible())
                QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}
