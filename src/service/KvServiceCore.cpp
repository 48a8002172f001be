#include "KvServiceCore.h"

#include "ActivityGenerator.h"
#include "DemoMedia.h"
#include "ExportManager.h"
#include "SdkHub.h"
#include "ServiceCodes.h"
#include "ServiceEvents.h"
#include "ServiceLog.h"
#include "ServiceSessions.h"
#include "ServiceState.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebSocket>

namespace {

// The page-side channel script is a resource of the WebChannel library; naming one of
// its symbols keeps the linker from dropping the library, and with it the resource.
const QMetaObject* volatile g_keepWebChannel = &QWebChannel::staticMetaObject;

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;
using namespace ServiceCode;

const char* defaultMessage(int code)
{
    switch (code) {
    case Ok:
        return "ok";
    case BadRequest:
        return "bad request";
    case WrongLogin:
        return "wrong user name or password";
    case NotAuthenticated:
        return "not authenticated";
    case Forbidden:
        return "forbidden";
    case NotFound:
        return "not found";
    case Exists:
        return "already exists";
    case WrongAnswer:
        return "wrong security answer";
    }
    return "error";
}

Status statusFor(int code)
{
    switch (code) {
    case Ok:
        return Status::Ok;
    case BadRequest:
        return Status::BadRequest;
    case WrongLogin:
    case NotAuthenticated:
        return Status::Unauthorized;
    case Forbidden:
    case WrongAnswer:
        return Status::Forbidden;
    case NotFound:
        return Status::NotFound;
    case Exists:
        return Status::Conflict;
    }
    return Status::InternalServerError;
}

QHttpServerResponse answer(int code, QJsonObject extra = {}, const QString& message = {})
{
    extra.insert(QStringLiteral("code"), code);
    extra.insert(QStringLiteral("message"),
                 message.isEmpty() ? QString::fromLatin1(defaultMessage(code)) : message);
    return QHttpServerResponse(extra, statusFor(code));
}

// The request's body as a JSON object; false when it is not one.
bool readBody(const QHttpServerRequest& request, QJsonObject* body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (!doc.isObject())
        return false;
    *body = doc.object();
    return true;
}

QByteArray headerOf(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString tokenOf(const QHttpServerRequest& request)
{
    const QByteArray authorization = headerOf(request, "Authorization").trimmed();
    if (authorization.startsWith("Bearer "))
        return QString::fromLatin1(authorization.mid(7).trimmed());
    const QList<QByteArray> cookies = headerOf(request, "Cookie").split(';');
    for (const QByteArray& cookie : cookies) {
        const QByteArray pair = cookie.trimmed();
        if (pair.startsWith("userToken="))
            return QString::fromLatin1(pair.mid(10));
    }
    return {};
}

QString text(const QJsonObject& body, const char* key)
{
    return body.value(QLatin1String(key)).toString();
}

// A list of whole numbers; false when the value is not such a list.
bool intList(const QJsonValue& value, QList<int>* list)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isDouble())
            return false;
        list->append(v.toInt());
    }
    return true;
}

// Three {"id": 1..7, "answer": text} items with distinct ids and non-empty answers.
bool answersOf(const QJsonValue& value, ServiceState::Answers* answers)
{
    const QJsonArray items = value.toArray();
    if (items.size() != 3)
        return false;
    QList<int> seen;
    for (const QJsonValue& v : items) {
        const int id = v.toObject().value(QStringLiteral("id")).toInt();
        const QString answerText = v.toObject().value(QStringLiteral("answer")).toString();
        if (id < 1 || id > 7 || seen.contains(id) || answerText.trimmed().isEmpty())
            return false;
        seen.append(id);
        answers->append({id, answerText});
    }
    return true;
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The page language from the "language" cookie: only the known codes, anything else "en".
QString languageOf(const QHttpServerRequest& request)
{
    const QList<QByteArray> cookies = headerOf(request, "Cookie").split(';');
    for (const QByteArray& cookie : cookies) {
        const QByteArray pair = cookie.trimmed();
        if (pair.startsWith("language="))
            return pair.mid(9) == "zh_CN" ? QStringLiteral("zh_CN") : QStringLiteral("en");
    }
    return QStringLiteral("en");
}

// A list of user rights: whole numbers 1 to 11, each once.
bool rightsList(const QJsonValue& value, QList<int>* rights)
{
    if (!intList(value, rights))
        return false;
    for (int i = 0; i < rights->size(); ++i) {
        if (rights->at(i) < 1 || rights->at(i) > 11 || rights->indexOf(rights->at(i)) != i)
            return false;
    }
    return true;
}

// A whole number of seconds from a query item; -1 when absent or not a number.
qint64 secondsOf(const QUrlQuery& query, const QString& key)
{
    bool ok = false;
    const qint64 value = query.queryItemValue(key).toLongLong(&ok);
    return ok ? value : -1;
}

bool fromLoopback(const QHttpServerRequest& request)
{
    return request.remoteAddress().isLoopback();
}

QByteArray headPicture(const QString& seed)
{
    // A round picture in a colour of the account, so that accounts look different.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const uint hash = qHash(seed);
    const QRgb colour = qRgb(64 + (hash & 0x7f), 64 + ((hash >> 8) & 0x7f), 64 + ((hash >> 16) & 0x7f));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            if (dx * dx + dy * dy < 31 * 31)
                image.setPixel(x, y, colour);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

KvServiceCore::KvServiceCore(const KvServiceOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_state(std::make_unique<ServiceState>(options.dataDir)),
      m_sessions(std::make_unique<ServiceSessions>())
{
}

KvServiceCore::~KvServiceCore()
{
    // Links and tasks go before the state they point at.
    delete m_activity;
    delete m_export;
    delete m_sdk;
    delete m_server;
}

bool KvServiceCore::start(quint16 port)
{
    const bool newSystem = !QFileInfo::exists(m_state->filePath());
    if (!m_state->load(&m_error))
        return false;
    if (newSystem)
        DemoMedia::seed(m_state.get(), m_options.mediaDir, QFileInfo(m_state->filePath()).absolutePath());
    m_sessions->restore(m_state->sessions(), [this](const QJsonObject& digests) {
        if (!m_state->setSessions(digests))
            qCWarning(lcService) << "open sessions could not be saved";
    });
    auto* tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        m_portInUse = tcp->serverError() == QAbstractSocket::AddressInUseError;
        m_error = m_portInUse ? QStringLiteral("kvservice: port %1 on 127.0.0.1 is already in use").arg(port)
                              : QStringLiteral("kvservice: cannot listen on 127.0.0.1:%1: %2")
                                    .arg(port)
                                    .arg(tcp->errorString());
        delete tcp;
        return false;
    }
    m_port = tcp->serverPort();
    m_server = new QHttpServer;
    m_sdk = new SdkHub(m_state.get(), m_sessions.get());
    m_export = new ExportManager;
    m_activity = new ActivityGenerator(m_state.get(), m_sdk);
    connect(m_export, &ExportManager::progress, m_sdk, &SdkHub::broadcast);
    connect(m_server, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_server->hasPendingWebSocketConnections())
            m_sdk->accept(m_server->nextPendingWebSocketConnection());
    });
    setupRoutes();
    m_server->bind(tcp);
    m_activity->setOn(m_options.activity);
    qCInfo(lcService) << "listening on 127.0.0.1:" << m_port << "data" << m_state->filePath();
    return true;
}

void KvServiceCore::setActivity(bool on)
{
    if (m_activity)
        m_activity->setOn(on);
    m_options.activity = on;
}

bool KvServiceCore::activity() const
{
    return m_activity && m_activity->isOn();
}

QString KvServiceCore::userOf(const QHttpServerRequest& request) const
{
    const QString user = m_sessions->userOf(tokenOf(request));
    return m_state->hasUser(user) ? user : QString();
}

void KvServiceCore::setupRoutes()
{
    routeApi();
    routeUsers();
    routeSecurity();
    routeData();
    routeControl();
    routeAlarms();
    routeManagement();
    routePages();
    m_server->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        answer(NotFound).write(std::move(responder));
    });
}

void KvServiceCore::routeApi()
{
    m_server->route("/api/status", Method::Get, [this] {
        return answer(Ok,
                      {{QStringLiteral("service"), QStringLiteral("kvservice")},
                       {QStringLiteral("version"), QStringLiteral("1.0.0")},
                       {QStringLiteral("superUser"), m_state->hasSuperUser()},
                       {QStringLiteral("language"), m_state->settings().value(QStringLiteral("language"))}});
    });
    m_server->route("/api/cpu", [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        if (request.method() == Method::Get)
            return answer(Ok, m_load);
        QJsonObject body;
        if (!readBody(request, &body) || !body.value(QStringLiteral("cpu")).isDouble())
            return answer(BadRequest);
        m_load = {{QStringLiteral("cpu"), body.value(QStringLiteral("cpu")).toInt()},
                  {QStringLiteral("memory"), body.value(QStringLiteral("memory")).toDouble()}};
        return answer(Ok);
    });
}

void KvServiceCore::routeUsers()
{
    m_server->route("/api/superuser", Method::Post, [this](const QHttpServerRequest& request) {
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "userName").isEmpty() || text(body, "password").isEmpty())
            return answer(BadRequest);
        if (m_state->hasSuperUser() || m_state->hasUser(text(body, "userName")))
            return answer(Exists);
        m_state->putUser(text(body, "userName"), text(body, "password"), 1, {});
        return answer(Ok);
    });
    m_server->route("/api/login", Method::Post, [this](const QHttpServerRequest& request) {
        QJsonObject body;
        if (!readBody(request, &body))
            return answer(BadRequest);
        const QString user = text(body, "userName");
        if (!m_state->checkPassword(user, text(body, "password")))
            return answer(WrongLogin);
        QJsonObject info = m_state->userInfo(user);
        info.insert(QStringLiteral("token"), m_sessions->open(user));
        return answer(Ok, info);
    });
    m_server->route("/api/logout", Method::Post, [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        m_sessions->close(tokenOf(request));
        return answer(Ok);
    });
    m_server->route("/api/user/info", Method::Get, [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        return user.isEmpty() ? answer(NotAuthenticated) : answer(Ok, m_state->userInfo(user));
    });
}

void KvServiceCore::routeSecurity()
{
    m_server->route("/api/security", [this](const QHttpServerRequest& request) {
        if (request.method() == Method::Get) {
            QString user = request.query().queryItemValue(QStringLiteral("userName"));
            if (user.isEmpty())
                user = m_state->superUserName();
            if (!m_state->hasUser(user))
                return answer(NotFound);
            QJsonArray ids;
            for (int id : m_state->questionIds(user))
                ids.append(id);
            return answer(Ok, {{QStringLiteral("isSet"), m_state->securitySet(user)},
                               {QStringLiteral("questionIds"), ids}});
        }
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        if (m_state->userType(user) != 1)
            return answer(Forbidden);
        QJsonObject body;
        ServiceState::Answers answers;
        if (!readBody(request, &body) || !answersOf(body.value(QStringLiteral("items")), &answers))
            return answer(BadRequest);
        m_state->setSecurity(user, answers);
        return answer(Ok);
    });
    m_server->route("/api/security/check", Method::Post, [this](const QHttpServerRequest& request) {
        QJsonObject body;
        ServiceState::Answers answers;
        if (!readBody(request, &body) || !answersOf(body.value(QStringLiteral("items")), &answers))
            return answer(BadRequest);
        const QString user = text(body, "userName");
        if (!m_state->securitySet(user))
            return answer(NotFound);
        const QList<bool> flags = m_state->checkSecurity(user, answers);
        QJsonArray results;
        for (int i = 0; i < answers.size(); ++i)
            results.append(
                QJsonObject{{QStringLiteral("id"), answers[i].first}, {QStringLiteral("ok"), flags[i]}});
        if (flags.contains(false))
            return answer(WrongAnswer, {{QStringLiteral("results"), results}});
        return answer(Ok, {{QStringLiteral("results"), results},
                           {QStringLiteral("resetTicket"), m_sessions->issueTicket(user)}});
    });
    m_server->route("/api/security/reset", Method::Post, [this](const QHttpServerRequest& request) {
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "newPassword").isEmpty())
            return answer(BadRequest);
        const QString user = text(body, "userName");
        if (!m_sessions->redeemTicket(user, text(body, "resetTicket")))
            return answer(Forbidden, {}, QStringLiteral("reset ticket invalid, used or expired"));
        m_state->setPassword(user, text(body, "newPassword"));
        m_sessions->closeAllOf(user);
        return answer(Ok);
    });
}

void KvServiceCore::pushRename(const QString& guid, const QString& name)
{
    // Which kind of node it was decides the notification the clients expect.
    const QJsonObject tree = m_state->devicesForClient();
    for (const QJsonValue& g : tree.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject group = g.toObject();
        if (group.value(QStringLiteral("guid")).toString() == guid) {
            m_sdk->notify(QStringLiteral("vms.notify.group.1"),
                          compact({{QStringLiteral("guid"), guid}, {QStringLiteral("displayName"), name}}));
            return;
        }
        for (const QJsonValue& d : group.value(QStringLiteral("devices")).toArray()) {
            if (d.toObject().value(QStringLiteral("guid")).toString() == guid) {
                // The client reloads its device tree on "device.0"; "device.1" would carry
                // the device's credentials, which stay in the service.
                m_sdk->notify(QStringLiteral("vms.notify.device.0"),
                              compact({{QStringLiteral("guid"), guid}}));
                return;
            }
        }
    }
}

void KvServiceCore::routeData()
{
    m_server->route("/api/devices", Method::Get, [this](const QHttpServerRequest& request) {
        return userOf(request).isEmpty() ? answer(NotAuthenticated) : answer(Ok, m_state->devicesForClient());
    });
    m_server->route("/api/devices/rename", Method::Post, [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "guid").isEmpty() ||
            text(body, "name").trimmed().isEmpty())
            return answer(BadRequest);
        // The device tree is device management's; anyone may name their own views.
        if (m_state->inDeviceTree(text(body, "guid")) && !m_state->hasRight(user, 5))
            return answer(Forbidden);
        ChannelRef channel;
        if (!m_state->rename(text(body, "guid"), text(body, "name"), &channel))
            return answer(NotFound);
        if (channel.valid()) {
            m_sdk->broadcast({{QStringLiteral("type"), QStringLiteral("channelName")},
                              {QStringLiteral("channelId"), channel.channelGuid},
                              {QStringLiteral("channelNo"), channel.channelNo},
                              {QStringLiteral("name"), channel.name}});
            m_sdk->notify(QStringLiteral("vms.notify.channel.1"),
                          compact({{QStringLiteral("guid"), channel.channelGuid},
                                   {QStringLiteral("displayName"), channel.name}}));
        } else {
            pushRename(text(body, "guid"), text(body, "name"));
        }
        return answer(Ok);
    });
    m_server->route("/api/systemlog", [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        if (request.method() == Method::Get)
            return answer(Ok, {{QStringLiteral("logs"), m_state->logs()}});
        QJsonObject body;
        if (!readBody(request, &body) || !body.value(QStringLiteral("type")).isDouble() ||
            !body.value(QStringLiteral("description")).isDouble())
            return answer(BadRequest);
        m_state->addLog({{QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()},
                         {QStringLiteral("userName"), user},
                         {QStringLiteral("type"), body.value(QStringLiteral("type")).toInt()},
                         {QStringLiteral("description"), body.value(QStringLiteral("description")).toInt()},
                         {QStringLiteral("node"), text(body, "node")}});
        return answer(Ok);
    });
    m_server->route("/api/settings", [this](const QHttpServerRequest& request) {
        if (request.method() == Method::Get)
            return answer(Ok, m_state->settings());
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        if (!m_state->hasRight(user, 4))
            return answer(Forbidden);
        QJsonObject body;
        if (!readBody(request, &body) || !m_state->updateSettings(body))
            return answer(BadRequest);
        m_sdk->notify(QStringLiteral("vms.notify.system"), compact(m_state->settings()));
        return answer(Ok, m_state->settings());
    });
    m_server->route("/api/files", [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        if (request.method() == Method::Get) {
            const int type = request.query().queryItemValue(QStringLiteral("type")).toInt();
            return answer(Ok, {{QStringLiteral("files"), m_state->files(type)}});
        }
        QJsonObject body;
        if (!readBody(request, &body) || !body.value(QStringLiteral("type")).isDouble() ||
            text(body, "filePath").isEmpty())
            return answer(BadRequest);
        m_state->addFile({{QStringLiteral("type"), body.value(QStringLiteral("type")).toInt()},
                          {QStringLiteral("time"), body.value(QStringLiteral("time")).toInteger()},
                          {QStringLiteral("channelId"), text(body, "channelId")},
                          {QStringLiteral("filePath"), text(body, "filePath")},
                          {QStringLiteral("thumbnail"), text(body, "thumbnail")}});
        return answer(Ok);
    });
    m_server->route("/api/export", Method::Post, [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        QJsonObject body;
        if (!readBody(request, &body))
            return answer(BadRequest);
        const ChannelRef channel = m_state->channel(text(body, "channelId"));
        if (!channel.valid())
            return answer(NotFound, {}, QStringLiteral("unknown channel"));
        const qint64 start = body.value(QStringLiteral("start")).toInteger(-1);
        const qint64 end = body.value(QStringLiteral("end")).toInteger(-1);
        if (start < 0 || end <= start || end > 0xffffffffLL)
            return answer(BadRequest, {}, QStringLiteral("bad time range"));
        QString error;
        const QString taskId =
            m_export->start(channel, quint32(start), quint32(end), text(body, "savePath"), &error);
        if (taskId.isEmpty())
            return answer(BadRequest, {}, error);
        return answer(Ok, {{QStringLiteral("taskId"), taskId}});
    });
    m_server->route("/api/export/<arg>", Method::Get,
                    [this](const QString& taskId, const QHttpServerRequest& request) {
                        if (userOf(request).isEmpty())
                            return answer(NotAuthenticated);
                        const QJsonObject task = m_export->task(taskId);
                        return task.isEmpty() ? answer(NotFound) : answer(Ok, task);
                    });
    m_server->route("/api/cloud/login", Method::Post, [this](const QHttpServerRequest& request) {
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "user").isEmpty() || text(body, "password").isEmpty())
            return answer(BadRequest);
        QJsonObject account;
        if (!m_state->cloudLogin(text(body, "user"), text(body, "password"), &account))
            return answer(WrongLogin);
        return answer(Ok, account);
    });
    m_server->route("/api/cloud/head", Method::Get, [](const QHttpServerRequest& request) {
        return QHttpServerResponse(QByteArrayLiteral("image/png"),
                                   headPicture(request.query().queryItemValue(QStringLiteral("userId"))));
    });
}

void KvServiceCore::routeControl()
{
    // Control routes: for tests and demos, answered only to the machine itself.
    auto control = [this](const char* path, auto handler) {
        m_server->route(path, Method::Post, [handler](const QHttpServerRequest& request) {
            if (!fromLoopback(request))
                return answer(Forbidden);
            QJsonObject body;
            if (!request.body().isEmpty() && !readBody(request, &body))
                return answer(BadRequest);
            return handler(body);
        });
    };
    control("/control/notify", [this](const QJsonObject& body) {
        const QJsonValue value = body.value(QStringLiteral("value"));
        if (text(body, "key").isEmpty())
            return answer(BadRequest);
        m_sdk->notify(text(body, "key"),
                      value.isObject() ? compact(value.toObject()) : value.toVariant().toString());
        return answer(Ok, {{QStringLiteral("links"), m_sdk->linkCount()}});
    });
    control("/control/devstatus", [this](const QJsonObject& body) {
        const bool ok = ServiceEvents::changeStatus(m_state.get(), m_sdk, text(body, "deviceGuid"),
                                                    body.value(QStringLiteral("channelNo")).toInt(),
                                                    body.value(QStringLiteral("status")).toInt());
        return answer(ok ? Ok : NotFound);
    });
    control("/control/channelname", [this](const QJsonObject& body) {
        ChannelRef channel;
        if (!m_state->rename(text(body, "channelId"), text(body, "name"), &channel) || !channel.valid())
            return answer(NotFound);
        m_sdk->broadcast({{QStringLiteral("type"), QStringLiteral("channelName")},
                          {QStringLiteral("channelId"), channel.channelGuid},
                          {QStringLiteral("channelNo"), channel.channelNo},
                          {QStringLiteral("name"), channel.name}});
        // As for a rename from a page: the clients' trees and pages follow the key too.
        m_sdk->notify(QStringLiteral("vms.notify.channel.1"),
                      compact({{QStringLiteral("guid"), channel.channelGuid},
                               {QStringLiteral("displayName"), channel.name}}));
        return answer(Ok);
    });
    control("/control/disk", [this](const QJsonObject& body) {
        QJsonObject sizes;
        for (const char* key : {"recordDiskFree", "recordDiskNeeded"}) {
            if (body.contains(QLatin1String(key)))
                sizes.insert(key, body.value(QLatin1String(key)));
        }
        if (sizes.isEmpty() || !m_state->updateSettings(sizes))
            return answer(BadRequest);
        const QJsonObject settings = m_state->settings();
        const bool full = settings.value(QStringLiteral("recordDiskFree")).toDouble() <
                          settings.value(QStringLiteral("recordDiskNeeded")).toDouble();
        // Only a disk that is short of space is announced; the clients warn about it.
        if (full)
            m_sdk->notify(
                QStringLiteral("vms.notify.storage.disk.state"),
                compact({{QStringLiteral("full"), true},
                         {QStringLiteral("recordDiskFree"), settings.value(QStringLiteral("recordDiskFree"))},
                         {QStringLiteral("recordDiskNeeded"),
                          settings.value(QStringLiteral("recordDiskNeeded"))}}));
        return answer(Ok, {{QStringLiteral("full"), full}});
    });
    control("/control/rights", [this](const QJsonObject& body) {
        QList<int> rights;
        if (!intList(body.value(QStringLiteral("rights")), &rights))
            return answer(BadRequest);
        return answer(m_state->setRights(text(body, "userName"), rights) ? Ok : NotFound);
    });
    control("/control/user", [this](const QJsonObject& body) {
        const QString user = text(body, "userName");
        const int type = body.value(QStringLiteral("userType")).toInt(2);
        QList<int> rights;
        if (user.isEmpty() || text(body, "password").isEmpty() || (type != 1 && type != 2) ||
            (body.contains(QStringLiteral("rights")) &&
             !intList(body.value(QStringLiteral("rights")), &rights)))
            return answer(BadRequest);
        const QString super = m_state->superUserName();
        if (type == 1 && !super.isEmpty() && super != user)
            return answer(Exists, {}, QStringLiteral("a super administrator exists"));
        m_state->putUser(user, text(body, "password"), type, rights);
        return answer(Ok);
    });
    control("/control/drop-sdk", [this](const QJsonObject&) {
        const int links = m_sdk->linkCount();
        m_sdk->dropAll();
        return answer(Ok, {{QStringLiteral("links"), links}});
    });
    control("/control/logout-user", [this](const QJsonObject& body) {
        const QStringList tokens = m_sessions->tokensOf(text(body, "userName"));
        for (const QString& token : tokens)
            m_sdk->notify(QStringLiteral("vms.notify.userstatus"), token);
        m_sessions->closeAllOf(text(body, "userName"));
        return answer(Ok, {{QStringLiteral("sessions"), int(tokens.size())}});
    });
    control("/control/event", [this](const QJsonObject& body) {
        ChannelRef channel = m_state->channel(text(body, "channelGuid"));
        if (!channel.valid() && !m_state->allChannels().isEmpty() && text(body, "channelGuid").isEmpty())
            channel = m_state->allChannels().first();
        if (!channel.valid())
            return answer(NotFound);
        const QString description = body.contains(QStringLiteral("description"))
                                        ? text(body, "description")
                                        : QStringLiteral("Motion detected");
        const QJsonObject event = ServiceEvents::raiseAlarm(
            m_state.get(), m_sdk, channel, body.value(QStringLiteral("eventType")).toInt(1), description);
        return answer(Ok, {{QStringLiteral("event"), event}});
    });
    control("/control/activity", [this](const QJsonObject& body) {
        setActivity(body.value(QStringLiteral("on")).toBool());
        return answer(Ok, {{QStringLiteral("on"), activity()}});
    });
}

QString KvServiceCore::webRoot() const
{
    return m_options.webRoot.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/web/static")
               : m_options.webRoot;
}

QHttpServerResponse KvServiceCore::servePage(const QString& relativePath, const QString& language) const
{
    QString path = relativePath.isEmpty() ? QStringLiteral("index.html") : relativePath;
    if (path == QLatin1String("qwebchannel.js")) {
        QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!script.open(QIODevice::ReadOnly))
            return answer(NotFound);
        return QHttpServerResponse(QByteArrayLiteral("text/javascript"), script.readAll());
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")) || path.contains(QLatin1Char('\\')))
        return answer(NotFound);
    const QFileInfo info(QDir(webRoot()).filePath(path));
    if (!info.isFile())
        return answer(NotFound);
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return answer(NotFound);
    const QByteArray mime =
        QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name().toLatin1();
    if (path != QLatin1String("index.html"))
        return QHttpServerResponse(mime, file.readAll());
    // The shell carries the page language, so that the first paint is already translated.
    QByteArray html = file.readAll();
    if (language == QLatin1String("zh_CN"))
        html.replace("<html lang=\"en\">", "<html lang=\"zh_CN\">");
    QHttpServerResponse response(mime, html);
    response.setHeader("Cache-Control", "no-store");
    return response;
}

void KvServiceCore::routePages()
{
    // The SDK link's upgrade request must be taken by a route that writes nothing; the
    // server then hands the connection over as a WebSocket (newWebSocketConnection).
    m_server->route("/sdk", [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    m_server->route("/web/static/", Method::Get,
                    [this](const QHttpServerRequest& request) { return servePage({}, languageOf(request)); });
    m_server->route("/web/static", Method::Get, [] {
        QHttpServerResponse response(Status::MovedPermanently);
        response.setHeader("Location", "/web/static/");
        return response;
    });
    m_server->route("/web/static/<arg>", Method::Get,
                    [this](const QUrl& path, const QHttpServerRequest& request) {
                        return servePage(path.path(), languageOf(request));
                    });
}

void KvServiceCore::routeAlarms()
{
    m_server->route("/api/alarmconfig", [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        if (request.method() == Method::Get)
            return answer(Ok, {{QStringLiteral("config"), m_state->alarmConfig()}});
        if (!m_state->hasRight(user, 7))
            return answer(Forbidden);
        QJsonObject body;
        if (!readBody(request, &body) || !m_state->updateAlarmConfig(body))
            return answer(BadRequest);
        return answer(Ok, {{QStringLiteral("config"), m_state->alarmConfig()}});
    });
    m_server->route("/api/events", Method::Get, [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        const QUrlQuery query = request.query();
        ServiceState::EventFilter filter;
        filter.start = secondsOf(query, QStringLiteral("start"));
        filter.end = secondsOf(query, QStringLiteral("end"));
        filter.channelId = query.queryItemValue(QStringLiteral("channelId"));
        filter.eventType = int(secondsOf(query, QStringLiteral("eventType")));
        return answer(Ok, {{QStringLiteral("events"), m_state->events(filter)}});
    });
    m_server->route("/api/events/ack", Method::Post, [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        QJsonObject body;
        QList<int> ids;
        if (!readBody(request, &body))
            return answer(BadRequest);
        const bool all = body.value(QStringLiteral("all")).toBool();
        if (!all && (!intList(body.value(QStringLiteral("ids")), &ids) || ids.isEmpty()))
            return answer(BadRequest);
        return answer(Ok, {{QStringLiteral("acknowledged"), m_state->acknowledge(all ? QList<int>() : ids)}});
    });
    m_server->route("/api/events/<arg>/snapshot", Method::Get,
                    [this](int id, const QHttpServerRequest& request) {
                        if (userOf(request).isEmpty())
                            return answer(NotAuthenticated);
                        const QJsonObject event = m_state->event(id);
                        QFile file(event.value(QStringLiteral("snapshotPath")).toString());
                        if (event.isEmpty() || !file.open(QIODevice::ReadOnly))
                            return answer(NotFound);
                        return QHttpServerResponse(QByteArrayLiteral("image/png"), file.readAll());
                    });
    m_server->route("/api/files/delete", Method::Post, [this](const QHttpServerRequest& request) {
        if (userOf(request).isEmpty())
            return answer(NotAuthenticated);
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "filePath").isEmpty())
            return answer(BadRequest);
        const int removed = m_state->removeFiles(text(body, "filePath"));
        return removed > 0 ? answer(Ok, {{QStringLiteral("removed"), removed}}) : answer(NotFound);
    });
}

void KvServiceCore::routeManagement()
{
    // Users: the super administrator's business only.
    auto superUser = [this](const QHttpServerRequest& request, QString* user) {
        *user = userOf(request);
        if (user->isEmpty())
            return NotAuthenticated;
        return m_state->userType(*user) == 1 ? Ok : Forbidden;
    };
    m_server->route("/api/users", [this, superUser](const QHttpServerRequest& request) {
        QString user;
        if (const int code = superUser(request, &user); code != Ok)
            return answer(code);
        if (request.method() == Method::Get)
            return answer(Ok, {{QStringLiteral("users"), m_state->users()}});
        QJsonObject body;
        QList<int> rights;
        if (!readBody(request, &body) || text(body, "userName").trimmed().isEmpty() ||
            text(body, "password").isEmpty() ||
            (body.contains(QStringLiteral("rights")) &&
             !rightsList(body.value(QStringLiteral("rights")), &rights)))
            return answer(BadRequest);
        if (m_state->hasUser(text(body, "userName")))
            return answer(Exists);
        // Users made here are operators; an empty list of rights gives the operator defaults.
        m_state->putUser(text(body, "userName"), text(body, "password"), 2, rights);
        return answer(Ok, m_state->userInfo(text(body, "userName")));
    });
    m_server->route("/api/users/delete", Method::Post, [this, superUser](const QHttpServerRequest& request) {
        QString user;
        if (const int code = superUser(request, &user); code != Ok)
            return answer(code);
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "userName").isEmpty())
            return answer(BadRequest);
        const QString name = text(body, "userName");
        if (!m_state->hasUser(name))
            return answer(NotFound);
        if (m_state->userType(name) == 1)
            return answer(Forbidden, {}, QStringLiteral("the super administrator cannot be deleted"));
        // Open clients of that user are told first, then their sessions end.
        for (const QString& token : m_sessions->tokensOf(name))
            m_sdk->notify(QStringLiteral("vms.notify.userstatus"), token);
        m_sessions->closeAllOf(name);
        m_state->removeUser(name);
        return answer(Ok);
    });
    m_server->route("/api/users/rights", Method::Post, [this, superUser](const QHttpServerRequest& request) {
        QString user;
        if (const int code = superUser(request, &user); code != Ok)
            return answer(code);
        QJsonObject body;
        QList<int> rights;
        if (!readBody(request, &body) || !rightsList(body.value(QStringLiteral("rights")), &rights))
            return answer(BadRequest);
        const QString name = text(body, "userName");
        if (!m_state->hasUser(name))
            return answer(NotFound);
        if (m_state->userType(name) == 1)
            return answer(Forbidden, {}, QStringLiteral("the super administrator keeps every right"));
        m_state->setRights(name, rights);
        return answer(Ok, m_state->userInfo(name));
    });

    m_server->route("/api/recordplan", [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        if (request.method() == Method::Get)
            return answer(Ok, {{QStringLiteral("plans"), m_state->recordPlans()}});
        if (!m_state->hasRight(user, 3))
            return answer(Forbidden);
        QJsonObject body;
        QList<int> days;
        QStringList channels;
        if (!readBody(request, &body) || !intList(body.value(QStringLiteral("days")), &days) ||
            days.size() != 7)
            return answer(BadRequest);
        if (body.value(QStringLiteral("channelIds")).isArray()) {
            for (const QJsonValue& v : body.value(QStringLiteral("channelIds")).toArray())
                channels.append(v.toString());
        } else {
            channels.append(text(body, "channelId"));
        }
        for (const QString& id : std::as_const(channels)) {
            if (!m_state->channel(id).valid())
                return answer(NotFound, {}, QStringLiteral("unknown channel"));
        }
        for (const QString& id : std::as_const(channels)) {
            if (!m_state->setRecordPlan(id, days))
                return answer(BadRequest);
        }
        return answer(Ok, {{QStringLiteral("plans"), m_state->recordPlans()}});
    });

    m_server->route("/api/emap", [this](const QHttpServerRequest& request) {
        const QString user = userOf(request);
        if (user.isEmpty())
            return answer(NotAuthenticated);
        const QJsonObject map{{QStringLiteral("picture"), QStringLiteral("/web/static/img/emap.svg")},
                              {QStringLiteral("width"), 1200},
                              {QStringLiteral("height"), 800}};
        if (request.method() == Method::Get)
            return answer(
                Ok, {{QStringLiteral("map"), map}, {QStringLiteral("positions"), m_state->mapPositions()}});
        if (!m_state->hasRight(user, 2))
            return answer(Forbidden);
        QJsonObject body;
        if (!readBody(request, &body) || text(body, "deviceGuid").isEmpty())
            return answer(BadRequest);
        const QString device = text(body, "deviceGuid");
        if (!m_state->hasDevice(device))
            return answer(NotFound);
        if (body.value(QStringLiteral("remove")).toBool()) {
            m_state->removeMapPosition(device);
        } else if (!body.value(QStringLiteral("x")).isDouble() ||
                   !body.value(QStringLiteral("y")).isDouble() ||
                   !m_state->setMapPosition(device, body.value(QStringLiteral("x")).toDouble(),
                                            body.value(QStringLiteral("y")).toDouble())) {
            return answer(BadRequest);
        }
        return answer(Ok,
                      {{QStringLiteral("map"), map}, {QStringLiteral("positions"), m_state->mapPositions()}});
    });

    // What a device's own configuration page needs; only for device management.
    m_server->route("/api/devices/<arg>/access", Method::Get,
                    [this](const QString& guid, const QHttpServerRequest& request) {
                        const QString user = userOf(request);
                        if (user.isEmpty())
                            return answer(NotAuthenticated);
                        if (!m_state->hasRight(user, 5))
                            return answer(Forbidden);
                        const QJsonObject access = m_state->deviceAccess(guid);
                        return access.isEmpty() ? answer(NotFound) : answer(Ok, access);
                    });
}
