/*
 * Runs a service core on a worker thread and gives a test blocking calls to reach it. Starting
 * creates a thread and an anchor object living in it, then builds the core through a call queued
 * to that anchor; stopping destroys both the same way before the thread ends. The port and data
 * folder outlive a stop, so a later start resumes with them. Requests go over HTTP to the stored
 * port, and the user and login helpers are built on them.
 */
#include "ServiceFixture.h"

#include "JsonReply.h"

#include "service/KvServiceCore.h"

#if __has_include("ParamsMgr.h")
#include "ClientData.h"
#include "LibWebCommMgr.h"
#include "ParamsMgr.h"
#define KV_FIXTURE_HAS_PARAMS 1
#endif

#include <QJsonArray>
#include <QThread>

ServiceFixture::ServiceFixture(bool startNow)
{
    if (startNow)
        start();
}

ServiceFixture::~ServiceFixture()
{
    stop();
}

bool ServiceFixture::start()
{
    // A running service is left as it is, so options changed meanwhile count only from the next
    // start after a stop.
    if (m_core)
        return true;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kvservice"));
    m_anchor = new QObject;
    m_anchor->moveToThread(m_thread);
    m_thread->start();

    KvServiceOptions options;
    options.dataDir = m_dataDir.path();
    options.webRoot = QStringLiteral(KV_BIN_DIR "/web/static");
    options.activity = m_activity;
    options.activityRate = m_activityRate;
    options.demoDevices = m_demoDevices;
    options.controlRoutes = m_controlRoutes;
    options.mediaDir = m_mediaDir;
    // Zero on the first start, which leaves the choice of port to the core; afterwards the port
    // used last, so a restart asks for the same one.
    const quint16 wanted = m_port;
    KvServiceCore* core = nullptr;
    // The core is built in the thread that will run it. The caller blocks until the lambda ends,
    // which keeps the reference to the local core valid.
    QMetaObject::invokeMethod(
        m_anchor,
        [&core, options, wanted] {
            auto* c = new KvServiceCore(options);
            if (c->start(wanted))
                core = c;
            else {
                qWarning("ServiceFixture: %s", qPrintable(c->errorString()));
                delete c;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!core) {
        // Clears away the thread and anchor; the core is still null, so deleting it does nothing
        // and start() can be tried again.
        stop();
        return false;
    }
    m_core = core;
    m_port = core->port();
#ifdef KV_FIXTURE_HAS_PARAMS
    kvParamsMgr()->setG5rServerPort(m_port);
#endif
    return true;
}

void ServiceFixture::stop()
{
    if (!m_thread)
        return;
    KvServiceCore* core = m_core;
    QObject* anchor = m_anchor;
    // Must come before quit(): the queued call needs the thread's event loop still turning, or
    // this would block forever.
    QMetaObject::invokeMethod(
        anchor,
        [core, anchor] {
            delete core;
            delete anchor;
        },
        Qt::BlockingQueuedConnection);
    m_core = nullptr;
    m_anchor = nullptr;
    m_thread->quit();
    m_thread->wait(10000);
    delete m_thread;
    m_thread = nullptr;
}

bool ServiceFixture::restart()
{
    stop();
    // The port was just released; a fresh listen on it normally succeeds at once, but
    // give the system a few tries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A failed start has already cleaned up after itself, so each try begins afresh; the
        // pauses add up to at most one second (20 × 50 ms).
        if (start())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QUrl ServiceFixture::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QJsonObject ServiceFixture::control(const QString& path, const QJsonObject& body, int timeoutMs)
{
    return post(path, body, {}, timeoutMs);
}

QJsonObject ServiceFixture::get(const QString& path, const QString& token, int timeoutMs)
{
    return KvTest::getJson(url(path), token, timeoutMs);
}

QJsonObject ServiceFixture::post(const QString& path, const QJsonObject& body, const QString& token,
                                 int timeoutMs)
{
    return KvTest::postJson(url(path), body, token, timeoutMs);
}

bool ServiceFixture::createSuperUser(const QString& userName, const QString& password)
{
    const QJsonObject answer =
        post(QStringLiteral("/api/superuser"),
             {{QStringLiteral("userName"), userName}, {QStringLiteral("password"), password}});
    // The default of -1 makes an empty answer, as after a time-out, count as failure rather than
    // as code 0.
    return answer.value(QStringLiteral("code")).toInt(-1) == 0;
}

bool ServiceFixture::logInClient()
{
    if (!createSuperUser()) {
        qWarning("the super administrator was not created");
        return false;
    }
    QString message;
    // These credentials must match the defaults of createSuperUser(), called above without
    // arguments.
    const int login =
        kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), QStringLiteral("Admin@123"), message);
    if (login != LibWebCommMgr::LOGIN_SUCCESS) {
        qWarning("the client's login failed (%d): %s", login, qPrintable(message));
        return false;
    }
    if (!kvClientData()->Init()) {
        qWarning("the client data did not load");
        return false;
    }
    return true;
}

bool ServiceFixture::createUser(const QString& userName, const QString& password, int userType,
                                const QList<int>& rights)
{
    QJsonObject body{{QStringLiteral("userName"), userName},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("userType"), userType}};
    // An empty list leaves the key out of the request altogether instead of sending an empty
    // array.
    if (!rights.isEmpty()) {
        QJsonArray list;
        for (int r : rights)
            list.append(r);
        body.insert(QStringLiteral("rights"), list);
    }
    return control(QStringLiteral("/control/user"), body).value(QStringLiteral("code")).toInt(-1) == 0;
}

QString ServiceFixture::login(const QString& userName, const QString& password)
{
    const QJsonObject answer = post(QStringLiteral("/api/login"), {{QStringLiteral("userName"), userName},
                                                                   {QStringLiteral("password"), password}});
    return answer.value(QStringLiteral("token")).toString();
}
