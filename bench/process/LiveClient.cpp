/*
 * Runs a logged-in client inside the calling process and hands benchmarks the web pages it opens.
 * start() has to succeed first: it sets up the service, data folder, port, style sheet and login,
 * then builds the window that openEntry() and openAlarmPanel() work on. Both wait for a page to
 * load and then, through waitMounted(), for its script to show a view. The LivePage helpers
 * underneath turn the asynchronous script call into a bounded blocking one and poll with it.
 */
#include "LiveClient.h"

#include "LibWebCommMgr.h"
#include "ParamsMgr.h"
#include "ProcStats.h"
#include "SkinMgr.h"
#include "WebSettle.h"
#include "dialogs/RealAlarmInfoDlg.h"
#include "homepage/HomePageEntries.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "host/HostDataDir.h"
#include "host/HostGraphics.h"
#include "mainframe/KvMainFrameUI.h"
#include "webbridge/MyWebEngineView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace {

constexpr int kLoadTimeoutMs = 30000;

// The page's current hash view has mounted (the shell's kv.currentView()).
bool waitMounted(QWebEnginePage* page)
{
    // The two existence tests short-circuit, so kv.currentView() is not called before the shell's
    // objects exist. An evaluation that times out gives an invalid QVariant, whose toBool() is
    // false, so it counts as not mounted yet.
    return LivePage::waitFor(
        page, QStringLiteral("!!window.kv && !!window.CWebComm && kv.currentView() !== ''"),
        [](const QVariant& v) { return v.toBool(); }, kLoadTimeoutMs);
}

} // namespace

LiveClient::LiveClient(const QString& scratch) : m_setup(scratch) {}

LiveClient::~LiveClient()
{
    close();
}

void LiveClient::close()
{
    if (!QCoreApplication::instance())
        return;
    // The window goes before the logout, so its widgets are destroyed while the session still
    // stands.
    m_window.reset();
    kvLibWebCommMgr()->logout();
    WebSettle::flushDeletes(200);
}

bool LiveClient::start(const QStringList& serviceArguments, QString* error)
{
    // The service comes first because its port is known only once it runs, and the port is set
    // below before the login.
    if (!m_setup.startService(error, serviceArguments))
        return false;
    const QString clientDir = m_setup.clientDir();
    if (!HostDataDir::apply(clientDir, error))
        return false;
    HostDataDir::applyToWebEngine(clientDir);
    ParamsMgr::setG5rServerPort(m_setup.service().port());
    HostGraphics::chooseSceneGraphRenderer();
    if (QString qss; kvSkinMgr()->getQss(qss))
        qApp->setStyleSheet(qss);
    QString message;
    if (kvLibWebCommMgr()->userLogin(QLatin1String(ClientSetup::kUser), QLatin1String(ClientSetup::kPassword),
                                     message) != LibWebCommMgr::LOGIN_SUCCESS) {
        *error = QStringLiteral("the login failed: ") + message;
        return false;
    }
    kvLibWebCommMgr()->initSystemSetting();
    m_window = std::make_unique<KvMainFrameUI>();
    m_window->init();
    m_window->initFinish();
    QDeadlineTimer shown(10000);
    // The loop ends on visibility or after 10 s, hence the second isVisible() test below.
    while (!m_window->isVisible() && !shown.hasExpired())
        WebSettle::settle(20);
    if (!m_window->isVisible()) {
        *error = QStringLiteral("the main window was not shown");
        return false;
    }
    return true;
}

QString LiveClient::token()
{
    // Only a non-empty token counts as cached, so a failed login is tried again on the next call.
    if (m_token.isEmpty())
        m_token =
            m_setup.service().login(QLatin1String(ClientSetup::kUser), QLatin1String(ClientSetup::kPassword));
    return m_token;
}

QWebEnginePage* LiveClient::openEntry(int function, QString* error)
{
    const HomePageEntry& entry = homePageEntry(HomePageFunction(function));
    HomePageUI* home = m_window->homePage();
    QPushButton* button = home->entryButton(QLatin1String(entry.entryObjectName));
    if (!button) {
        *error = QStringLiteral("no home entry ") + QLatin1String(entry.entryObjectName);
        return nullptr;
    }
    button->click();
    // The cast gives null both for a missing page and for one that is not a KvWebPage; either ends
    // in the same message.
    auto* page = qobject_cast<KvWebPage*>(home->findPage(entry.pageType));
    if (!page) {
        *error = QStringLiteral("no web page of type %1 opened").arg(entry.pageType);
        return nullptr;
    }
    QWebEnginePage* engine = page->webWidgets().webView()->page();
    if (page->webWidgets().isLoading() && !WebSettle::waitLoaded(engine, {}, kLoadTimeoutMs)) {
        *error = QStringLiteral("the web page of type %1 did not load").arg(entry.pageType);
        return nullptr;
    }
    // A finished load does not mean that the script has mounted its view. With up to 30 s for each
    // of the two waits, the call can take about a minute.
    if (!waitMounted(engine)) {
        *error = QStringLiteral("the web page of type %1 did not show its view").arg(entry.pageType);
        return nullptr;
    }
    return engine;
}

QWebEnginePage* LiveClient::openAlarmPanel(QString* error)
{
    QDeadlineTimer made(10000);
    while (!m_window->realAlarmInfoDlg() && !made.hasExpired())
        WebSettle::settle(20);
    RealAlarmInfoDlg* panel = m_window->realAlarmInfoDlg();
    if (!panel) {
        *error = QStringLiteral("the main window made no alarm panel");
        return nullptr;
    }
    m_window->showRealAlarmInfo(true);
    QWebEnginePage* engine = panel->webWidgets().webView()->page();
    if (panel->webWidgets().isLoading() && !WebSettle::waitLoaded(engine, {}, kLoadTimeoutMs)) {
        *error = QStringLiteral("the alarm panel's page did not load");
        return nullptr;
    }
    // A hidden panel fails at once, without spending the mount wait.
    if (!panel->isVisible() || !waitMounted(engine)) {
        *error = QStringLiteral("the alarm panel was not shown");
        return nullptr;
    }
    return engine;
}

qint64 LiveClient::pssKb()
{
    return ProcStats::treePssKb(QCoreApplication::applicationPid(), {m_setup.service().pid()});
}

namespace LivePage {

QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    // The answer may come after the wait gave up: it then lands in the shared state only.
    struct State
    {
        QVariant value;
        bool done = false;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    page->runJavaScript(script, [state](const QVariant& result) {
        state->value = result;
        state->done = true;
        if (state->loop)
            state->loop->quit();
    });
    // With the loop as its context object the timer is dropped when the loop is destroyed, so
    // after a quick answer it does not fire into a dead loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // If the callback has already run, its quit() came before exec() and would have no effect; the
    // wait would then last until the timer.
    if (!state->done)
        loop.exec();
    // From here on a late callback finds null and leaves the local loop alone.
    state->loop = nullptr;
    return state->done ? state->value : QVariant();
}

bool waitFor(QWebEnginePage* page, const QString& script, const std::function<bool(const QVariant&)>& done,
             int timeoutMs, int pollMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // One deadline covers evaluations and pauses together. With 10 ms left and a 50 ms pause,
        // the next evaluation gets the floor of 1 ms, and if that fails too the loop gives up. The
        // script is tried at least once, even with a timeout of 0.
        if (done(evaluate(page, script, int(qMax<qint64>(1, deadline.remainingTime())))))
            return true;
        if (deadline.hasExpired())
            return false;
        WebSettle::settle(pollMs);
    }
}

} // namespace LivePage
