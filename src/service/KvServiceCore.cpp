/*
 * Builds the local service and ties its parts together. start() loads the state, restores the
 * sessions, opens the port and then creates the server, the SDK hub, the exports and the activity
 * generator. setupRoutes() hands these to the route groups through one ServiceContext and fills
 * the table. From then on requests go through dispatch(), where the RouteGuard either refuses them
 * or names the route whose handler answers. The parts hold plain pointers and references to each
 * other, so the order of building and of deleting matters.
 */
#include "service/KvServiceCore.h"

#include "service/ActivityGenerator.h"
#include "service/ControlRoutes.h"
#include "service/DemoMedia.h"
#include "service/DeviceRoutes.h"
#include "service/EventRoutes.h"
#include "service/ExportManager.h"
#include "service/FileRoutes.h"
#include "service/GuardedTcpServer.h"
#include "service/LoginThrottle.h"
#include "service/PageRoutes.h"
#include "service/RouteGuard.h"
#include "service/RouteTable.h"
#include "service/SdkHub.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceLog.h"
#include "service/ServiceSessions.h"
#include "service/ServiceState.h"
#include "service/SettingsRoutes.h"
#include "service/UserRoutes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QUrl>
#include <QWebChannel>
#include <QWebSocket>

namespace {

// The page-side channel script is a resource of the WebChannel library; naming one of
// its symbols keeps the linker from dropping the library, and with it the resource.
const QMetaObject* volatile g_keepWebChannel = &QWebChannel::staticMetaObject;

bool isWebSocketUpgrade(const QHttpServerRequest& request)
{
    // Trimmed and compared without regard to case, so "WebSocket" counts as well.
    return ServiceHttp::headerOf(request, "Upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

KvServiceCore::KvServiceCore(const KvServiceOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_state(std::make_unique<ServiceState>(options.dataDir)),
      m_sessions(std::make_unique<ServiceSessions>()), m_throttle(std::make_unique<LoginThrottle>())
{
}

KvServiceCore::~KvServiceCore()
{
    // Links and tasks go before the state they point at.
    delete m_activity;
    // Deleting the manager removes the files of exports still running. The activity generator went
    // first because it points at the hub deleted next.
    delete m_export;
    delete m_sdk;
    // Has to go here, not later: its handlers call dispatch(), which uses the guard and routes
    // that are destroyed after this body.
    delete m_server;
}

bool KvServiceCore::start(quint16 port)
{
    // Asked before anything below can write the file, since the answer decides whether this start
    // may seed data.
    const bool newSystem = !QFileInfo::exists(m_state->filePath());
    if (!m_state->load(&m_error))
        return false;
    // A system that already has its state file is never given demo devices, whatever the option
    // says.
    if (newSystem && m_options.demoDevices > 0 && !m_state->seedDemoSite(m_options.demoDevices)) {
        m_error = QStringLiteral("cannot write %1").arg(m_state->filePath());
        return false;
    }
    if (newSystem)
        DemoMedia::seed(m_state.get(), m_options.mediaDir, QFileInfo(m_state->filePath()).absolutePath());
    // Done before listening, so that open sessions are known by the first request. If saving the
    // digests fails later, this is logged and the service carries on.
    m_sessions->restore(m_state->sessions(), [this](const QJsonObject& digests) {
        if (!m_state->setSessions(digests))
            qCWarning(lcService) << "open sessions could not be saved";
    });
    auto* tcp = new GuardedTcpServer(this);
    // Bound to the loopback address, so only programs on this machine can connect.
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        // Kept apart from other errors, so that a port already taken can be told from a failure to
        // listen at all.
        m_portInUse = tcp->serverError() == QAbstractSocket::AddressInUseError;
        m_error = m_portInUse ? QStringLiteral("kvservice: port %1 on 127.0.0.1 is already in use").arg(port)
                              : QStringLiteral("kvservice: cannot listen on 127.0.0.1:%1: %2")
                                    .arg(port)
                                    .arg(tcp->errorString());
        delete tcp;
        return false;
    }
    // Read back from the socket: with port 0 the system picks a free one, and this is the number
    // it chose.
    m_port = tcp->serverPort();
    m_server = new QHttpServer;
    m_sdk = new SdkHub(m_state.get(), m_sessions.get());
    m_export = new ExportManager;
    m_activity = new ActivityGenerator(m_state.get(), m_sdk);
    connect(m_export, &ExportManager::progress, m_sdk, &SdkHub::broadcast);
    connect(m_server, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // One signal may stand for several waiting links, so the queue is emptied each time.
        while (m_server->hasPendingWebSocketConnections())
            m_sdk->accept(m_server->nextPendingWebSocketConnection());
    });
    // The table and guard must stand before bind() lets requests in, because dispatch() uses the
    // guard without checking for it. The context copies the pointers made above, so this cannot
    // move further up either.
    setupRoutes();
    m_server->bind(tcp);
    // The rate is set first, so that the generator does not start with another one.
    m_activity->setRate(m_options.activityRate);
    m_activity->setOn(m_options.activity);
    qCInfo(lcService) << "listening on 127.0.0.1:" << m_port << "data" << m_state->filePath();
    return true;
}

void KvServiceCore::setActivity(bool on)
{
    if (m_activity)
        m_activity->setOn(on);
    // Kept in the options too, so a call before start() takes effect when start() switches the
    // generator on or off.
    m_options.activity = on;
}

bool KvServiceCore::activity() const
{
    // False until start() has created the generator.
    return m_activity && m_activity->isOn();
}

QString KvServiceCore::webRoot() const
{
    return m_options.webRoot.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/web/static")
               : m_options.webRoot;
}

void KvServiceCore::setupRoutes()
{
    // Filled completely before the route groups are made, as they keep a reference to this one
    // object.
    m_context = std::make_unique<ServiceContext>();
    m_context->state = m_state.get();
    m_context->sessions = m_sessions.get();
    m_context->sdk = m_sdk;
    m_context->exports = m_export;
    m_context->activity = m_activity;
    m_context->throttle = m_throttle.get();
    m_context->clientFolders = m_options.clientFolders;

    m_routes = std::make_unique<RouteTable>();
    m_userRoutes = std::make_unique<UserRoutes>(*m_context);
    m_deviceRoutes = std::make_unique<DeviceRoutes>(*m_context);
    m_eventRoutes = std::make_unique<EventRoutes>(*m_context);
    m_fileRoutes = std::make_unique<FileRoutes>(*m_context);
    m_settingsRoutes = std::make_unique<SettingsRoutes>(*m_context);
    m_pageRoutes = std::make_unique<PageRoutes>(webRoot());
    m_userRoutes->addTo(*m_routes);
    m_deviceRoutes->addTo(*m_routes);
    m_eventRoutes->addTo(*m_routes);
    m_fileRoutes->addTo(*m_routes);
    m_settingsRoutes->addTo(*m_routes);
    m_pageRoutes->addTo(*m_routes);
    // Without the option the control paths are unknown paths like any other.
    if (m_options.controlRoutes) {
        m_controlRoutes = std::make_unique<ControlRoutes>(*m_context);
        m_controlRoutes->addTo(*m_routes);
    }
    // Made after the last addTo(), so the guard gets the table with all its routes in it.
    m_guard = std::make_unique<RouteGuard>(*m_routes, *m_state, *m_sessions);

    // One catch-all route: the table decides, never the server's own matching.
    m_server->route(QStringLiteral("/<arg>"),
                    [this](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        dispatch(request, std::move(responder));
                    });
    // Requests that the catch-all pattern does not match end up here and take the same way, so
    // none gets past the guard.
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        dispatch(request, std::move(responder));
    });
}

void KvServiceCore::dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder) const
{
    RouteGuard::Outcome outcome = m_guard->apply(request);
    if (outcome.refusal) {
        // A refusal is the whole answer. Below this point the code counts on outcome.route being
        // set.
        outcome.refusal->write(std::move(responder));
        return;
    }
    // The server hands the SDK link's upgrade over as a WebSocket once nothing is written.
    if (outcome.route->webSocket && isWebSocketUpgrade(request))
        return;
    // A request without the upgrade header on the WebSocket route also arrives here and gets the
    // handler's ordinary answer.
    const RouteCall call{request, outcome.user, outcome.body, outcome.args, outcome.tail};
    outcome.route->handler(call).write(std::move(responder));
}

#include "moc_KvServiceCore.cpp"
