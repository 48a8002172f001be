#include "host/ClientHost.h"

#include "ClientData.h"
#include "KvMessageBox.h"
#include "LibWebCommMgr.h"
#include "ListenerOwner.h"
#include "LogMgr.h"
#include "ParamsMgr.h"
#include "StartSevice.h"
#include "host/HostServiceWatch.h"
#include "login/LoginDlg.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/LoadingDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineProfile>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcHost, "kv.host")

// At the latest this long after the login dialog is built, well within its half second
// before an automatic login; usually it starts as soon as the dialog has been painted.
constexpr int kWebEngineStartDelayMs = 100;

} // namespace

ClientHost::ClientHost(bool relogin, QObject* parent) : QObject(parent), m_bRelogin(relogin) {}

ClientHost::~ClientHost() = default;

int ClientHost::run()
{
    // Before anything reaches the port, even the question whether the service runs: a
    // program of another user listening there would receive the login.
    if (!isListenerTrusted())
        return refuseListener();
    for (;;) {
        QString reason;
        if (ensureServiceRunning(&reason))
            break;
        LogMgr::logErr(QStringLiteral("the local service could not be started"));
        if (!offerRetry(reason))
            return kServiceFailedExitCode;
        // The port's listener may have changed meanwhile.
        if (!isListenerTrusted())
            return refuseListener();
    }

    // The window's own close is the end of the client, not the last window closing:
    // another top-level window (a notice, a device page) must not keep it running, and the
    // login form between two windows must not end it.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int code = 0;
    bool relogin = m_bRelogin;
    for (;;) {
        // The listener may have changed since: while the service was started, or after
        // the service ended a session.
        if (!isListenerTrusted()) {
            code = refuseListener();
            break;
        }
        const bool loggedIn = logIn(relogin);
        relogin = false;
        if (!loggedIn) {
            code = 0;
            break;
        }
        code = runMainWindow();
        if (m_bListenerRefused) {
            // No logout: it would hand the session's token to that listener.
            code = refuseListener();
            break;
        }
        endSession();
        if (code != KvMainFrameUI::kRestartExitCode)
            break;
        LogMgr::logInfo(QStringLiteral("back to the login"));
    }
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return code;
}

bool ClientHost::isListenerTrusted() const
{
    return ListenerOwner::checkPort(static_cast<quint16>(kvParamsMgr()->g5rServerPort())) !=
           ListenerOwner::Verdict::Refused;
}

int ClientHost::refuseListener()
{
    const int port = kvParamsMgr()->g5rServerPort();
    LogMgr::logErr(
        QStringLiteral("port %1 is held by a program of another user; nothing is sent to it").arg(port));
    KvMessageBox::critical(
        nullptr, tr("Another program is using port %1. The local service cannot be reached.").arg(port),
        kvParamsMgr()->appName());
    return kListenerRefusedExitCode;
}

bool ClientHost::ensureServiceRunning(QString* reason)
{
    const int port = kvParamsMgr()->g5rServerPort();
    if (isLocalServiceRunning(port))
        return true;
    LogMgr::logInfo(QStringLiteral("starting the local service on port %1").arg(port));
    qint64 pid = 0;
    if (!StartSevice(kvParamsMgr()->serviceName().toUtf8().constData(), &pid))
        return false;
    return waitForService(port, pid, reason);
}

bool ClientHost::waitForService(int port, qint64 pid, QString* reason)
{
    // The loading window runs modally until the service runs, its process ends or it gives
    // up; either way the service itself tells whether it came up.
    LoadingDlg loading(false);
    if (pid > 0)
        loading.setServiceEndedCheck([pid] { return !isProcessRunning(pid); });
    loading.showLoadingUI();
    if (isLocalServiceRunning(port))
        return true;
    if (loading.serviceEnded()) {
        *reason = startedServiceReason();
        qCWarning(lcHost).noquote() << "the local service ended:" << *reason;
    }
    return false;
}

bool ClientHost::offerRetry(const QString& reason)
{
    KvMessageBox box(KvMessageBox::Critical, serviceFailureText(reason, kvParamsMgr()->g5rServerPort()),
                     kvParamsMgr()->appName(), QMessageBox::Retry | QMessageBox::Close, QMessageBox::Retry);
    if (QAbstractButton* quit = box.button(QMessageBox::Close))
        quit->setText(tr("Quit"));
    box.exec();
    return box.clickedButton() == QMessageBox::Retry;
}

QString ClientHost::serviceFailureText(const QString& reason, int port)
{
    QString text = tr("The local service could not be started.");
    if (reason.isEmpty())
        return text;
    text += QLatin1Char('\n') + tr("The service said: %1").arg(reason);
    // The one cause a user can mend by hand: another program holds the port.
    if (reason.contains(QLatin1String("already in use")))
        text += QLatin1Char('\n') +
                tr("Close the program that uses port %1, or start the client with --port and a free port.")
                    .arg(port);
    return text;
}

std::unique_ptr<KvMainFrameUI> ClientHost::createMainWindow()
{
    startWebEngine();
    // The loading window is up before the window is built, follows the stages that
    // init() reports and hides itself at 100 %; it is not needed once init() returns.
    LoadingDlg loading(true);
    loading.showLoadingUI();
    auto window = std::make_unique<KvMainFrameUI>();
    m_pMainWindow = window.get();
    m_bMainWindowShown = false;
    window->installEventFilter(this);
    window->init();
    return window;
}

bool ClientHost::logIn(bool relogin)
{
    LoginDlg dialog(relogin ? AutoRelogin : StartupLogin, qobject_cast<QApplication*>(qApp), true, nullptr);
    // The dialog needs no web engine; starting it meanwhile takes it off the path from the
    // login to the main window. It starts once the dialog has been painted, so the user
    // sees the dialog first; a login that the dialog submits by itself at once has been
    // sent by then (its timer is older), and the engine's start then falls into the
    // service's password check, which runs in the service's process.
    if (!m_bWebEngineStarted) {
        m_pLoginDlg = &dialog;
        dialog.installEventFilter(this);
        QTimer::singleShot(kWebEngineStartDelayMs, &dialog, [this] { startWebEngine(); });
    }
    const int result = dialog.exec();
    dialog.removeEventFilter(this);
    if (result != QDialog::Accepted)
        return false;
    // The dialog has loaded the user's client data; the service's settings (language,
    // picture format, disk figures) are the host's to load. Without them the client still
    // runs with the defaults, so a failure is logged rather than refused.
    if (!kvLibWebCommMgr()->initSystemSetting())
        LogMgr::logErr(QStringLiteral("the service settings could not be loaded"));
    return true;
}

int ClientHost::runMainWindow()
{
    std::unique_ptr<KvMainFrameUI> window = createMainWindow();
    window->initFinish();
    // A service that stops while the client runs is reported through the window's tip
    // box, which also starts the service again.
    HostServiceWatch watch(kvParamsMgr()->g5rServerPort(), m_serviceWatchMs);
    connect(&watch, &HostServiceWatch::serviceLost, window.get(), [window = window.get()] {
        emit window->onTipMessageBoxSignals(tr("The local service stopped. It is being started again."));
    });
    // A listener of another user on the port (the service ended and someone else took it)
    // ends the client before the window hands it anything more.
    m_bListenerRefused = false;
    connect(&watch, &HostServiceWatch::listenerRefused, window.get(), [this] {
        m_bListenerRefused = true;
        QCoreApplication::exit(kListenerRefusedExitCode);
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

void ClientHost::startWebEngine()
{
    if (m_bWebEngineStarted)
        return;
    m_bWebEngineStarted = true;
    if (m_webEngineSetUp)
        m_webEngineSetUp();
    // The default profile is the one every web view of the client uses; asking for it
    // starts the web engine.
    QWebEngineProfile::defaultProfile();
}

void ClientHost::endSession()
{
    kvLibWebCommMgr()->logout();
    kvClientData()->Clear();
}

bool ClientHost::eventFilter(QObject* watched, QEvent* event)
{
    // Two turns of the event loop after the dialog's paint: a login that the dialog
    // submits at once hands its request to the network thread in the turn after it was
    // made, and the engine's start must not hold that request back.
    if (watched == m_pLoginDlg && event->type() == QEvent::Paint && !m_bWebEngineStarted)
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { startWebEngine(); }); });
    // The end of the start-up, as scripts and benchmarks see it from outside.
    if (watched == m_pMainWindow && event->type() == QEvent::Show && !m_bMainWindowShown) {
        m_bMainWindowShown = true;
        qCInfo(lcHost) << "main window shown";
    }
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

#include "moc_ClientHost.cpp"
