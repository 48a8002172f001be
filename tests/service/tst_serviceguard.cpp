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

// Each test row gets its own service from init(), so lockouts, users and settings of one row can't
// reach the next. The private helpers act on that service with the administrator's token, and
// tests that need another start mode build a second service of their own. Refusals are checked
// twice: by status and code, and by reading back that nothing was changed.
class tst_ServiceGuard : public QObject
{
    Q_OBJECT

private:
    // Set by init() and released by cleanup(), so it is valid for the whole of a test function but
    // not outside one.
    std::unique_ptr<ServiceFixture> m_service;
    QString m_admin; // the administrator's token

    // Gives the status and headers as well as the JSON body. Tests use it where these matter, for
    // example for 403, 415 or "Retry-After"; post() and get() of the fixture are used where the
    // JSON is enough.
    KvTest::HttpReply send(const QByteArray& method, const QString& path, const Headers& headers,
                           const QByteArray& body = {})
    {
        return KvTest::sendRequest(m_service->url(path), method, headers, body);
    }
    // An empty token or content type leaves its header out altogether, which is not the same as
    // sending it empty. Passing {} therefore makes a request without a login, and "" one without a
    // declared body type.
    Headers bearer(const QString& token, const QByteArray& contentType = "application/json") const
    {
        Headers headers;
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token.toLatin1()});
        if (!contentType.isEmpty())
            headers.append({"Content-Type", contentType});
        return headers;
    }
    // Asks as the administrator, because operators are refused the user list. The names keep the
    // order of the reply, and the comparisons with {kAdmin, kOperator} depend on it.
    QStringList userNames()
    {
        QStringList names;
        for (const QJsonValue& user :
             m_service->get(QStringLiteral("/api/users"), m_admin)["users"].toArray())
            names.append(user["userName"].toString());
        return names;
    }
    // Sets the operator's account to exactly these rights through the control route and returns a
    // token from a new login. It may be called again within one test, and the same name then
    // carries the new rights. The result is empty when either step is refused, so callers that
    // expect a refusal should check it first.
    QString operatorWith(const QJsonArray& rights)
    {
        const QJsonObject answer = m_service->control(
            QStringLiteral("/control/user"),
            {{"userName", kOperator}, {"password", kOperatorPassword}, {"userType", 2}, {"rights", rights}});
        return codeOf(answer) == 0 ? m_service->login(kOperator, kOperatorPassword) : QString();
    }
    QString firstChannel()
    {
        return m_service
            ->get(QStringLiteral("/api/devices"), m_admin)["groups"][0]["devices"][0]["channels"][0]["guid"]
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

    // Each row sends one write that would have a visible effect if it were taken: a new password
    // for the administrator, a user "mallory" or another image type. The last column is the
    // expected "Allow" header, empty where none is to be sent.
    void writesNeedJson_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("allow");
        const QByteArray takeOver = json({{"userName", kAdmin}, {"password", "Evil@123"}, {"userType", 1}});
        const QByteArray mallory = json({{"userName", "mallory"}, {"password", "Evil@123"}});
        const QByteArray png = json({{"imageType", "png"}});
        // A page of another site can send these without asking (a "simple" request).
        QTest::newRow("control user as text") << QByteArray("POST") << "/control/user" << false
                                              << QByteArray("text/plain") << takeOver << 415 << QByteArray();
        QTest::newRow("control user as form")
            << QByteArray("POST") << "/control/user" << false
            << QByteArray("application/x-www-form-urlencoded") << takeOver << 415 << QByteArray();
        // A missing type is refused like a wrong one. Were it treated as JSON by default, leaving
        // the header out would be enough to get past the check.
        QTest::newRow("control user without type") << QByteArray("POST") << "/control/user" << false
                                                   << QByteArray() << takeOver << 415 << QByteArray();
        QTest::newRow("new user as text") << QByteArray("POST") << "/api/users" << true
                                          << QByteArray("text/plain") << mallory << 415 << QByteArray();
        // The parameter after the semicolon must not matter: the type is still text, even though
        // the body is valid JSON and the token is the administrator's.
        QTest::newRow("settings as text")
            << QByteArray("POST") << "/api/settings" << true << QByteArray("text/plain;charset=UTF-8") << png
            << 415 << QByteArray();
        QTest::newRow("notify as text")
            << QByteArray("POST") << "/control/notify" << false << QByteArray("text/plain")
            << json({{"key", "vms.notify.alarm"}}) << 415 << QByteArray();
        // The type and body are acceptable here, so only the method can be the reason for the
        // refusal. A 405 answer must name the methods that the path does take.
        QTest::newRow("settings with DELETE")
            << QByteArray("DELETE") << "/api/settings" << true << QByteArray("application/json") << png << 405
            << QByteArray("GET, POST");
        QTest::newRow("settings with PUT")
            << QByteArray("PUT") << "/api/settings" << true << QByteArray("application/json") << png << 405
            << QByteArray("GET, POST");
        QTest::newRow("login with GET") << QByteArray("GET") << "/api/login" << false << QByteArray()
                                        << QByteArray() << 405 << QByteArray("POST");
        QTest::newRow("users with DELETE")
            << QByteArray("DELETE") << "/api/users" << true << QByteArray("application/json") << mallory
            << 405 << QByteArray("GET, POST");
        // The text is valid JSON, but an array. The routes read named members, so anything but an
        // object is refused with 400 and not treated as an object without members.
        QTest::newRow("body no object")
            << QByteArray("POST") << "/api/settings" << true << QByteArray("application/json")
            << QByteArray("[\"png\"]") << 400 << QByteArray();
        QTest::newRow("body no JSON")
            << QByteArray("POST") << "/api/users" << true << QByteArray("application/json")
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
        // An absent header reads as an empty byte array, so the same comparison also shows that
        // 415 and 400 answers carry no "Allow".
        QCOMPARE(reply.header("Allow"), allow);
        // Greater than 0 excludes both success and the -1 of codeOf(), so each refusal has to
        // carry a JSON body with a code of its own.
        QVERIFY(codeOf(reply.json) > 0);
        // Nothing changed: the old password still works, no user was made, no setting moved.
        QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
        // This login is meant to fail and counts as a wrong attempt. One per row is below the five
        // that lock an account, and each row has a fresh service.
        QVERIFY(m_service->login(kAdmin, QStringLiteral("Evil@123")).isEmpty());
        QCOMPARE(userNames(), QStringList{kAdmin});
        QCOMPARE(m_service->get(QStringLiteral("/api/settings"))["imageType"].toString(),
                 QStringLiteral("jpg"));
    }

    // The counterpart to writesNeedJson(): media types are case-insensitive and may carry
    // parameters, so this spelling has to be accepted. Comparing the header with
    // "application/json" as a whole would refuse it.
    void jsonWithParametersIsTaken()
    {
        const KvTest::HttpReply reply =
            send("POST", QStringLiteral("/api/settings"), bearer(m_admin, "Application/JSON; charset=utf-8"),
                 json({{"imageType", "png"}}));
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_service->get(QStringLiteral("/api/settings"))["imageType"].toString(),
                 QStringLiteral("png"));
    }

    void firstRunClaimNeedsJson()
    {
        // The service from init() already has its super administrator, so a second one is needed
        // on which the claim is still open.
        ServiceFixture fresh;
        QVERIFY(fresh.isRunning());
        const QByteArray claim = json({{"userName", "mallory"}, {"password", "Evil@123"}});
        const KvTest::HttpReply reply = KvTest::sendRequest(fresh.url(QStringLiteral("/api/superuser")),
                                                            "POST", {{"Content-Type", "text/plain"}}, claim);
        QCOMPARE(reply.status, 415);
        QCOMPARE(fresh.get(QStringLiteral("/api/status"))["superUser"].toBool(), false);
        // The refused claim must not have used up the first run: the real administrator can still
        // be created afterwards.
        QVERIFY(fresh.createSuperUser(kAdmin, kAdminPassword));
    }

    void unknownPathsAndControlRoutesOff_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown api") << QStringLiteral("/api/nothing");
        // These control paths exist when the routes are on. Switched off, they must answer like
        // the path in the first row, which does not exist at all.
        QTest::newRow("control user") << QStringLiteral("/control/user");
        QTest::newRow("control notify") << QStringLiteral("/control/notify");
        QTest::newRow("control event") << QStringLiteral("/control/event");
        QTest::newRow("control logout") << QStringLiteral("/control/logout-user");
    }
    void unknownPathsAndControlRoutesOff()
    {
        QFETCH(QString, path);
        // The control routes have to be set before start(), so the fixture is created unstarted
        // and m_service is left aside.
        ServiceFixture service(false);
        service.setControlRoutes(false);
        QVERIFY(service.start());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        const KvTest::HttpReply reply =
            KvTest::sendRequest(service.url(path), "POST", {{"Content-Type", "application/json"}},
                                json({{"userName", kAdmin}, {"password", "Evil@123"}, {"userType", 1}}));
        QCOMPARE(reply.status, 404);
        QCOMPARE(codeOf(reply.json), 5);
        // The body would have given the administrator this password had the control route acted on
        // it.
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
    // Tests the real program with its command line, since the fixture sets the control routes by a
    // call and would not notice a wrong default of the option. The harmless activity switch serves
    // as the probe.
    void serviceProcessHasControlRoutesOnlyWhenAsked()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QTemporaryDir data;
        QProcess process;
        // Port 0 lets the system choose a free port, so parallel runs don't collide. The number
        // actually used is taken from the first line that the program prints.
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                  data.path(), QStringLiteral("--activity"), QStringLiteral("off")} +
                          options);
        QVERIFY(process.waitForStarted(5000));
        // Also ends when the process has exited, so a program that fails to start is reported by
        // the missing match below and does not use up the full ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                                10000));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"))
                .match(QString::fromUtf8(process.readLine()));
        QVERIFY(match.hasMatch());
        const KvTest::HttpReply reply = KvTest::sendRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/control/activity").arg(match.captured(1))), "POST",
            {{"Content-Type", "application/json"}}, json({{"on", false}}));
        // The process is ended before the status is compared, because a failing QCOMPARE returns
        // at once and would skip this step.
        process.kill();
        process.waitForFinished(5000);
        QCOMPARE(reply.status, status);
    }

    void rightsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // "@channel" and "@device" are filled in
        QTest::addColumn<QJsonObject>("body");
        // The numbers are alternatives: {11, 6} means that either one is enough. The test relies
        // on this when it first removes both and then grants them one at a time.
        QTest::addColumn<QList<int>>("rights"); // any one of them lets the request in
        QTest::newRow("record export")
            << QByteArray("POST") << "/api/export"
            << QJsonObject{{"channelId", "@channel"}, {"start", 100}, {"end", 200}} << QList<int>{11, 6};
        // There is no export named "none". With the right the route may well answer that it found
        // nothing, which is still different from being refused by the guard.
        QTest::newRow("export progress")
            << QByteArray("GET") << "/api/export/none" << QJsonObject() << QList<int>{11, 6};
        QTest::newRow("acknowledge all")
            << QByteArray("POST") << "/api/events/ack" << QJsonObject{{"all", true}} << QList<int>{8};
        QTest::newRow("acknowledge one") << QByteArray("POST") << "/api/events/ack"
                                         << QJsonObject{{"ids", QJsonArray{1}}} << QList<int>{8};
        QTest::newRow("events") << QByteArray("GET") << "/api/events" << QJsonObject() << QList<int>{6, 8};
        QTest::newRow("event picture")
            << QByteArray("GET") << "/api/events/1/snapshot" << QJsonObject() << QList<int>{6, 8};
        QTest::newRow("system log") << QByteArray("GET") << "/api/systemlog" << QJsonObject()
                                    << QList<int>{9};
        QTest::newRow("settings") << QByteArray("POST") << "/api/settings"
                                  << QJsonObject{{"imageType", "png"}} << QList<int>{4};
        QTest::newRow("alarm configuration") << QByteArray("POST") << "/api/alarmconfig"
                                             << QJsonObject{{"recordSeconds", 10}} << QList<int>{7};
        QTest::newRow("record schedule")
            << QByteArray("POST") << "/api/recordplan"
            << QJsonObject{{"channelId", "@channel"}, {"days", QJsonArray{0, 0, 0, 0, 0, 0, 0}}}
            << QList<int>{3};
        QTest::newRow("map") << QByteArray("POST") << "/api/emap"
                             << QJsonObject{{"deviceGuid", "@device"}, {"x", 0.5}, {"y", 0.5}}
                             << QList<int>{2};
        QTest::newRow("device access")
            << QByteArray("GET") << "/api/devices/@device/access" << QJsonObject() << QList<int>{5};
    }
    // Runs each request first as an operator who has all rights but the listed ones, where it must
    // be refused without effect, and then once for each listed right alone. The first half catches
    // a check that is missing or asks for the wrong right, the second one that asks for too much.
    void rightsAreChecked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QList<int>, rights);
        const QJsonObject device =
            m_service->get(QStringLiteral("/api/devices"), m_admin)["groups"][0]["devices"][0].toObject();
        const QString channel = device["channels"][0]["guid"].toString();
        path.replace(QStringLiteral("@device"), device["guid"].toString());
        // Only top-level members are filled in, which is where the rows put their placeholders.
        // The identifiers come from the running service's device tree, so requests that pass the
        // guard name a real device.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.value() == QLatin1String("@channel"))
                it.value() = channel;
            else if (it.value() == QLatin1String("@device"))
                it.value() = device["guid"].toString();
        }
        QTemporaryDir target;
        // The export row gets an existing, empty folder as its target, so that any file written
        // despite the refusal is found further down.
        if (path == QLatin1String("/api/export"))
            body.insert("savePath", target.path());
        // Puts one event in place, so that the event list has content and a forbidden
        // acknowledgement would show as a difference.
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/event"), {})), 0);
        const QByteArray payload = method == "GET" ? QByteArray() : json(body);
        // Both snapshots are taken before the refused request and compared as text afterwards.
        // They must come after the event is raised, or that event itself would count as a change.
        const QString before =
            QString::fromUtf8(json(m_service->get(QStringLiteral("/api/events"), m_admin)));
        const QString settingsBefore =
            QString::fromUtf8(json(m_service->get(QStringLiteral("/api/settings"))));

        const QString without = operatorWith(rightsExcept(rights));
        QVERIFY(!without.isEmpty());
        // A GET carries neither body nor content type, so a refusal can't be due to the form of
        // the request.
        const KvTest::HttpReply refused =
            send(method, path, bearer(without, method == "GET" ? "" : "application/json"), payload);
        QCOMPARE(refused.status, 403);
        QCOMPARE(codeOf(refused.json), 4);
        QCOMPARE(QString::fromUtf8(json(m_service->get(QStringLiteral("/api/events"), m_admin))), before);
        QCOMPARE(QString::fromUtf8(json(m_service->get(QStringLiteral("/api/settings")))), settingsBefore);
        // Also holds for the rows that are no export, as they leave the folder untouched.
        QVERIFY(QDir(target.path()).isEmpty());

        // Each of the rights alone lets the request through the guard.
        for (int right : rights) {
            // The same operator is set again with a single right and logs in anew, because each
            // pass needs a token that carries only the right under test.
            const QString with = operatorWith(QJsonArray{right});
            QVERIFY(!with.isEmpty());
            const KvTest::HttpReply taken =
                send(method, path, bearer(with, method == "GET" ? "" : "application/json"), payload);
            // Only 401 and 403 count as refusals by the guard. Other results, such as a missing
            // export or picture, come from the route behind it and are not this test's concern.
            QVERIFY2(taken.status != 403 && taken.status != 401, taken.body.constData());
        }
    }

    void operatorsStayOffUserManagement_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("list") << QByteArray("GET") << "/api/users" << QJsonObject();
        QTest::newRow("create") << QByteArray("POST") << "/api/users"
                                << QJsonObject{{"userName", "mallory"}, {"password", "Evil@123"}};
        QTest::newRow("rights") << QByteArray("POST") << "/api/users/rights"
                                << QJsonObject{{"userName", kOperator}, {"rights", QJsonArray{9}}};
        // The list of questions is empty on purpose: the refusal must come from the kind of user,
        // before the content is looked at.
        QTest::newRow("questions") << QByteArray("POST") << "/api/security"
                                   << QJsonObject{{"items", QJsonArray{}}};
    }
    void operatorsStayOffUserManagement()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // The operator holds all eleven rights, which shows that user management depends on the
        // user type and can't be reached by any combination of rights.
        const QString token = operatorWith(rightsExcept({}));
        const KvTest::HttpReply reply =
            send(method, path, bearer(token, method == "GET" ? "" : "application/json"),
                 method == "GET" ? QByteArray() : json(body));
        QCOMPARE(reply.status, 403);
        QCOMPARE(codeOf(reply.json), 4);
        // The operator itself was created by this test and so belongs in the list; "mallory" must
        // not be there.
        QCOMPARE(userNames(), (QStringList{kAdmin, kOperator}));
    }

    // Code 0 rows lie below the download folder or the service's media and snapshot folders, code
    // 1 rows elsewhere. Paths with "." or ".." parts are refused as written, even where they would
    // resolve to a file inside.
    void fileEntriesNameTheClientsFolders_data()
    {
        QTest::addColumn<QString>("filePath"); // "@" the download folder, "$" the data folder
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<int>("code");
        const QString picture = QStringLiteral("data:image/jpg;base64,AAAA");
        QTest::newRow("a download") << "@/clip.avi" << picture << 0;
        // The test creates no "snap.jpg", so an entry may name a file that does not exist yet; its
        // place is what counts.
        QTest::newRow("a snapshot not made yet") << "@/snap.jpg" << QString() << 0;
        QTest::newRow("the service's media") << "$/media/demo.avi" << QString() << 0;
        QTest::newRow("an event picture") << "$/snapshots/event-1.png" << QString() << 0;
        QTest::newRow("thumbnail file inside") << "@/clip.avi"
                                               << "@/clip.jpg" << 0;
        QTest::newRow("any file on disk") << "/etc/passwd" << QString() << 1;
        QTest::newRow("the service's state") << "$/state.json" << QString() << 1;
        QTest::newRow("relative") << "clip.avi" << QString() << 1;
        QTest::newRow("parent part") << "@/../x/clip.avi" << QString() << 1;
        QTest::newRow("dot part") << "@/./clip.avi" << QString() << 1;
        // With the download folder "/tmp/abc" this is "/tmp/abcx/clip.avi", a neighbour whose path
        // merely begins with the same characters. A prefix comparison without the separating slash
        // would accept it.
        QTest::newRow("folder name prefix") << "@x/clip.avi" << QString() << 1;
        QTest::newRow("the folder itself") << "@" << QString() << 1;
        QTest::newRow("thumbnail outside") << "@/clip.avi"
                                           << "/etc/passwd" << 1;
        // A thumbnail may be embedded as a data address, but it has to be an image. Otherwise text
        // of another type would be stored where a client expects a picture.
        QTest::newRow("thumbnail markup") << "@/clip.avi"
                                          << "data:text/html;base64,PHNjcmlwdD4=" << 1;
    }
    void fileEntriesNameTheClientsFolders()
    {
        QFETCH(QString, filePath);
        QFETCH(QString, thumbnail);
        QFETCH(int, code);
        QTemporaryDir downloads;
        // Creates the neighbour folder of the "folder name prefix" row, so that its refusal is not
        // merely due to a missing folder.
        QVERIFY(QDir().mkpath(downloads.path() + QStringLiteral("x")));
        QVERIFY(QDir().mkpath(m_service->dataDir() + QStringLiteral("/media")));
        QVERIFY(QDir().mkpath(m_service->dataDir() + QStringLiteral("/snapshots")));
        QFile clip(downloads.filePath(QStringLiteral("clip.avi")));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.close();
        // The folder set here is the one that file entries are measured against, so it has to be
        // stored before the entry is posted.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/settings"), {{"downloadPath", downloads.path()}},
                                        m_admin)),
                 0);
        // Works on its own copy of the path and replaces "@" first, then "$". An embedded picture
        // holds neither sign and passes through unchanged, and so does an empty thumbnail.
        const auto place = [&](QString path) {
            return path.replace(QLatin1Char('@'), downloads.path())
                .replace(QLatin1Char('$'), m_service->dataDir());
        };
        const QString token = operatorWith(rightsExcept({}));
        const QJsonObject entry{{"type", 1},
                                {"time", 5},
                                {"channelId", ""},
                                {"filePath", place(filePath)},
                                {"thumbnail", place(thumbnail)}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files"), entry, token)), code);
        const QJsonArray files = m_service->get(QStringLiteral("/api/files"), m_admin)["files"].toArray();
        // The row's own service starts without entries, so a taken entry gives exactly one and a
        // refused one leaves none.
        QCOMPARE(files.size(), code == 0 ? 1 : 0);
        // This folder lies beside the temporary one, not in it, so QTemporaryDir does not remove
        // it.
        QDir(downloads.path() + QStringLiteral("x")).removeRecursively();
    }

    // The three rows share one parent folder. Its "snapshots" part is open to file entries, while
    // a file directly in the parent and the state below "service" are not, so accepting the whole
    // parent would fail the last two.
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
        // Only "snapshots" is created beforehand; the data folder below "service" is left for the
        // process to set up.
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
        // The new data folder has no administrator yet, so the first claim goes through without a
        // token. The login that follows supplies the one needed for the file entry.
        QCOMPARE(codeOf(KvTest::postJson(QUrl(base + QStringLiteral("/api/superuser")),
                                         {{"userName", kAdmin}, {"password", kAdminPassword}}, {})),
                 0);
        const QString token =
            KvTest::postJson(QUrl(base + QStringLiteral("/api/login")),
                             {{"userName", kAdmin}, {"password", kAdminPassword}}, {})["token"]
                .toString();
        const QJsonObject answer =
            KvTest::postJson(QUrl(base + QStringLiteral("/api/files")),
                             {{"type", 1}, {"time", 5}, {"filePath", isolated.filePath(filePath)}}, token);
        // Stopped before the comparison, since a failing QCOMPARE would return and leave the
        // ending of the process to its destructor.
        process.kill();
        process.waitForFinished(5000);
        QCOMPARE(codeOf(answer), code);
    }

    void storedTextsAreBounded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member");
        // Gives one character more than the bound, the shortest text that must be refused:
        // longer(64) has 65 characters. A bound that was off by one would accept it.
        const auto longer = [](int bound) { return QString(bound + 1, QLatin1Char('x')); };
        QTest::newRow("cloud account")
            << "/api/cloud/login" << QJsonObject{{"user", longer(128)}, {"password", "p"}} << "user";
        // With 20481 characters this is far beyond the bound, and it must get the same orderly
        // answer as a text that is one character too long.
        QTest::newRow("huge cloud account")
            << "/api/cloud/login" << QJsonObject{{"user", longer(20 * 1024)}, {"password", "p"}} << "user";
        QTest::newRow("user name") << "/api/users" << QJsonObject{{"userName", longer(64)}, {"password", "p"}}
                                   << "userName";
        QTest::newRow("password") << "/api/users" << QJsonObject{{"userName", "u"}, {"password", longer(256)}}
                                  << "password";
        // The guid "g" and the user "u" in the row above are mere fillers. The expected member
        // shows that the refusal is about the length of the other text and not about an unknown
        // device.
        QTest::newRow("node name") << "/api/devices/rename"
                                   << QJsonObject{{"guid", "g"}, {"name", longer(64)}} << "name";
        QTest::newRow("download folder")
            << "/api/settings" << QJsonObject{{"downloadPath", longer(1024)}} << "downloadPath";
        QTest::newRow("language") << "/api/settings" << QJsonObject{{"language", longer(256)}} << "language";
        QTest::newRow("alarm sound") << "/api/alarmconfig" << QJsonObject{{"soundFile", longer(1024)}}
                                     << "soundFile";
        QTest::newRow("log node") << "/api/systemlog"
                                  << QJsonObject{{"type", 1}, {"description", 1}, {"node", longer(64)}}
                                  << "node";
        QTest::newRow("file path") << "/api/files" << QJsonObject{{"type", 1}, {"filePath", longer(1024)}}
                                   << "filePath";
        QTest::newRow("event description")
            << "/control/event" << QJsonObject{{"description", longer(256)}} << "description";
        QTest::newRow("control user")
            << "/control/user" << QJsonObject{{"userName", longer(64)}, {"password", "p"}} << "userName";
    }
    void storedTextsAreBounded()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        // Stays empty if the service has no state file. The comparison after the request would
        // then fail, so the test can't pass without a stored state.
        const QByteArray before = QFile(m_service->dataDir() + QStringLiteral("/state.json")).exists()
                                      ? json(m_service->get(QStringLiteral("/api/settings")))
                                      : QByteArray();
        const KvTest::HttpReply reply = send("POST", path, bearer(m_admin), json(body));
        QCOMPARE(reply.status, 400);
        QCOMPARE(codeOf(reply.json), 1);
        // The answer names the offending member in a field of its own and in the message, so a
        // client can point to the right input.
        QCOMPARE(reply.json["member"].toString(), member);
        QVERIFY(reply.json["message"].toString().contains(member));
        QCOMPARE(json(m_service->get(QStringLiteral("/api/settings"))), before);
        QCOMPARE(userNames(), QStringList{kAdmin});
        // Matters for the "event description" row: the overlong text must not have raised an
        // event, not even a shortened one.
        QVERIFY(m_service->get(QStringLiteral("/api/events"), m_admin)["events"].toArray().isEmpty());
    }

    void guessingPasswordsIsLockedOut()
    {
        const QJsonObject wrong{{"userName", kAdmin}, {"password", "Guess@1"}};
        // The fifth failure is still answered as a wrong password with code 2. The lock shows from
        // the sixth attempt on.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"), wrong)), 2);
        // Now even the right password is refused without being checked, with the wait.
        const KvTest::HttpReply locked = send("POST", QStringLiteral("/api/login"), bearer({}),
                                              json({{"userName", kAdmin}, {"password", kAdminPassword}}));
        QCOMPARE(locked.status, 429);
        QCOMPARE(codeOf(locked.json), 8);
        QCOMPARE(locked.json["message"].toString(), QStringLiteral("too many attempts"));
        // The wait is given in whole seconds and must be from 1 to 30. A wait of 0 would tell the
        // client to try again at once while it is still locked out.
        const int wait = locked.json["retryAfter"].toInt();
        QVERIFY2(wait > 0 && wait <= 30, qPrintable(QString::number(wait)));
        // The header and the JSON member must agree, since general HTTP clients read the one and
        // the service's own client can read the other.
        QCOMPARE(locked.header("Retry-After"), QByteArray::number(wait));
        QVERIFY(!locked.json.contains("token"));
        // Other names are not held back, known or not.
        QVERIFY(m_service->createUser(kOperator, kOperatorPassword));
        QVERIFY(!m_service->login(kOperator, kOperatorPassword).isEmpty());
        // A name that does not exist is locked after the same five failures as a real one. If it
        // were not, the lockout would reveal which names exist.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"),
                                            {{"userName", "nobody"}, {"password", "x"}})),
                     2);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"),
                                        {{"userName", "nobody"}, {"password", "x"}})),
                 8);
    }

    void aSuccessfulLoginResetsTheCount()
    {
        const QJsonObject wrong{{"userName", kAdmin}, {"password", "Guess@1"}};
        // Two rounds of four failures make eight in all, with a success after each four. If the
        // count were not reset, the first failure of the second round would be the fifth and the
        // next attempt would be answered with 8 instead of 2.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"), wrong)), 2);
            QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
        }
    }

    void guessingAnswersIsLockedOut()
    {
        const QJsonArray right{QJsonObject{{"id", 1}, {"answer", "a"}},
                               QJsonObject{{"id", 2}, {"answer", "b"}},
                               QJsonObject{{"id", 3}, {"answer", "c"}}};
        // A copy of the right answers in which only the second is replaced, so the results must
        // show a mixture: the first right, the second wrong.
        QJsonArray wrong = right;
        wrong[1] = QJsonObject{{"id", 2}, {"answer", "x"}};
        // The answers have to be stored by the administrator first, as a new service has none to
        // check against.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), {{"items", right}}, m_admin)), 0);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject answer = m_service->post(QStringLiteral("/api/security/check"),
                                                       {{"userName", kAdmin}, {"items", wrong}});
            QCOMPARE(codeOf(answer), 7);
            // The flags of each answer stay as they are.
            QCOMPARE(answer["results"][1]["ok"].toBool(), false);
            QCOMPARE(answer["results"][0]["ok"].toBool(), true);
        }
        // Sends the right answers this time: during the lock they are refused as well, and no
        // reset ticket may be handed out.
        const KvTest::HttpReply locked = send("POST", QStringLiteral("/api/security/check"), bearer({}),
                                              json({{"userName", kAdmin}, {"items", right}}));
        QCOMPARE(locked.status, 429);
        QCOMPARE(codeOf(locked.json), 8);
        QVERIFY(locked.json["retryAfter"].toInt() > 0);
        QVERIFY(!locked.header("Retry-After").isEmpty());
        QVERIFY(!locked.json.contains("resetTicket"));
        // Answer checks and logins count together.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/login"),
                                        {{"userName", kAdmin}, {"password", kAdminPassword}})),
                 8);
    }

    void aNewPasswordEndsTheOtherSessions_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code"); // of the old sessions afterwards
        QTest::newRow("new password") << QStringLiteral("New@12345") << 3;
        // Storing the password that is already in force is not a change, so sessions that were
        // opened with it stay valid and answer with 0.
        QTest::newRow("same password") << kOperatorPassword << 0;
    }
    void aNewPasswordEndsTheOtherSessions()
    {
        QFETCH(QString, password);
        QFETCH(int, code);
        QVERIFY(m_service->createUser(kOperator, kOperatorPassword));
        // Two sessions of one user, to show that a change ends them all and not only the newest or
        // the oldest.
        const QString first = m_service->login(kOperator, kOperatorPassword);
        const QString second = m_service->login(kOperator, kOperatorPassword);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QCOMPARE(
            codeOf(m_service->control(QStringLiteral("/control/user"),
                                      {{"userName", kOperator}, {"password", password}, {"userType", 2}})),
            0);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), first)), code);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), second)), code);
        // The administrator's session belongs to another user and must survive in both rows.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), m_admin)), 0);
        // The password just set has to work for a new login, so only the old sessions ended and
        // the account itself is still usable.
        QVERIFY(!m_service->login(kOperator, password).isEmpty());
    }
};

// The slots are defined inside the class, but moc still has to process this source file because of
// Q_OBJECT; its output is included after the class that it refers to.
KV_TEST_MAIN(tst_ServiceGuard)
#include "tst_serviceguard.moc"
