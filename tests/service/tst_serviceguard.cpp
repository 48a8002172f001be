// What the service's route guard refuses, seen from outside: page paths that leave the
// pages folder, writes that are no JSON, wrong methods, control routes that are off,
// missing rights, file entries outside the client's folders, overlong texts, guessing.
#include "JsonReply.h"
#include "KvTestMain.h"
#include "ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperator = QStringLiteral("operator");
const QString kOperatorPassword = QStringLiteral("Oper@123");

using Headers = QList<QPair<QByteArray, QByteArray>>;

int codeOf(const QJsonObject& answer)
{
    // A missing or non-numeric "code" gives -1, which differs from 0 for success and from the
    // positive codes of refusals.
    return answer.value(QStringLiteral("code")).toInt(-1);
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request with its path exactly as written (no client library normalises it): the HTTP
// status and the body.
struct RawReply
{
    // Stays 0 when no connection was made or no status line arrived, so a dead server can't pass
    // for one that answered 404.
    int status = 0;
    QByteArray body;
};
// Sends the path bytes over a plain socket and collects the answer until it is complete, the
// server disconnects or five seconds have passed. It does not fail the test itself: callers see a
// failed connection as status 0 with an empty body.
RawReply rawGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    // The answer is complete at its Content-Length (the server keeps the connection open).
    QByteArray answer;
    // Tells whether head and body have both arrived. If the blank line starts at byte 100 and the
    // length is 20, the answer is complete at 124 bytes: 100 for the head, 4 for the separator and
    // 20 for the body. Without a length header it stays false, and the wait ends by disconnection
    // or timeout.
    const auto complete = [&answer] {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // The pattern starts with a line break so that it matches at the start of a header line
        // and not inside another header's name or value. Header names are case-insensitive in
        // HTTP, hence the option.
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("\r\ncontent-length: *(\\d+)"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(answer.left(headEnd + 2)));
        return length.hasMatch() && answer.size() - headEnd - 4 >= length.captured(1).toLongLong();
    };
    (void)QTest::qWaitFor(
        [&] {
            // The condition also does the reading: each time it is evaluated it appends what has
            // arrived, and complete() then looks at the grown answer. qWaitFor() runs the event
            // loop in between, which the socket needs, and so does a service living in this
            // process.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || complete();
        },
        5000);
    answer += socket.readAll();
    RawReply reply;
    // The status line stands at the very start, so the first 32 bytes are enough for the three
    // digits after "HTTP/1.1 ".
    const QRegularExpressionMatch status = QRegularExpression(QStringLiteral("^HTTP/1\\.1 (\\d{3})"))
                                               .match(QString::fromLatin1(answer.left(32)));
    reply.status = status.hasMatch() ? status.captured(1).toInt() : 0;
    reply.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return reply;
}

// Builds a rights list from the numbers 1 to 11 without the given ones. {11, 6} leaves nine
// rights, 1 to 5 and 7 to 10, and an empty list gives all eleven.
QJsonArray rightsExcept(const QList<int>& missing)
{
    QJsonArray rights;
    for (int right = 1; right <= 11; ++right) {
        if (!missing.contains(right))
            rights.append(right);
    }
    return rights;
}

} // namespace

class tst_ServiceGuard : public QObject
{
    Q_OBJECT

private:
    // Set by init() and released by cleanup(), so it is valid for the whole of a test function but
    // not outside one.
    std::unique_ptr<ServiceFixture> m_service;
    QString m_admin; // the administrator's token

    KvTest::HttpReply send(const QByteArray& method, const QString& path, const Headers& headers,
                           const QByteArray& body = {})
    {
        return KvTest::sendRequest(m_service->url(path), method, headers, body);
    }
    Headers bearer(const QString& token, const QByteArray& contentType = "application/json") const
    {
        Headers headers;
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token.toLatin1()});
        if (!contentType.isEmpty())
            headers.append({"Content-Type", contentType});
        return headers;
    }
    QStringList userNames()
    {
        QStringList names;
        for (const QJsonValue& user :
             m_service->get(QStringLiteral("/api/users"), m_admin)[QStringLiteral("users")].toArray())
            names.append(user[QStringLiteral("userName")].toString());
        return names;
    }
    QString operatorWith(const QJsonArray& rights)
    {
        const QJsonObject answer = m_service->control(QStringLiteral("/control/user"),
                                                      {{QStringLiteral("userName"), kOperator},
                                                       {QStringLiteral("password"), kOperatorPassword},
                                                       {QStringLiteral("userType"), 2},
                                                       {QStringLiteral("rights"), rights}});
        return codeOf(answer) == 0 ? m_service->login(kOperator, kOperatorPassword) : QString();
    }
    QString firstChannel()
    {
        return m_service
            ->get(QStringLiteral("/api/devices"), m_admin)[QStringLiteral("groups")][0][QStringLiteral(
                "devices")][0][QStringLiteral("channels")][0][QStringLiteral("guid")]
            .toString();
    }

private slots:
    // Runs before each test function and before each of its data rows. The super administrator
    // must exist before the login that supplies m_admin. If a check fails here, Qt Test skips the
    // test function itself.
    void init()
    {
        m_service = std::make_unique<ServiceFixture>();
        QVERIFY(m_service->isRunning());
        QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
        m_admin = m_service->login(kAdmin, kAdminPassword);
        QVERIFY(!m_admin.isEmpty());
    }
    // Destroys the fixture after each row, so the next init() starts from a new one.
    void cleanup() { m_service.reset(); }

    void pagePathsStayInsideThePagesFolder_data()
    {
        QTest::addColumn<QByteArray>("path"); // "@" stands for the service's state file
        // With the prefix removed, "/etc/passwd" is left, which is an absolute path.
        // QDir::filePath() returns an absolute argument unchanged, so merely joining it to the
        // pages folder would not keep it inside.
        QTest::newRow("absolute after the prefix") << QByteArray("/web/static//etc/passwd");
        QTest::newRow("encoded absolute") << QByteArray("/web/static/%2Fetc%2Fpasswd");
        QTest::newRow("encoded absolute, other file") << QByteArray("/web/static/%2Fetc%2Fshadow");
        QTest::newRow("the service's own state") << QByteArray("/web/static/@");
        // "%25" decodes to "%", so one decoding gives "%2Fetc%2Fpasswd", a harmless odd name. Only
        // a second decoding would turn it into a path, and this row would notice that.
        QTest::newRow("double-encoded") << QByteArray("/web/static/%252Fetc%252Fpasswd");
        QTest::newRow("encoded parents")
            << QByteArray("/web/static/..%2F..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd");
        // The dots are encoded and the slashes are not, so a search for ".." in the undecoded path
        // would miss them.
        QTest::newRow("dot parents") << QByteArray("/web/static/%2e%2e/%2e%2e/CMakeCache.txt");
        QTest::newRow("backslash") << QByteArray("/web/static/..%5C..%5CCMakeCache.txt");
        // The decoded name holds a NUL after "index.html". A C file function would stop there and
        // open the page, although the requested name is a different one.
        QTest::newRow("NUL") << QByteArray("/web/static/index.html%00");
        QTest::newRow("drive letter") << QByteArray("/web/static/C:%5CWindows%5Cwin.ini");
    }
    void pagePathsStayInsideThePagesFolder()
    {
        QFETCH(QByteArray, path);
        const QByteArray state =
            QFile::encodeName(QDir(m_service->dataDir()).filePath(QStringLiteral("state.json")));
        // toPercentEncoding() encodes the slashes as well, so "/tmp/a/state.json" is sent as
        // "%2Ftmp%2Fa%2Fstate.json" and reaches the route as a single segment.
        path.replace("@", QUrl::toPercentEncoding(QString::fromLocal8Bit(state)));
        // The state file must really exist; otherwise the 404 for its row would prove nothing.
        QVERIFY(QFile::exists(QString::fromLocal8Bit(state)));
        const RawReply reply = rawGet(m_service->port(), path);
        QCOMPARE(reply.status, 404);
        // The refusal is the service's own JSON answer with code 5, the same code that unknown
        // routes give, so the reply does not tell a forbidden file from a missing one.
        QCOMPARE(codeOf(QJsonDocument::fromJson(reply.body).object()), 5);
        // "root:" would appear in the content of a password file and "users" with its quotes in
        // the state file. Looking for them catches leaked content even if the status were right.
        QVERIFY(!reply.body.contains("root:"));
        QVERIFY(!reply.body.contains("\"users\""));
        // The pages themselves are still there.
        QCOMPARE(rawGet(m_service->port(), "/web/static/app.js").status, 200);
    }

    void writesNeedJson_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("allow");
        const QByteArray takeOver = json({{QStringLiteral("userName"), kAdmin},
                                          {QStringLiteral("password"), QStringLiteral("Evil@123")},
                                          {QStringLiteral("userType"), 1}});
        const QByteArray mallory = json({{QStringLiteral("userName"), QStringLiteral("mallory")},
                                         {QStringLiteral("password"), QStringLiteral("Evil@123")}});
        const QByteArray png = json({{QStringLiteral("imageType"), QStringLiteral("png")}});
        // A page of another site can send these without asking (a "simple" request).
        QTest::newRow("control user as text")
            << QByteArray("POST") << QStringLiteral("/control/user") << false << QByteArray("text/plain")
            << takeOver << 415 << QByteArray();
        QTest::newRow("control user as form")
            << QByteArray("POST") << QStringLiteral("/control/user") << false
            << QByteArray("application/x-www-form-urlencoded") << takeOver << 415 << QByteArray();
        QTest::newRow("control user without type")
            << QByteArray("POST") << QStringLiteral("/control/user") << false << QByteArray() << takeOver
            << 415 << QByteArray();
        QTest::newRow("new user as text") << QByteArray("POST") << QStringLiteral("/api/users") << true
                                          << QByteArray("text/plain") << mallory << 415 << QByteArray();
        QTest::newRow("settings as text")
            << QByteArray("POST") << QStringLiteral("/api/settings") << true
            << QByteArray("text/plain;charset=UTF-8") << png << 415 << QByteArray();
        QTest::newRow("notify as text")
            << QByteArray("POST") << QStringLiteral("/control/notify") << false << QByteArray("text/plain")
            << json({{QStringLiteral("key"), QStringLiteral("vms.notify.alarm")}}) << 415 << QByteArray();
        QTest::newRow("settings with DELETE")
            << QByteArray("DELETE") << QStringLiteral("/api/settings") << true
            << QByteArray("application/json") << png << 405 << QByteArray("GET, POST");
        QTest::newRow("settings with PUT")
            << QByteArray("PUT") << QStringLiteral("/api/settings") << true << QByteArray("application/json")
            << png << 405 << QByteArray("GET, POST");
        QTest::newRow("login with GET") << QByteArray("GET") << QStringLiteral("/api/login") << false
                                        << QByteArray() << QByteArray() << 405 << QByteArray("POST");
        QTest::newRow("users with DELETE")
            << QByteArray("DELETE") << QStringLiteral("/api/users") << true << QByteArray("application/json")
            << mallory << 405 << QByteArray("GET, POST");
        QTest::newRow("body no object")
            << QByteArray("POST") << QStringLiteral("/api/settings") << true << QByteArray("application/json")
            << QByteArray("[\"png\"]") << 400 << QByteArray();
        QTest::newRow("body no JSON")
            << QByteArray("POST") << QStringLiteral("/api/users") << true << QByteArray("application/json")
            << QByteArray("userName=mallory") << 400 << QByteArray();
    }
    void writesNeedJson()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withToken);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, allow);
        const KvTest::HttpReply reply =
            send(method, path, bearer(withToken ? m_admin : QString(), contentType), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Allow"), allow);
        QVERIFY(codeOf(reply.json) > 0);
        // Nothing changed: the old password still works, no user was made, no setting moved.
        QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
        QVERIFY(m_service->login(kAdmin, QStringLiteral("Evil@123")).isEmpty());
        QCOMPARE(userNames(), QStringList{kAdmin});
        QCOMPARE(m_service->get(QStringLiteral("/api/settings"))[QStringLiteral("imageType")].toString(),
                 QStringLiteral("jpg"));
    }

    void jsonWithParametersIsTaken()
    {
        const KvTest::HttpReply reply =
            send("POST", QStringLiteral("/api/settings"), bearer(m_admin, "Application/JSON; charset=utf-8"),
                 json({{QStringLiteral("imageType"), QStringLiteral("png")}}));
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_service->get(QStringLiteral("/api/settings"))[QStringLiteral("imageType")].toString(),
                 QStringLiteral("png"));
    }

    void firstRunClaimNeedsJson()
    {
        ServiceFixture fresh;
        QVERIFY(fresh.isRunning());
        const QByteArray claim = json({{QStringLiteral("userName"), QStringLiteral("mallory")},
                                       {QStringLiteral("password"), QStringLiteral("Evil@123")}});
        const KvTest::HttpReply reply = KvTest::sendRequest(fresh.url(QStringLiteral("/api/superuser")),
                                                            "POST", {{"Content-Type", "text/plain"}}, claim);
        QCOMPARE(reply.status, 415);
        QCOMPARE(fresh.get(QStringLiteral("/api/status"))[QStringLiteral("superUser")].toBool(), false);
        QVERIFY(fresh.createSuperUser(kAdmin, kAdminPassword));
    }

    void unknownPathsAndControlRoutesOff_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown api") << QStringLiteral("/api/nothing");
        QTest::newRow("control user") << QStringLiteral("/control/user");
        QTest::newRow("control notify") << QStringLiteral("/control/notify");
        QTest::newRow("control event") << QStringLiteral("/control/event");
        QTest::newRow("control logout") << QStringLiteral("/control/logout-user");
    }
    void unknownPathsAndControlRoutesOff()
    {
        QFETCH(QString, path);
        ServiceFixture service(false);
        service.setControlRoutes(false);
        QVERIFY(service.start());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        const KvTest::HttpReply reply =
            KvTest::sendRequest(service.url(path), "POST", {{"Content-Type", "application/json"}},
                                json({{QStringLiteral("userName"), kAdmin},
                                      {QStringLiteral("password"), QStringLiteral("Evil@123")},
                                      {QStringLiteral("userType"), 1}}));
        QCOMPARE(reply.status, 404);
        QCOMPARE(codeOf(reply.json), 5);
        QVERIFY(service.login(kAdmin, QStringLiteral("Evil@123")).isEmpty());
    }

    void serviceProcessHasControlRoutesOnlyWhenAsked_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::newRow("default") << QStringList() << 404;
        QTest::newRow("off") << QStringList{QStringLiteral("--control"), QStringLiteral("off")} << 404;
        QTest::newRow("on") << QStringList{QStringLiteral("--control"), QStringLiteral("on")} << 200;
    }
    void serviceProcessHasControlRoutesOnlyWhenAsked()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QTemporaryDir data;
        QProcess process;
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                  data.path(), QStringLiteral("--activity"), QStringLiteral("off")} +
                          options);
        QVERIFY(process.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                                10000));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"))
                .match(QString::fromUtf8(process.readLine()));
        QVERIFY(match.hasMatch());
        const KvTest::HttpReply reply = KvTest::sendRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/control/activity").arg(match.captured(1))), "POST",
            {{"Content-Type", "application/json"}}, json({{QStringLiteral("on"), false}}));
        process.kill();
        process.waitForFinished(5000);
        QCOMPARE(reply.status, status);
    }

    void rightsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // "@channel" and "@device" are filled in
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QList<int>>("rights"); // any one of them lets the request in
        QTest::newRow("record export")
            << QByteArray("POST") << QStringLiteral("/api/export")
            << QJsonObject{{QStringLiteral("channelId"), QStringLiteral("@channel")},
                           {QStringLiteral("start"), 100},
                           {QStringLiteral("end"), 200}}
            << QList<int>{11, 6};
        QTest::newRow("export progress")
            << QByteArray("GET") << QStringLiteral("/api/export/none") << QJsonObject() << QList<int>{11, 6};
        QTest::newRow("acknowledge all") << QByteArray("POST") << QStringLiteral("/api/events/ack")
                                         << QJsonObject{{QStringLiteral("all"), true}} << QList<int>{8};
        QTest::newRow("acknowledge one")
            << QByteArray("POST") << QStringLiteral("/api/events/ack")
            << QJsonObject{{QStringLiteral("ids"), QJsonArray{1}}} << QList<int>{8};
        QTest::newRow("events") << QByteArray("GET") << QStringLiteral("/api/events") << QJsonObject()
                                << QList<int>{6, 8};
        QTest::newRow("event picture") << QByteArray("GET") << QStringLiteral("/api/events/1/snapshot")
                                       << QJsonObject() << QList<int>{6, 8};
        QTest::newRow("system log") << QByteArray("GET") << QStringLiteral("/api/systemlog") << QJsonObject()
                                    << QList<int>{9};
        QTest::newRow("settings") << QByteArray("POST") << QStringLiteral("/api/settings")
                                  << QJsonObject{{QStringLiteral("imageType"), QStringLiteral("png")}}
                                  << QList<int>{4};
        QTest::newRow("alarm configuration")
            << QByteArray("POST") << QStringLiteral("/api/alarmconfig")
            << QJsonObject{{QStringLiteral("recordSeconds"), 10}} << QList<int>{7};
        QTest::newRow("record schedule")
            << QByteArray("POST") << QStringLiteral("/api/recordplan")
            << QJsonObject{{QStringLiteral("channelId"), QStringLiteral("@channel")},
                           {QStringLiteral("days"), QJsonArray{0, 0, 0, 0, 0, 0, 0}}}
            << QList<int>{3};
        QTest::newRow("map") << QByteArray("POST") << QStringLiteral("/api/emap")
                             << QJsonObject{{QStringLiteral("deviceGuid"), QStringLiteral("@device")},
                                            {QStringLiteral("x"), 0.5},
                                            {QStringLiteral("y"), 0.5}}
                             << QList<int>{2};
        QTest::newRow("device access") << QByteArray("GET") << QStringLiteral("/api/devices/@device/access")
                                       << QJsonObject() << QList<int>{5};
    }
    void rightsAreChecked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QList<int>, rights);
        const QJsonObject device =
            m_service
                ->get(QStringLiteral("/api/devices"),
                      m_admin)[QStringLiteral("groups")][0][QStringLiteral("devices")][0]
                .toObject();
        const QString channel = device[QStringLiteral("channels")][0][QStringLiteral("guid")].toString();
        path.replace(QStringLiteral("@device"), device[QStringLiteral("guid")].toString());
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.value() == QLatin1String("@channel"))
                it.value() = channel;
            else if (it.value() == QLatin1String("@device"))
                it.value() = device[QStringLiteral("guid")].toString();
        }
        QTemporaryDir target;
        if (path == QLatin1String("/api/export"))
            body.insert(QStringLiteral("savePath"), target.path());
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/event"), {})), 0);
        const QByteArray payload = method == "GET" ? QByteArray() : json(body);
        const QString before =
            QString::fromUtf8(json(m_service->get(QStringLiteral("/api/events"), m_admin)));
        const QString settingsBefore =
            QString::fromUtf8(json(m_service->get(QStringLiteral("/api/settings"))));

        const QString without = operatorWith(rightsExcept(rights));
        QVERIFY(!without.isEmpty());
        const KvTest::HttpReply refused =
            send(method, path, bearer(without, method == "GET" ? "" : "application/json"), payload);
        QCOMPARE(refused.status, 403);
        QCOMPARE(codeOf(refused.json), 4);
        QCOMPARE(QString::fromUtf8(json(m_service->get(QStringLiteral("/api/events"), m_admin))), before);
        QCOMPARE(QString::fromUtf8(json(m_service->get(QStringLiteral("/api/settings")))), settingsBefore);
        QVERIFY(QDir(target.path()).isEmpty());

        // Each of the rights alone lets the request through the guard.
        for (int right : rights) {
            const QString with = operatorWith(QJsonArray{right});
            QVERIFY(!with.isEmpty());
            const KvTest::HttpReply taken =
                send(method, path, bearer(with, method == "GET" ? "" : "application/json"), payload);
            QVERIFY2(taken.status != 403 && taken.status != 401, taken.body.constData());
        }
    }

    void operatorsStayOffUserManagement_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("list") << QByteArray("GET") << QStringLiteral("/api/users") << QJsonObject();
        QTest::newRow("create") << QByteArray("POST") << QStringLiteral("/api/users")
                                << QJsonObject{{QStringLiteral("userName"), QStringLiteral("mallory")},
                                               {QStringLiteral("password"), QStringLiteral("Evil@123")}};
        QTest::newRow("rights") << QByteArray("POST") << QStringLiteral("/api/users/rights")
                                << QJsonObject{{QStringLiteral("userName"), kOperator},
                                               {QStringLiteral("rights"), QJsonArray{9}}};
        QTest::newRow("questions") << QByteArray("POST") << QStringLiteral("/api/security")
                                   << QJsonObject{{QStringLiteral("items"), QJsonArray{}}};
    }
    void operatorsStayOffUserManagement()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        const QString token = operatorWith(rightsExcept({}));
        const KvTest::HttpReply reply =
            send(method, path, bearer(token, method == "GET" ? "" : "application/json"),
                 method == "GET" ? QByteArray() : json(body));
        QCOMPARE(reply.status, 403);
        QCOMPARE(codeOf(reply.json), 4);
        QCOMPARE(userNames(), (QStringList{kAdmin, kOperator}));
    }

    void fileEntriesNameTheClientsFolders_data()
    {
        QTest::addColumn<QString>("filePath"); // "@" the download folder, "$" the data folder
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<int>("code");
        const QString picture = QStringLiteral("data:image/jpg;base64,AAAA");
        QTest::newRow("a download") << QStringLiteral("@/clip.avi") << picture << 0;
        QTest::newRow("a snapshot not made yet") << QStringLiteral("@/snap.jpg") << QString() << 0;
        QTest::newRow("the service's media") << QStringLiteral("$/media/demo.avi") << QString() << 0;
        QTest::newRow("an event picture") << QStringLiteral("$/snapshots/event-1.png") << QString() << 0;
        QTest::newRow("thumbnail file inside")
            << QStringLiteral("@/clip.avi") << QStringLiteral("@/clip.jpg") << 0;
        QTest::newRow("any file on disk") << QStringLiteral("/etc/passwd") << QString() << 1;
        QTest::newRow("the service's state") << QStringLiteral("$/state.json") << QString() << 1;
        QTest::newRow("relative") << QStringLiteral("clip.avi") << QString() << 1;
        QTest::newRow("parent part") << QStringLiteral("@/../x/clip.avi") << QString() << 1;
        QTest::newRow("dot part") << QStringLiteral("@/./clip.avi") << QString() << 1;
        QTest::newRow("folder name prefix") << QStringLiteral("@x/clip.avi") << QString() << 1;
        QTest::newRow("the folder itself") << QStringLiteral("@") << QString() << 1;
        QTest::newRow("thumbnail outside")
            << QStringLiteral("@/clip.avi") << QStringLiteral("/etc/passwd") << 1;
        QTest::newRow("thumbnail markup")
            << QStringLiteral("@/clip.avi") << QStringLiteral("data:text/html;base64,PHNjcmlwdD4=") << 1;
    }
    void fileEntriesNameTheClientsFolders()
    {
        QFETCH(QString, filePath);
        QFETCH(QString, thumbnail);
        QFETCH(int, code);
        QTemporaryDir downloads;
        QVERIFY(QDir().mkpath(downloads.path() + QStringLiteral("x")));
        QVERIFY(QDir().mkpath(m_service->dataDir() + QStringLiteral("/media")));
        QVERIFY(QDir().mkpath(m_service->dataDir() + QStringLiteral("/snapshots")));
        QFile clip(downloads.filePath(QStringLiteral("clip.avi")));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.close();
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/settings"),
                                        {{QStringLiteral("downloadPath"), downloads.path()}}, m_admin)),
                 0);
        const auto place = [&](QString path) {
            return path.replace(QLatin1Char('@'), downloads.path())
                .replace(QLatin1Char('$'), m_service->dataDir());
        };
        const QString token = operatorWith(rightsExcept({}));
        const QJsonObject entry{{QStringLiteral("type"), 1},
                                {QStringLiteral("time"), 5},
                                {QStringLiteral("channelId"), QStringLiteral("")},
                                {QStringLiteral("filePath"), place(filePath)},
                                {QStringLiteral("thumbnail"), place(thumbnail)}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files"), entry, token)), code);
        const QJsonArray files =
            m_service->get(QStringLiteral("/api/files"), m_admin)[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), code == 0 ? 1 : 0);
        QDir(downloads.path() + QStringLiteral("x")).removeRecursively();
    }

    void anIsolatedClientsSnapshotsAreTaken_data()
    {
        QTest::addColumn<QString>("filePath"); // below the isolated folder
        QTest::addColumn<int>("code");
        QTest::newRow("the client's snapshot") << QStringLiteral("snapshots/snap.jpg") << 0;
        QTest::newRow("the client's saved logins") << QStringLiteral("login.dat") << 1;
        QTest::newRow("the service's state") << QStringLiteral("service/state.json") << 1;
    }
    void anIsolatedClientsSnapshotsAreTaken()
    {
        QFETCH(QString, filePath);
        QFETCH(int, code);
        // A client with an isolated data folder starts its service in "<folder>/service".
        QTemporaryDir isolated;
        QVERIFY(QDir(isolated.path()).mkpath(QStringLiteral("snapshots")));
        QProcess process;
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                       isolated.filePath(QStringLiteral("service")), QStringLiteral("--activity"),
                       QStringLiteral("off")});
        QVERIFY(process.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                                10000));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"))
                .match(QString::fromUtf8(process.readLine()));
        QVERIFY(match.hasMatch());
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(match.captured(1));
        QCOMPARE(
            codeOf(KvTest::postJson(
                QUrl(base + QStringLiteral("/api/superuser")),
                {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("password"), kAdminPassword}}, {})),
            0);
        const QString token = KvTest::postJson(QUrl(base + QStringLiteral("/api/login")),
                                               {{QStringLiteral("userName"), kAdmin},
                                                {QStringLiteral("password"), kAdminPassword}},
                                               {})[QStringLiteral("token")]
                                  .toString();
        const QJsonObject answer =
            KvTest::postJson(QUrl(base + QStringLiteral("/api/files")),
                             {{QStringLiteral("type"), 1},
                              {QStringLiteral("time"), 5},
                              {QStringLiteral("filePath"), isolated.filePath(filePath)}},
                             token);
        process.kill();
        process.waitForFinished(5000);
        QCOMPARE(codeOf(answer), code);
    }

    void storedTextsAreBounded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member");
        const auto longer = [](int bound) { return QString(bound + 1, QLatin1Char('x')); };
        QTest::newRow("cloud account") << QStringLiteral("/api/cloud/login")
                                       << QJsonObject{{QStringLiteral("user"), longer(128)},
                                                      {QStringLiteral("password"), QStringLiteral("p")}}
                                       << QStringLiteral("user");
        QTest::newRow("huge cloud account") << QStringLiteral("/api/cloud/login")
                                            << QJsonObject{{QStringLiteral("user"), longer(20 * 1024)},
                                                           {QStringLiteral("password"), QStringLiteral("p")}}
                                            << QStringLiteral("user");
        QTest::newRow("user name") << QStringLiteral("/api/users")
                                   << QJsonObject{{QStringLiteral("userName"), longer(64)},
                                                  {QStringLiteral("password"), QStringLiteral("p")}}
                                   << QStringLiteral("userName");
        QTest::newRow("password") << QStringLiteral("/api/users")
                                  << QJsonObject{{QStringLiteral("userName"), QStringLiteral("u")},
                                                 {QStringLiteral("password"), longer(256)}}
                                  << QStringLiteral("password");
        QTest::newRow("node name") << QStringLiteral("/api/devices/rename")
                                   << QJsonObject{{QStringLiteral("guid"), QStringLiteral("g")},
                                                  {QStringLiteral("name"), longer(64)}}
                                   << QStringLiteral("name");
        QTest::newRow("download folder")
            << QStringLiteral("/api/settings") << QJsonObject{{QStringLiteral("downloadPath"), longer(1024)}}
            << QStringLiteral("downloadPath");
        QTest::newRow("language") << QStringLiteral("/api/settings")
                                  << QJsonObject{{QStringLiteral("language"), longer(256)}}
                                  << QStringLiteral("language");
        QTest::newRow("alarm sound") << QStringLiteral("/api/alarmconfig")
                                     << QJsonObject{{QStringLiteral("soundFile"), longer(1024)}}
                                     << QStringLiteral("soundFile");
        QTest::newRow("log node") << QStringLiteral("/api/systemlog")
                                  << QJsonObject{{QStringLiteral("type"), 1},
                                                 {QStringLiteral("description"), 1},
                                                 {QStringLiteral("node"), longer(64)}}
                                  << QStringLiteral("node");
        QTest::newRow("file path") << QStringLiteral("/api/files")
                                   << QJsonObject{{QStringLiteral("type"), 1},
                                                  {QStringLiteral("filePath"), longer(1024)}}
                                   << QStringLiteral("filePath");
        QTest::newRow("event description")
            << QStringLiteral("/control/event") << QJsonObject{{QStringLiteral("description"), longer(256)}}
            << QStringLiteral("description");
        QTest::newRow("control user") << QStringLiteral("/control/user")
                                      << QJsonObject{{QStringLiteral("userName"), longer(64)},
                                                     {QStringLiteral("password"), QStringLiteral("p")}}
                                      << QStringLiteral("userName");
    }
    void storedTextsAreBounded()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        const QByteArray before = QFile(m_service->dataDir() + QStringLiteral("/state.json")).exists()
                                      ? json(m_service->get(QStringLiteral("/api/settings")))
                                      : QByteArray();
        const KvTest::HttpReply reply = send("POST", path, bearer(m_admin), json(body));
        QCOMPARE(reply.status, 400);
        QCOMPARE(codeOf(reply.json), 1);
        QCOMPARE(reply.json[QStringLiteral("member")].toString(), member);
        QVERIFY(reply.json[QStringLiteral("message")].toString().contains(member));
        QCOMPARE(json(m_service->get(QStringLiteral("/api/settings"))), before);
        QCOMPARE(userNames(), QStringList{kAdmin});
        QVERIFY(m_service->get(QStringLiteral("/api/events"), m_admin)[QStringLiteral("events")]
                    .toArray()
                    .isEmpty());
    }

    void guessingPasswordsIsLockedOut()
    {
        const QJsonObject wrong{{QStringLiteral("userName"), kAdmin},
                                {QStringLiteral("password"), QStringLiteral("Guess@1")}};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"), wrong)), 2);
        // Now even the right password is refused without being checked, with the wait.
        const KvTest::HttpReply locked =
            send("POST", QStringLiteral("/api/login"), bearer({}),
                 json({{QStringLiteral("userName"), kAdmin}, {QStringLiteral("password"), kAdminPassword}}));
        QCOMPARE(locked.status, 429);
        QCOMPARE(codeOf(locked.json), 8);
        QCOMPARE(locked.json[QStringLiteral("message")].toString(), QStringLiteral("too many attempts"));
        const int wait = locked.json[QStringLiteral("retryAfter")].toInt();
        QVERIFY2(wait > 0 && wait <= 30, qPrintable(QString::number(wait)));
        QCOMPARE(locked.header("Retry-After"), QByteArray::number(wait));
        QVERIFY(!locked.json.contains(QStringLiteral("token")));
        // Other names are not held back, known or not.
        QVERIFY(m_service->createUser(kOperator, kOperatorPassword));
        QVERIFY(!m_service->login(kOperator, kOperatorPassword).isEmpty());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"),
                                            {{QStringLiteral("userName"), QStringLiteral("nobody")},
                                             {QStringLiteral("password"), QStringLiteral("x")}})),
                     2);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"),
                                        {{QStringLiteral("userName"), QStringLiteral("nobody")},
                                         {QStringLiteral("password"), QStringLiteral("x")}})),
                 8);
    }

    void aSuccessfulLoginResetsTheCount()
    {
        const QJsonObject wrong{{QStringLiteral("userName"), kAdmin},
                                {QStringLiteral("password"), QStringLiteral("Guess@1")}};
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"), wrong)), 2);
            QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
        }
    }

    void guessingAnswersIsLockedOut()
    {
        const QJsonArray right{
            QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("answer"), QStringLiteral("a")}},
            QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("answer"), QStringLiteral("b")}},
            QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("answer"), QStringLiteral("c")}}};
        QJsonArray wrong = right;
        wrong[1] = QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("answer"), QStringLiteral("x")}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), {{QStringLiteral("items"), right}},
                                        m_admin)),
                 0);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject answer =
                m_service->post(QStringLiteral("/api/security/check"),
                                {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("items"), wrong}});
            QCOMPARE(codeOf(answer), 7);
            // The flags of each answer stay as they are.
            QCOMPARE(answer[QStringLiteral("results")][1][QStringLiteral("ok")].toBool(), false);
            QCOMPARE(answer[QStringLiteral("results")][0][QStringLiteral("ok")].toBool(), true);
        }
        const KvTest::HttpReply locked =
            send("POST", QStringLiteral("/api/security/check"), bearer({}),
                 json({{QStringLiteral("userName"), kAdmin}, {QStringLiteral("items"), right}}));
        QCOMPARE(locked.status, 429);
        QCOMPARE(codeOf(locked.json), 8);
        QVERIFY(locked.json[QStringLiteral("retryAfter")].toInt() > 0);
        QVERIFY(!locked.header("Retry-After").isEmpty());
        QVERIFY(!locked.json.contains(QStringLiteral("resetTicket")));
        // Answer checks and logins count together.
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/login"),
                     {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("password"), kAdminPassword}})),
                 8);
    }

    void aNewPasswordEndsTheOtherSessions_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code"); // of the old sessions afterwards
        QTest::newRow("new password") << QStringLiteral("New@12345") << 3;
        QTest::newRow("same password") << kOperatorPassword << 0;
    }
    void aNewPasswordEndsTheOtherSessions()
    {
        QFETCH(QString, password);
        QFETCH(int, code);
        QVERIFY(m_service->createUser(kOperator, kOperatorPassword));
        const QString first = m_service->login(kOperator, kOperatorPassword);
        const QString second = m_service->login(kOperator, kOperatorPassword);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/user"),
                                           {{QStringLiteral("userName"), kOperator},
                                            {QStringLiteral("password"), password},
                                            {QStringLiteral("userType"), 2}})),
                 0);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), first)), code);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), second)), code);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), m_admin)), 0);
        QVERIFY(!m_service->login(kOperator, password).isEmpty());
    }
};

// The slots are defined inside the class, but moc still has to process this source file because of
// Q_OBJECT; its output is included after the class that it refers to.
KV_TEST_MAIN(tst_ServiceGuard)
#include "tst_serviceguard.moc"
