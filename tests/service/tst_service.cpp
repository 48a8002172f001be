/*
 * Drives a running service from outside, over its HTTP routes, its control routes and its
 * WebSocket link, and checks answers, pushed frames and the files it leaves on disk. init() starts
 * a fresh service for each test and data row and cleanup() drops it, so no state passes from one
 * test to the next. A typical test gets a token through adminToken(), changes something, and reads
 * it back by another route, through an SdkClient that collects frames, or after a restart. A link
 * has to be confirmed with waitConnected() before a push is raised, or the push may come too early
 * for it.
 */
#include "KvTestMain.h"
#include "ServiceFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

namespace {

// These credentials are shared by adminToken() and the tests that log in themselves, so both speak
// of the same account.
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

// An answer without a numeric code gives -1. An empty object from a failed request can therefore
// not pass for code 0, which means success in these tests.
int codeOf(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("code")).toInt(-1);
}

// Builds the list that the security routes take, one object with id and answer for each pair, in
// the order given; the order matters to securityCheck(), which compares the stored ids as a list.
QJsonArray items(const QList<QPair<int, QString>>& answers)
{
    QJsonArray list;
    for (const auto& [id, answer] : answers)
        list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("answer"), answer}});
    return list;
}

// One SDK link as the client opens it, collecting every frame.
class SdkClient
{
public:
    // Connects the handler before opening the socket, so that no early frame is lost. Opening
    // returns at once; waitConnected() tells whether the service took the link. The handler holds
    // this, so the object has to stay where it was made.
    SdkClient(quint16 port, const QString& token, const QString& path = QStringLiteral("/sdk"))
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QUrl url(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path));
        // A null token leaves the query out altogether, while an empty one that is not null would
        // still send token= with no value. The refusal tests use the null form for a client
        // without a token.
        if (!token.isNull())
            url.setQuery(QStringLiteral("token=") + token);
        socket.open(url);
    }
    // True once the service has accepted the link: it greets it with a welcome frame, which
    // is then dropped so that only pushes are counted.
    bool waitConnected()
    {
        const bool welcomed = !waitFrame(QStringLiteral("welcome")).isEmpty();
        // The welcome is dropped only when it is the first frame, so a frame that came before it
        // would stay in the list and be seen by the test.
        if (welcomed && frames.first().value(QStringLiteral("type")) == QLatin1String("welcome"))
            frames.removeFirst();
        return welcomed;
    }
    // The first frame of that type received so far or within timeoutMs.
    QJsonObject waitFrame(const QString& type, int timeoutMs = 5000)
    {
        // Stays empty when the time runs out, which callers read as no such frame. The frame found
        // is not removed from the list, so a second call for the same type returns the same one;
        // tests that expect another answer of that type clear frames first.
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                // Looks through the frames already received before any waiting. qWaitFor() runs
                // the event loop between the checks, and that is what lets the socket deliver
                // further frames.
                for (const QJsonObject& frame : std::as_const(frames)) {
                    if (frame.value(QStringLiteral("type")).toString() == type) {
                        found = frame;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    void send(const QJsonObject& message)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    }

    // The members are open to the tests, which read the socket's state to see a link end and count
    // or clear the frames themselves.
    QWebSocket socket;
    QList<QJsonObject> frames;
};

} // namespace

// The private helpers fetch tokens and ids from the running service, and the slots are the tests.
// Because Qt Test calls a _data slot before init(), rows cannot hold tokens or guids; they carry
// markers such as GOOD, CHANNEL or %1, which the test replaces.
class tst_Service : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test and row and released by cleanup(). It is null while the
    // _data slots run.
    std::unique_ptr<ServiceFixture> m_service;
    // Creates the super user on the first call of a test. On later calls that fails because the
    // user exists, and the status route then tells this harmless case from a dead service. Each
    // call logs in anew and so opens a further session; a test that counts sessions or ends one
    // has to keep the token it got.
    QString adminToken()
    {
        if (!m_service->createSuperUser(kAdmin, kAdminPassword) &&
            codeOf(m_service->get(QStringLiteral("/api/status"))) != 0)
            return {};
        return m_service->login(kAdmin, kAdminPassword);
    }
    // Walks to the first channel of the first device in the first group. Indexing a missing member
    // or entry of a JSON value gives an undefined value, so a failed request ends in an empty
    // string and not in a crash. The call also opens another admin session.
    QString firstChannelId()
    {
        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), adminToken());
        return tree[QStringLiteral("groups")][0][QStringLiteral("devices")][0][QStringLiteral("channels")][0]
                   [QStringLiteral("guid")]
                       .toString();
    }
    // Returns the tree's entry for the device, the source of its guid, name, ip and channels for
    // the tests that address it.
    QJsonObject firstDevice()
    {
        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), adminToken());
        return tree[QStringLiteral("groups")][0][QStringLiteral("devices")][0].toObject();
    }
    // An operator with exactly these rights, logged in.
    QString operatorToken(const QList<int>& rights)
    {
        // The super user comes first, then the operator. Creating the same user twice fails, so a
        // second call within one test returns an empty token.
        if (adminToken().isEmpty() ||
            !m_service->createUser(QStringLiteral("operator"), QStringLiteral("Oper@123"), 2, rights))
            return {};
        return m_service->login(QStringLiteral("operator"), QStringLiteral("Oper@123"));
    }
    // A raw GET: the body, with the HTTP status and content type.
    QByteArray fetch(const QString& path, const QByteArray& cookie, int* status, QString* type = nullptr)
    {
        // Unlike the fixture's get(), which gives parsed JSON, this keeps the raw body, so
        // pictures and pages can be compared. On a timeout it returns an empty body and leaves
        // status untouched, so callers set it to 0 beforehand.
        QNetworkAccessManager nam;
        QNetworkRequest request(m_service->url(path));
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        // Declared after the manager and therefore destroyed before it, so the reply is deleted
        // while its manager still exists.
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
            return {};
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (type)
            *type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        return reply->readAll();
    }

private slots:
    // Uses a service of its own beside the one from init(), because the media folder has to be set
    // before the service first starts: the shipped files are listed when the system is new.
    void aNewSystemListsTheShippedMedia()
    {
        QTemporaryDir media;
        // The files hold just their own names as content, so the listing cannot depend on their
        // being playable media.
        for (const char* name : {"demo.avi", "tone.wav"}) {
            QFile file(QDir(media.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        ServiceFixture service(false);
        service.setMediaDir(media.path());
        QVERIFY(service.start());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        const QString token = service.login(kAdmin, kAdminPassword);
        const QString copies = QDir(service.dataDir()).filePath(QStringLiteral("media"));

        // Asks the service again on each call, so the same check can be made before and after the
        // restart.
        const auto listed = [&service, &token] {
            QStringList paths;
            for (const QJsonValue& f :
                 service.get(QStringLiteral("/api/files"), token)[QStringLiteral("files")].toArray()) {
                // An entry counts only when its thumbnail is an inline JPEG. One without a
                // thumbnail drops out of the list and makes the comparison below fail, so the one
                // comparison covers both paths and pictures.
                if (f[QStringLiteral("thumbnail")].toString().startsWith(
                        QStringLiteral("data:image/jpg;base64,")))
                    paths << QDir::fromNativeSeparators(f[QStringLiteral("filePath")].toString());
            }
            return paths;
        };
        // The copies are listed (a page may delete them); the shipped files stay apart.
        const QStringList expected{copies + QStringLiteral("/demo.png"),
                                   copies + QStringLiteral("/demo.avi")};
        // The order counts too. demo.png was not in the media folder, yet the service lists it
        // beside the copied demo.avi.
        QCOMPARE(listed(), expected);
        // QImage has a width of 0 when a file cannot be read as a picture, so this shows that
        // demo.png holds a real image and is not just a name in the list.
        QVERIFY(QImage(expected.first()).width() > 0);
        QVERIFY(QFile::exists(expected.last()));
        // The sound is not among the listed files; its copy turns up in the alarm settings as the
        // sound to play.
        QCOMPARE(
            QDir::fromNativeSeparators(service
                                           .get(QStringLiteral("/api/alarmconfig"),
                                                token)[QStringLiteral("config")][QStringLiteral("soundFile")]
                                           .toString()),
            copies + QStringLiteral("/tone.wav"));
        // An existing system lists nothing again.
        QVERIFY(service.restart());
        // The same two entries in the same order: a second start that copied or listed the media
        // again would make the list longer. The token from before the restart still opens the
        // route.
        QCOMPARE(listed(), expected);
    }

    // Runs before each test and each data row. When the service does not come up, the check fails
    // here and the test itself is not run.
    void init()
    {
        m_service = std::make_unique<ServiceFixture>();
        QVERIFY(m_service->isRunning());
    }
    // Runs after a failed test as well, so a service does not live on into the next one.
    void cleanup() { m_service.reset(); }

    // The status route answers without a token, which a client needs to learn whether a super user
    // has to be created first.
    void statusOnFreshSystem()
    {
        const QJsonObject status = m_service->get(QStringLiteral("/api/status"));
        QCOMPARE(codeOf(status), 0);
        QCOMPARE(status[QStringLiteral("service")].toString(), QStringLiteral("kvservice"));
        QCOMPARE(status[QStringLiteral("superUser")].toBool(), false);
        QCOMPARE(status[QStringLiteral("language")].toString(), QStringLiteral("en"));
    }

    void superUserOnlyOnce()
    {
        QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
        QCOMPARE(m_service->get(QStringLiteral("/api/status"))[QStringLiteral("superUser")].toBool(), true);
        const QJsonObject second = m_service->post(QStringLiteral("/api/superuser"),
                                                   {{QStringLiteral("userName"), QStringLiteral("root")},
                                                    {QStringLiteral("password"), QStringLiteral("x")}});
        // The second attempt is told apart from a plain failure by code 6, and the login below
        // shows that no account was made all the same.
        QCOMPARE(codeOf(second), 6);
        QVERIFY(m_service->login(QStringLiteral("root"), QStringLiteral("x")).isEmpty());
    }

    void login_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::newRow("right password") << kAdmin << kAdminPassword << 0;
        // A wrong password and an unknown user give the same code 2, so the answer does not tell
        // which user names exist.
        QTest::newRow("wrong password") << kAdmin << QStringLiteral("Admin@124") << 2;
        // Differs from the right password in the case of its first letter alone, which shows that
        // passwords are compared exactly. Answers to security questions are not, as
        // securityCheck() shows.
        QTest::newRow("password in other case") << kAdmin << QStringLiteral("admin@123") << 2;
        QTest::newRow("unknown user") << QStringLiteral("nobody") << kAdminPassword << 2;
        QTest::newRow("empty password") << kAdmin << QString() << 2;
    }
    void login()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(int, code);
        QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
        const QJsonObject answer =
            m_service->post(QStringLiteral("/api/login"),
                            {{QStringLiteral("userName"), userName}, {QStringLiteral("password"), password}});
        QCOMPARE(codeOf(answer), code);
        // The token has 64 characters on success. After a refusal the member is missing or empty,
        // and both read as size 0.
        QCOMPARE(answer[QStringLiteral("token")].toString().size(), code == 0 ? 64 : 0);
        if (code == 0) {
            QCOMPARE(answer[QStringLiteral("userType")].toInt(), 1);
            // The super user holds 11 rights without having been given any; the users made later
            // get the rights named on creation.
            QCOMPARE(answer[QStringLiteral("rights")].toArray().size(), 11);
        }
    }

    void tokenRequired_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("devices") << QStringLiteral("/api/devices");
        QTest::newRow("user info") << QStringLiteral("/api/user/info");
        QTest::newRow("system log") << QStringLiteral("/api/systemlog");
        QTest::newRow("files") << QStringLiteral("/api/files");
    }
    void tokenRequired()
    {
        QFETCH(QString, path);
        const QString token = adminToken();
        QVERIFY(!token.isEmpty());
        QCOMPARE(codeOf(m_service->get(path)), 3);
        // Changes the first character to one that surely differs: an a becomes b, anything else
        // becomes a. The length stays right, so the refusal comes from comparing the token and not
        // from its form. replace() works on a copy, as the good token is still needed below.
        QCOMPARE(codeOf(m_service->get(path, QString(token).replace(0, 1,
                                                                    token.at(0) == QLatin1Char('a')
                                                                        ? QStringLiteral("b")
                                                                        : QStringLiteral("a")))),
                 3);
        // The same path with the true token gives 0, so the two refusals above come from the token
        // and not from the route.
        QCOMPARE(codeOf(m_service->get(path, token)), 0);

        // The web views send the token as a cookie.
        QNetworkAccessManager nam;
        QNetworkRequest request(m_service->url(path));
        // The token stands second, behind another cookie, so the service has to split the header
        // and find it by name. This request carries it in no other place.
        request.setRawHeader("Cookie", "language=en; userToken=" + token.toLatin1());
        QNetworkReply* reply = nam.get(request);
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        QCOMPARE(codeOf(QJsonDocument::fromJson(reply->readAll()).object()), 0);
        delete reply;

        // Logging out ends the token.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/logout"), {}, token)), 0);
        // The token was good a moment ago, so code 3 here shows that logging out removed the
        // session on the service and not just at the client.
        QCOMPARE(codeOf(m_service->get(path, token)), 3);
    }

    void rightsFollowTheUser()
    {
        QVERIFY(!adminToken().isEmpty());
        // User type 2 with the rights 1 and 10, neither of which opens the settings route. The
        // same session is given right 4 further down.
        QVERIFY(m_service->createUser(QStringLiteral("operator"), QStringLiteral("Oper@123"), 2, {1, 10}));
        const QString token = m_service->login(QStringLiteral("operator"), QStringLiteral("Oper@123"));
        QVERIFY(!token.isEmpty());
        const QJsonObject info = m_service->get(QStringLiteral("/api/user/info"), token);
        QCOMPARE(info[QStringLiteral("userType")].toInt(), 2);
        QCOMPARE(info[QStringLiteral("rights")].toArray(), (QJsonArray{1, 10}));

        const QJsonObject change{{QStringLiteral("imageType"), QStringLiteral("png")}};
        // Code 4 stands apart from code 3: the session is known, but its user lacks the right.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/settings"), change, token)), 4);
        // Changes the rights while the operator stays logged in. The next request with the same
        // token sees the new list, so rights are looked up for each request and not fixed at
        // login.
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/rights"),
                                           {{QStringLiteral("userName"), QStringLiteral("operator")},
                                            {QStringLiteral("rights"), QJsonArray{1, 4}}})),
                 0);
        QCOMPARE(m_service->get(QStringLiteral("/api/user/info"), token)[QStringLiteral("rights")].toArray(),
                 (QJsonArray{1, 4}));
        // Token and change are the same as in the refused request; just the right is new. The
        // setting is then read back without a token.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/settings"), change, token)), 0);
        QCOMPARE(m_service->get(QStringLiteral("/api/settings"))[QStringLiteral("imageType")].toString(),
                 QStringLiteral("png"));

        // Only the super administrator sets security questions.
        const QJsonObject questions{
            {QStringLiteral("items"),
             items({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}})}};
        // The operator may change settings by now, and is refused here nevertheless, since this
        // route looks at the kind of user and not at a right.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), questions, token)), 4);
    }

    void securityCheck_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<bool>>("ok");
        QTest::newRow("all right") << QStringList{QStringLiteral("Dune"), QStringLiteral("Ada"),
                                                  QStringLiteral("Chess")}
                                   << QList<bool>{true, true, true};
        // The rows answer in the same order as the questions are set, Dune, Ada, Chess. Blanks
        // around an answer and letter case do not count, so a user need not recall how it was
        // typed.
        QTest::newRow("case and blanks ignored")
            << QStringList{QStringLiteral("  dUNE "), QStringLiteral("ADA"), QStringLiteral("chess")}
            << QList<bool>{true, true, true};
        QTest::newRow("second wrong")
            << QStringList{QStringLiteral("Dune"), QStringLiteral("Bob"), QStringLiteral("Chess")}
            << QList<bool>{true, false, true};
        // Two wrong answers around a right one show that the check goes on after a first mistake
        // and reports a result for each answer.
        QTest::newRow("first and third wrong")
            << QStringList{QStringLiteral("Emma"), QStringLiteral("Ada"), QStringLiteral("Go")}
            << QList<bool>{false, true, false};
    }
    void securityCheck()
    {
        QFETCH(QStringList, answers);
        QFETCH(QList<bool>, ok);
        const QString token = adminToken();
        // Asked without a token, as somebody who has forgotten the password would do. Before any
        // questions are set the answer says so instead of failing.
        QCOMPARE(
            m_service->get(QStringLiteral("/api/security?userName=admin"))[QStringLiteral("isSet")].toBool(),
            false);
        // The ids are neither in rising order nor the first three, so the record has to give them
        // back as chosen, 4, 2, 7, and not sorted or renumbered.
        const QJsonObject set{
            {QStringLiteral("items"),
             items({{4, QStringLiteral("Dune")}, {2, QStringLiteral("Ada")}, {7, QStringLiteral("Chess")}})}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), set, token)), 0);
        const QJsonObject record = m_service->get(QStringLiteral("/api/security?userName=admin"));
        QCOMPARE(record[QStringLiteral("isSet")].toBool(), true);
        QCOMPARE(record[QStringLiteral("questionIds")].toArray(), (QJsonArray{4, 2, 7}));

        const QJsonObject check{
            {QStringLiteral("userName"), kAdmin},
            {QStringLiteral("items"), items({{4, answers[0]}, {2, answers[1]}, {7, answers[2]}})}};
        const QJsonObject result = m_service->post(QStringLiteral("/api/security/check"), check);
        // A single wrong answer spoils the whole check: with true, false, true the code is 7,
        // although two of the three results are good.
        const bool allOk = !ok.contains(false);
        QCOMPARE(codeOf(result), allOk ? 0 : 7);
        const QJsonArray results = result[QStringLiteral("results")].toArray();
        QCOMPARE(results.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(results[i][QStringLiteral("ok")].toBool(), ok[i]);
        // The ticket is handed out only when all answers are right; otherwise the member is empty
        // or missing. Comparing the two truth values covers both directions.
        QCOMPARE(result[QStringLiteral("resetTicket")].toString().isEmpty(), !allOk);
    }

    void resetTicketIsSingleUse()
    {
        // Kept for the whole test, because the reset further down has to end exactly this session.
        const QString token = adminToken();
        const QJsonObject set{
            {QStringLiteral("items"),
             items({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}})}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), set, token)), 0);
        // The items that set the questions double as the right answers, since both routes take the
        // same form of list.
        const QJsonObject check{{QStringLiteral("userName"), kAdmin},
                                {QStringLiteral("items"), set[QStringLiteral("items")]}};
        const QString ticket =
            m_service->post(QStringLiteral("/api/security/check"), check)[QStringLiteral("resetTicket")]
                .toString();
        QVERIFY(!ticket.isEmpty());

        // The reset names the user and the ticket and carries no session token: the ticket takes
        // the place of a login.
        const QJsonObject reset{{QStringLiteral("userName"), kAdmin},
                                {QStringLiteral("resetTicket"), ticket},
                                {QStringLiteral("newPassword"), QStringLiteral("New@12345")}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security/reset"), reset)), 0);
        // The old password has to fail and the new one to work; either check alone would miss a
        // reset that left both valid or neither.
        QVERIFY(m_service->login(kAdmin, kAdminPassword).isEmpty());
        QVERIFY(!m_service->login(kAdmin, QStringLiteral("New@12345")).isEmpty());
        // The old session ended with the old password.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), token)), 3);

        // Takes over the spent ticket and asks for yet another password, so that a reset which
        // wrongly went through would show in the login at the end.
        QJsonObject again = reset;
        again[QStringLiteral("newPassword")] = QStringLiteral("Other@123");
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security/reset"), again)), 4);
        // With the ticket spent there is none on record, and an empty one in the request must not
        // count as equal to that. It gets the same code 4.
        again[QStringLiteral("resetTicket")] = QString();
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security/reset"), again)), 4);
        // The refused resets must have changed nothing: the password they asked for does not open
        // the account.
        QVERIFY(m_service->login(kAdmin, QStringLiteral("Other@123")).isEmpty());
    }

    void devicesTree()
    {
        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), adminToken());
        QCOMPARE(codeOf(tree), 0);
        const QJsonArray groups = tree[QStringLiteral("groups")].toArray();
        QCOMPARE(groups.size(), 3);
        // Sets swallow duplicates, so comparing their sizes with the counts at the end shows
        // whether a guid or a channel name occurs twice.
        QSet<QString> guids;
        QSet<QString> channelNames;
        int devices = 0, channels = 0;
        for (const QJsonValue& g : groups) {
            guids.insert(g[QStringLiteral("guid")].toString());
            for (const QJsonValue& d : g[QStringLiteral("devices")].toArray()) {
                ++devices;
                const QJsonObject device = d.toObject();
                // The tree goes to any logged-in client, so it must not carry the device password;
                // that has a route of its own, tested in deviceAccessNeedsDeviceRight().
                QVERIFY(!device.contains(QStringLiteral("password")));
                QVERIFY(device[QStringLiteral("httpPort")].toInt() > 0);
                guids.insert(device[QStringLiteral("guid")].toString());
                for (const QJsonValue& c : device[QStringLiteral("channels")].toArray()) {
                    ++channels;
                    // Channel numbers start at 1 and not at 0. The control and link requests name
                    // a channel by this number.
                    QVERIFY(c[QStringLiteral("channelNo")].toInt() >= 1);
                    guids.insert(c[QStringLiteral("guid")].toString());
                    // Channels are named after the place they watch, not "<device> CH<n>".
                    const QString name = c[QStringLiteral("name")].toString();
                    QVERIFY2(!name.isEmpty() && !name.contains(device[QStringLiteral("name")].toString()),
                             qPrintable(name));
                    channelNames.insert(name);
                }
            }
        }
        QCOMPARE(devices, 10);
        QCOMPARE(channels, 40);
        // The set is as large as the count, so the 40 channels have 40 different names.
        QCOMPARE(channelNames.size(), channels);
        QVERIFY(channelNames.contains(QStringLiteral("Entrance")));
        QVERIFY(channelNames.contains(QStringLiteral("Loading bay")));
        // Groups, devices and channels share one space of ids: 3 + 10 + 40 makes 53, and fewer
        // would mean that two of them have the same guid.
        QCOMPARE(guids.size(), 3 + devices + channels);
        const QJsonArray views = tree[QStringLiteral("viewGroups")].toArray();
        QCOMPARE(views.size(), 1);
        // The view groups form a tree of their own beside the device groups, here one group with
        // one child.
        QCOMPARE(views[0][QStringLiteral("children")].toArray().size(), 1);
    }

    void stateSurvivesRestart()
    {
        const QString token = adminToken();
        // Taken before the rename, so that it can be compared with the tree read after two
        // restarts.
        const QJsonObject before = m_service->get(QStringLiteral("/api/devices"), token);
        const QString channelId = firstChannelId();
        // The rename and the log entry are the two changes that have to be found again at the end.
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/devices/rename"),
                     {{QStringLiteral("guid"), channelId}, {QStringLiteral("name"), QStringLiteral("Gate")}},
                     token)),
                 0);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/systemlog"),
                                        {{QStringLiteral("type"), 0},
                                         {QStringLiteral("description"), 1},
                                         {QStringLiteral("node"), QString()}},
                                        token)),
                 0);
        // The fixture has to come back on the same port, or clients that still hold the old
        // address could not find the service again.
        const quint16 port = m_service->port();

        QVERIFY(m_service->restart());
        QCOMPARE(m_service->port(), port);
        // An open session outlives the restart; one that logs out stays ended.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/devices"), token)), 0);
        // A second session, opened while the first is still good. The first is then logged out and
        // this one is left to read the state after the next restart.
        const QString again = m_service->login(kAdmin, kAdminPassword);
        QVERIFY(!again.isEmpty());
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/logout"), {}, token)), 0);
        QVERIFY(m_service->restart());
        // Without saving the logout, the restart would bring the session back from the file and
        // this would give 0.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/devices"), token)), 3);
        const QJsonObject after = m_service->get(QStringLiteral("/api/devices"), again);
        QCOMPARE(after[QStringLiteral("groups")][0][QStringLiteral("devices")][0][QStringLiteral("channels")]
                      [0][QStringLiteral("name")]
                          .toString(),
                 QStringLiteral("Gate"));
        // Compares the second group, which the rename did not touch, as a whole. The first group
        // cannot be equal to its earlier form, because a channel in it is now called Gate.
        QCOMPARE(after[QStringLiteral("groups")][1], before[QStringLiteral("groups")][1]);
        const QJsonArray logs =
            m_service->get(QStringLiteral("/api/systemlog"), again)[QStringLiteral("logs")].toArray();
        QCOMPARE(logs.size(), 1);
        // The request for the log entry named no user, so the service took the name from the
        // session.
        QCOMPARE(logs[0][QStringLiteral("userName")].toString(), kAdmin);
    }

    void stateFileIsWholeAndHoldsNoSecret()
    {
        // The one login of this test. The count of sessions below relies on it, which is why no
        // helper that logs in again is called here.
        const QString token = adminToken();
        const QJsonObject set{
            {QStringLiteral("items"),
             items({{1, QStringLiteral("Zanzibar")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}})}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/security"), set, token)), 0);
        // Makes the service change its state many times in a row, so the file read next has been
        // through a series of writes.
        for (int i = 0; i < 20; ++i)
            m_service->post(QStringLiteral("/api/systemlog"),
                            {{QStringLiteral("type"), 0}, {QStringLiteral("description"), i}}, token);
        QFile file(QDir(m_service->dataDir()).filePath(QStringLiteral("state.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QJsonParseError error;
        const QJsonObject state = QJsonDocument::fromJson(content, &error).object();
        // A file cut short would not parse, so this shows that it is whole at the moment of
        // reading, while the service is still running.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(state[QStringLiteral("logs")].toArray().size(), 20);
        QVERIFY(!content.contains(kAdminPassword.toUtf8()));
        // Compared in lower case on both sides, because answers are matched without regard to case
        // and might have been stored folded.
        QVERIFY(!content.toLower().contains("zanzibar"));
        QCOMPARE(state[QStringLiteral("sessions")].toObject().size(), 1); // kept as a digest
        // The digest kept in the file is not the token itself, so a reader of the file cannot take
        // a token from it and use it.
        QVERIFY(!content.contains(token.toUtf8()));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_service->dataDir()).entryList(QDir::Files),
                 QStringList{QStringLiteral("state.json")});
    }

    void sdkLinkRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("path");
        QTest::newRow("no token") << QString() << QStringLiteral("/sdk");
        // As long as a real token, so it is refused for its value and not for its length.
        QTest::newRow("wrong token") << QString(64, QLatin1Char('0')) << QStringLiteral("/sdk");
        // GOOD is replaced by a real token in the test. This row shows that a valid token does not
        // open a link on another path.
        QTest::newRow("good token, wrong path") << QStringLiteral("GOOD") << QStringLiteral("/other");
    }
    void sdkLinkRefused()
    {
        QFETCH(QString, token);
        QFETCH(QString, path);
        // Fetched for each row, because the second client below needs a good token even where the
        // first one is to be refused.
        const QString good = adminToken();
        SdkClient client(m_service->port(), token == QLatin1String("GOOD") ? good : token, path);
        // The refusal shows as the end of the connection, not as an error frame.
        QVERIFY(QTest::qWaitFor([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; },
                                5000));
        // A link that was accepted gets the push; the refused one got nothing before it.
        SdkClient accepted(m_service->port(), good);
        // The push may go out only when this link is established; otherwise it would reach nobody
        // and the test would prove nothing about the refused one.
        QVERIFY(accepted.waitConnected());
        m_service->control(QStringLiteral("/control/notify"),
                           {{QStringLiteral("key"), QStringLiteral("vms.notify.system")},
                            {QStringLiteral("value"), QStringLiteral("{}")}});
        // Once the accepted link has its frame, the push is known to have gone out, so an empty
        // list at the refused client means it was left out and not just early.
        QVERIFY(!accepted.waitFrame(QStringLiteral("dataCache")).isEmpty());
        QVERIFY(client.frames.isEmpty());
    }

    void sdkLinkCarriesPushes()
    {
        SdkClient client(m_service->port(), adminToken());
        QVERIFY(client.waitConnected());
        // Sends the push again on each round until a frame has come, waiting up to 200 ms per
        // round. Several equal frames may pile up this way, which does no harm, since the first
        // one is read below and they are all alike.
        QTRY_COMPARE_WITH_TIMEOUT(
            codeOf(m_service->control(QStringLiteral("/control/notify"),
                                      {{QStringLiteral("key"), QStringLiteral("vms.notify.device.0")},
                                       {QStringLiteral("value"), QStringLiteral("{\"guid\":\"x\"}")}})) ==
                    0 &&
                !client.waitFrame(QStringLiteral("dataCache"), 200).isEmpty(),
            true, 5000);
        const QJsonObject notify = client.waitFrame(QStringLiteral("dataCache"));
        QCOMPARE(notify[QStringLiteral("key")].toString(), QStringLiteral("vms.notify.device.0"));
        // The value passes through as text. It happens to hold JSON, but the link does not unpack
        // it, so the quotes have to arrive unchanged.
        QCOMPARE(notify[QStringLiteral("value")].toString(), QStringLiteral("{\"guid\":\"x\"}"));

        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), adminToken());
        const QString device =
            tree[QStringLiteral("groups")][0][QStringLiteral("devices")][0][QStringLiteral("guid")]
                .toString();
        // Sets the second channel of the first device to status 0. The frame that follows groups
        // its data by device guid and then by channel number, with the number as a text key.
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/devstatus"),
                                           {{QStringLiteral("deviceGuid"), device},
                                            {QStringLiteral("channelNo"), 2},
                                            {QStringLiteral("status"), 0}})),
                 0);
        const QJsonObject status = client.waitFrame(QStringLiteral("devStatus"));
        QCOMPARE(status[QStringLiteral("data")][device][QStringLiteral("2")].toInt(), 0);
        // An unknown device gives code 5 and not a silent success.
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/devstatus"),
                                           {{QStringLiteral("deviceGuid"), QStringLiteral("none")},
                                            {QStringLiteral("channelNo"), 1},
                                            {QStringLiteral("status"), 0}})),
                 5);

        // With an empty request the service picks the channel itself, so the frame still has to
        // name one.
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/event"), {})), 0);
        QVERIFY(!client.waitFrame(QStringLiteral("event"))
                     .value(QStringLiteral("channelGuid"))
                     .toString()
                     .isEmpty());

        // One link is open at this point, and the answer reports how many were dropped. The client
        // then sees its socket close.
        QCOMPARE(m_service->control(QStringLiteral("/control/drop-sdk"))[QStringLiteral("links")].toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; },
                                5000));
    }

    void renamePushesToLinks()
    {
        const QString token = adminToken();
        // Fetched ahead of the link, as it needs requests of its own; the rename is then the first
        // thing to cause a push.
        const QString channel = firstChannelId();
        SdkClient client(m_service->port(), token);
        QVERIFY(client.waitConnected());
        const QJsonObject rename{{QStringLiteral("guid"), channel},
                                 {QStringLiteral("name"), QStringLiteral("Lobby")}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/devices/rename"), rename, token)), 0);
        // One rename brings two frames: this direct one, with the channel's id, number and name as
        // members, and a dataCache frame that carries the change as text. The test holds both to
        // the same channel and name.
        const QJsonObject frame = client.waitFrame(QStringLiteral("channelName"));
        QCOMPARE(frame[QStringLiteral("channelId")].toString(), channel);
        QCOMPARE(frame[QStringLiteral("channelNo")].toInt(), 1);
        QCOMPARE(frame[QStringLiteral("name")].toString(), QStringLiteral("Lobby"));
        const QJsonObject notify = client.waitFrame(QStringLiteral("dataCache"));
        QCOMPARE(notify[QStringLiteral("key")].toString(), QStringLiteral("vms.notify.channel.1"));
        // The value is a JSON text inside a JSON frame and has to be parsed a second time before
        // its members can be read.
        const QJsonObject value =
            QJsonDocument::fromJson(notify[QStringLiteral("value")].toString().toUtf8()).object();
        QCOMPARE(value[QStringLiteral("guid")].toString(), channel);
        QCOMPARE(value[QStringLiteral("displayName")].toString(), QStringLiteral("Lobby"));
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/devices/rename"),
                                        {{QStringLiteral("guid"), QStringLiteral("none")},
                                         {QStringLiteral("name"), QStringLiteral("x")}},
                                        token)),
                 5);
    }

    void controlRoutesNotifyTheLinks_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body"); // CHANNEL stands for the first channel's guid
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key"); // empty: nothing is pushed
        QTest::addColumn<QString>("value");
        // The value is compared as text, so the order of its members counts. QJsonObject keeps its
        // keys sorted, which puts displayName ahead of guid.
        QTest::newRow("channel renamed") << QStringLiteral("/control/channelname")
                                         << QStringLiteral(R"({"channelId":"CHANNEL","name":"Gate"})") << 0
                                         << QStringLiteral("vms.notify.channel.1")
                                         << QStringLiteral(R"({"displayName":"Gate","guid":"CHANNEL"})");
        // With code 5 nothing changed, so nothing may be pushed either: the empty key asks for
        // silence.
        QTest::newRow("unknown channel") << QStringLiteral("/control/channelname")
                                         << QStringLiteral(R"({"channelId":"none","name":"Gate"})") << 5
                                         << QStringLiteral("") << QStringLiteral("");
        // Free space of 10 against 100 needed makes the disk full. The push adds that verdict to
        // the two figures from the request.
        QTest::newRow("disk short of space")
            << QStringLiteral("/control/disk")
            << QStringLiteral(R"({"recordDiskFree":10,"recordDiskNeeded":100})") << 0
            << QStringLiteral("vms.notify.storage.disk.state")
            << QStringLiteral(R"({"full":true,"recordDiskFree":10,"recordDiskNeeded":100})");
        // The same figures the other way round: 100 free covers the 10 needed. The request
        // succeeds with code 0, yet no push follows.
        QTest::newRow("disk with room") << QStringLiteral("/control/disk")
                                        << QStringLiteral(R"({"recordDiskFree":100,"recordDiskNeeded":10})")
                                        << 0 << QStringLiteral("") << QStringLiteral("");
        // A size below zero is refused with code 1, as is a request without any size in the next
        // row.
        QTest::newRow("negative size")
            << QStringLiteral("/control/disk") << QStringLiteral(R"({"recordDiskFree":-1})") << 1
            << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("no size") << QStringLiteral("/control/disk") << QStringLiteral("{}") << 1
                                 << QStringLiteral("") << QStringLiteral("");
    }
    void controlRoutesNotifyTheLinks()
    {
        QFETCH(QString, route);
        QFETCH(QString, body);
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Put in place of CHANNEL both in the request body and in the expected value, so that the
        // row can speak of an id that exists only once the service runs.
        const QString channel = firstChannelId();
        SdkClient client(m_service->port(), adminToken());
        QVERIFY(client.waitConnected());
        const QJsonObject request =
            QJsonDocument::fromJson(body.replace(QStringLiteral("CHANNEL"), channel).toUtf8()).object();
        QCOMPARE(codeOf(m_service->control(route, request)), code);
        // Silence can only be shown by waiting, so rows without a push wait 300 ms, and the others
        // up to 5 seconds but no longer than the frame takes.
        const QJsonObject frame = client.waitFrame(QStringLiteral("dataCache"), key.isEmpty() ? 300 : 5000);
        // When no frame came, the empty object gives empty texts for both members, which match the
        // empty columns. One pair of comparisons thus serves both kinds of row.
        QCOMPARE(frame.value(QStringLiteral("key")).toString(), key);
        QCOMPARE(frame.value(QStringLiteral("value")).toString(),
                 value.replace(QStringLiteral("CHANNEL"), channel));
        m_service->control(QStringLiteral("/control/disk"),
                           {{QStringLiteral("recordDiskFree"), 0}, {QStringLiteral("recordDiskNeeded"), 0}});
    }

    void logoutUserNotifiesWithToken()
    {
        // The session that the frame is about is the one the link was opened with, so the token in
        // the frame can be compared directly.
        const QString token = adminToken();
        SdkClient client(m_service->port(), token);
        QVERIFY(client.waitConnected());
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/logout-user"),
                                           {{QStringLiteral("userName"), kAdmin}})),
                 0);
        const QJsonObject frame = client.waitFrame(QStringLiteral("dataCache"));
        QCOMPARE(frame[QStringLiteral("key")].toString(), QStringLiteral("vms.notify.userstatus"));
        // The frame names the session by its token, so a client can tell whether the notice
        // concerns its own login or another one.
        QCOMPARE(frame[QStringLiteral("value")].toString(), token);
        // The session is ended on the service as well; the notice alone would leave the token
        // working.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), token)), 3);
    }

    void sdkRequests_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("ack");
        QTest::addColumn<QString>("msgContains");
        // The two pings ask for the same thing and differ in how the answer is sent. The text sent
        // as msg comes back in it.
        QTest::newRow("sync ping") << true << 3 << 0 << QStringLiteral("hello");
        QTest::newRow("async ping") << false << 3 << 0 << QStringLiteral("hello");
        // The answer's msg is a JSON text, so the row looks for a member name with its quotes. The
        // settings row does the same and expects the value of a fresh system.
        QTest::newRow("sync device list") << true << 1 << 0 << QStringLiteral("\"groups\"");
        QTest::newRow("async settings") << false << 2 << 0 << QStringLiteral("\"imageType\":\"jpg\"");
        // An unknown command is answered with ack 1 and a text, so a waiting client is not left
        // without a reply.
        QTest::newRow("sync unknown") << true << 99 << 1 << QStringLiteral("unknown command");
    }
    void sdkRequests()
    {
        QFETCH(bool, sync);
        QFETCH(int, cmd);
        QFETCH(int, ack);
        QFETCH(QString, msgContains);
        SdkClient client(m_service->port(), adminToken());
        QVERIFY(client.waitConnected());
        // Carries both ways of matching an answer, the id for synchronous requests and the serial
        // text sn for the others, so the test sees which of them the service uses.
        client.send({{QStringLiteral("type"), QStringLiteral("request")},
                     {QStringLiteral("id"), 17},
                     {QStringLiteral("sync"), sync},
                     {QStringLiteral("cmd"), cmd},
                     {QStringLiteral("sn"), QStringLiteral("sn-5")},
                     {QStringLiteral("devId"), QStringLiteral("dev")},
                     {QStringLiteral("msg"), QStringLiteral("hello")}});
        // A synchronous request is answered by a reply frame and any other by a response frame,
        // and the test waits for the one that fits.
        const QJsonObject frame =
            client.waitFrame(sync ? QStringLiteral("reply") : QStringLiteral("response"));
        QVERIFY(!frame.isEmpty());
        // A reply is matched by its id alone. A response echoes sn, cmd and devId instead, as the
        // client has gone on in the meantime.
        if (sync) {
            QCOMPARE(frame[QStringLiteral("id")].toInt(), 17);
        } else {
            QCOMPARE(frame[QStringLiteral("sn")].toString(), QStringLiteral("sn-5"));
            QCOMPARE(frame[QStringLiteral("cmd")].toInt(), cmd);
            QCOMPARE(frame[QStringLiteral("devId")].toString(), QStringLiteral("dev"));
        }
        QCOMPARE(frame[QStringLiteral("ack")].toInt(), ack);
        QVERIFY2(frame[QStringLiteral("msg")].toString().contains(msgContains),
                 qPrintable(frame[QStringLiteral("msg")].toString()));
    }

    void sdkStatusAndSession()
    {
        const QString token = adminToken();
        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), token);
        // Takes the second device and not the first, so an answer that ignored the request and
        // described the first device would fail.
        const QString device =
            tree[QStringLiteral("groups")][0][QStringLiteral("devices")][1][QStringLiteral("guid")]
                .toString();
        SdkClient client(m_service->port(), token);
        QVERIFY(client.waitConnected());
        client.send({{QStringLiteral("type"), QStringLiteral("getDeviceStatus")},
                     {QStringLiteral("id"), 1},
                     {QStringLiteral("devices"), QJsonArray{device}}});
        const QJsonObject status = client.waitFrame(QStringLiteral("reply"));
        // The answer covers the device asked for and no other.
        QCOMPARE(status[QStringLiteral("data")].toObject().keys(), QStringList{device});
        // This device has 8 channels, and the status holds one entry for each of them.
        QCOMPARE(status[QStringLiteral("data")][device].toObject().size(), 8);
        // Both answers are frames of type reply and waitFrame() returns the earliest, so without
        // clearing the list the second wait would find the first answer again.
        client.frames.clear();
        client.send({{QStringLiteral("type"), QStringLiteral("getDevSessionId")},
                     {QStringLiteral("id"), 2},
                     {QStringLiteral("devId"), device}});
        const QJsonObject session = client.waitFrame(QStringLiteral("reply"));
        // Checks by the id that this is the answer to the second request.
        QCOMPARE(session[QStringLiteral("id")].toInt(), 2);
        QVERIFY(!session[QStringLiteral("msg")].toString().isEmpty());
    }

    // The alarms sent again on a link: those after the id asked for, oldest first; any
    // other value asks for all of them or none.
    void sdkSendsAlarmsSince_data()
    {
        // The column holds a JSON value and not a number, because some rows send text or other
        // values a client might put there.
        QTest::addColumn<QJsonValue>("since");
        QTest::addColumn<int>("count"); // of the three raised
        // The three alarms get the ids 1, 2 and 3, so asking for those after 1 leaves 2 and 3.
        QTest::newRow("after the first") << QJsonValue(1) << 2;
        QTest::newRow("after the last") << QJsonValue(3) << 0;
        QTest::newRow("negative") << QJsonValue(-7) << 3;
        // A number in quotes is not converted. Read as 2 it would leave one alarm; here it counts
        // as no valid start and brings all three.
        QTest::newRow("text") << QJsonValue(QStringLiteral("2")) << 3;
        // Too large for a 32-bit number. It has to stay beyond the last id and give none, where a
        // value that wrapped around could bring alarms back.
        QTest::newRow("beyond any id") << QJsonValue(1e12) << 0;
        // The product overflows to infinity. JSON has no such number and Qt writes null in its
        // place, so the service sees a value that is not a number and sends all three.
        QTest::newRow("not finite") << QJsonValue(1e308 * 10) << 3;
    }
    void sdkSendsAlarmsSince()
    {
        QFETCH(QJsonValue, since);
        QFETCH(int, count);
        // Raised before the link opens, so the frames counted below are repeats and not the first
        // announcements.
        for (int i = 0; i < 3; ++i)
            m_service->control(QStringLiteral("/control/event"), {});
        SdkClient client(m_service->port(), adminToken());
        QVERIFY(client.waitConnected());
        // Drops anything the link may have received on its own, leaving just the answer to the
        // request.
        client.frames.clear();
        client.send(
            {{QStringLiteral("type"), QStringLiteral("eventsSince")}, {QStringLiteral("since"), since}});
        // The service answers in order: what it sends again comes before this reply.
        client.send({{QStringLiteral("type"), QStringLiteral("getDevSessionId")},
                     {QStringLiteral("id"), 9},
                     {QStringLiteral("devId"), QStringLiteral("dev")}});
        // The reply marks the end of the repeats. Once it is here the frames can be counted
        // without a fixed pause, which matters most in the rows that expect none.
        QVERIFY(!client.waitFrame(QStringLiteral("reply")).isEmpty());
        QList<int> ids;
        for (const QJsonObject& frame : std::as_const(client.frames)) {
            // Takes the alarm pushes by their key and leaves the reply out. The id lies in the
            // value, a JSON text that has to be parsed on its own.
            if (frame.value(QStringLiteral("key")) == QLatin1String("vms.notify.alarm"))
                ids.append(QJsonDocument::fromJson(frame.value(QStringLiteral("value")).toString().toUtf8())
                               .object()
                               .value(QStringLiteral("id"))
                               .toInt());
        }
        QCOMPARE(ids.size(), count);
        // Rising ids mean oldest first, the reverse of what the events route gives.
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        if (count > 0)
            QCOMPARE(ids.last(), 3);
    }

    void exportWritesFileWithProgress()
    {
        const QString token = adminToken();
        const QString channel = firstChannelId();
        SdkClient client(m_service->port(), token);
        QVERIFY(client.waitConnected());
        QTemporaryDir out;
        // The save path is a folder here, so the service chooses the file name itself;
        // exportToNamedFile() covers the other form.
        const QJsonObject started = m_service->post(QStringLiteral("/api/export"),
                                                    {{QStringLiteral("channelId"), channel},
                                                     {QStringLiteral("start"), 1700000000},
                                                     {QStringLiteral("end"), 1700000600},
                                                     {QStringLiteral("savePath"), out.path()}},
                                                    token);
        QCOMPARE(codeOf(started), 0);
        const QString taskId = started[QStringLiteral("taskId")].toString();
        QVERIFY(!taskId.isEmpty());

        QJsonObject task;
        // Keeps the progress seen at each poll, so its course can be judged once the task has
        // ended.
        QList<int> seen;
        // Asks again until the state is no longer running. A failed task ends the wait as well and
        // is caught by the comparison with done below, not by the time limit.
        QVERIFY(QTest::qWaitFor(
            [&] {
                task = m_service->get(QStringLiteral("/api/export/") + taskId, token);
                seen.append(task[QStringLiteral("progress")].toInt());
                return task[QStringLiteral("state")].toString() != QLatin1String("running");
            },
            10000));
        QCOMPARE(task[QStringLiteral("state")].toString(), QStringLiteral("done"));
        QCOMPARE(task[QStringLiteral("progress")].toInt(), 100);
        // At least one poll has to see a value strictly between 0 and 100. An export that jumped
        // from the start to the end would fail here, although its file were right.
        QVERIFY2(std::any_of(seen.cbegin(), seen.cend(), [](int p) { return p > 0 && p < 100; }),
                 "no intermediate progress seen");
        // Progress may stand still between two polls but must not go back.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));

        QFile file(task[QStringLiteral("filePath")].toString());
        // The slash after the folder name makes sure that the file lies in this folder, and not in
        // another whose name begins the same way.
        QVERIFY(file.fileName().startsWith(out.path() + QLatin1Char('/')));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // A video of the period (its frames are checked in tst_exportvideo).
        QVERIFY(content.startsWith("RIFF"));
        QCOMPARE(content.mid(8, 4), QByteArray("AVI "));
        // The name ends with the start and end of the period as they were sent, so two exports of
        // different periods do not share a name.
        QVERIFY(file.fileName().endsWith(QLatin1String("_1700000000_1700000600.avi")));

        // Progress is also pushed to the link, without polling. The frame for the finished state
        // may arrive a little after the HTTP answer, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(client.frames.cbegin(), client.frames.cend(),
                                             [](const QJsonObject& f) {
                                                 return f[QStringLiteral("type")] ==
                                                            QLatin1String("exportProgress") &&
                                                        f[QStringLiteral("state")] == QLatin1String("done");
                                             }),
                                 5000);
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/export/unknown"), token)), 5);
    }

    void badSavePathRefused_data()
    {
        QTest::addColumn<QString>("savePath");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("exports");
        // DIR becomes the path of a temporary folder. A path with a parent part is refused for its
        // form, without working out where it leads.
        QTest::newRow("dot dot") << QStringLiteral("DIR/../DIR");
        // DIR/sub/.. names a folder that exists, since the test makes sub, and it is refused all
        // the same because of its last part.
        QTest::newRow("dot dot at end") << QStringLiteral("DIR/sub/..");
        // The service does not create missing folders for an export; just the file itself may be
        // new.
        QTest::newRow("missing folder") << QStringLiteral("DIR/missing/file.kvr");
        QTest::newRow("windows form") << QStringLiteral("C:\\exports");
    }
    void badSavePathRefused()
    {
        QFETCH(QString, savePath);
        QTemporaryDir out;
        // Needed for the row that ends in a parent part: with sub in place, a missing folder
        // cannot be the reason for its refusal.
        QDir(out.path()).mkdir(QStringLiteral("sub"));
        savePath.replace(QStringLiteral("DIR"), out.path());
        const QJsonObject answer = m_service->post(QStringLiteral("/api/export"),
                                                   {{QStringLiteral("channelId"), firstChannelId()},
                                                    {QStringLiteral("start"), 10},
                                                    {QStringLiteral("end"), 20},
                                                    {QStringLiteral("savePath"), savePath}},
                                                   adminToken());
        // The refusal comes with the first answer and without a task id, so a client has nothing
        // to poll.
        QCOMPARE(codeOf(answer), 1);
        QVERIFY(answer[QStringLiteral("taskId")].toString().isEmpty());
        // Nothing was written into the folder. The subfolder made above does not count, as only
        // files are listed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void exportToNamedFile()
    {
        QTemporaryDir out;
        // The file does not exist yet but its folder does, so the path is taken as the name of the
        // file to write and used as it stands, extension included.
        const QString target = out.filePath(QStringLiteral("clip.kvr"));
        const QString token = adminToken();
        const QJsonObject started = m_service->post(QStringLiteral("/api/export"),
                                                    {{QStringLiteral("channelId"), firstChannelId()},
                                                     {QStringLiteral("start"), 10},
                                                     {QStringLiteral("end"), 20},
                                                     {QStringLiteral("savePath"), target}},
                                                    token);
        QCOMPARE(codeOf(started), 0);
        // Polls the task by the id from the first answer. The file is looked for only after the
        // state is done, since before that it may be missing or unfinished.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_service
                ->get(QStringLiteral("/api/export/") + started[QStringLiteral("taskId")].toString(),
                      token)[QStringLiteral("state")]
                .toString(),
            QStringLiteral("done"), 10000);
        QVERIFY(QFile::exists(target));
    }

    void secondServiceOnSamePortFails()
    {
        // A data folder of its own leaves the port as the one thing the two services have in
        // common, so the failure can only be about that.
        QTemporaryDir data;
        QProcess process;
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      {QStringLiteral("--port"), QString::number(m_service->port()),
                       QStringLiteral("--data-dir"), data.path(), QStringLiteral("--activity"),
                       QStringLiteral("off")});
        // The process has to end by itself. Had it managed to listen, it would go on running and
        // the wait would time out.
        QVERIFY(process.waitForFinished(10000));
        // Exit code 2 and a single line on the error output let a calling program tell this case
        // from a crash. The text names the port it was asked to use.
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 QStringLiteral("kvservice: port %1 on 127.0.0.1 is already in use").arg(m_service->port()));
    }

    void serviceOnFreePortPrintsIt()
    {
        QTemporaryDir data;
        QProcess process;
        // Port 0 asks the system for any free port, so the caller has to learn the number from the
        // line the service prints.
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                       data.path(), QStringLiteral("--activity"), QStringLiteral("off")});
        QVERIFY(process.waitForStarted(5000));
        // Also stops when the process has ended, so a service that fails to start is reported at
        // once and not after ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                                10000));
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        // The process is stopped before the checks, because a failing check leaves the test at
        // once and would leave it running.
        process.kill();
        process.waitForFinished(5000);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^kvservice listening on http://127\\.0\\.0\\.1:(\\d+)$"))
                .match(line);
        // The expression is anchored at both ends, so the line must hold the address and nothing
        // else. A mismatch prints the line that came.
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY(match.captured(1).toInt() > 0);
        // By the time the service has announced itself the state file exists, although nothing has
        // been changed yet.
        QVERIFY(QFile::exists(data.filePath(QStringLiteral("state.json"))));
    }

    void listensOnLoopbackOnly()
    {
        QHostAddress outside;
        // Finds the first IPv4 address of this machine other than loopback, the way another
        // computer would reach it. A machine without one skips the test, as there is nothing to
        // try.
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
                outside = address;
                break;
            }
        }
        if (outside.isNull())
            QSKIP("this machine has no address besides the loopback one");
        QTcpSocket socket;
        socket.connectToHost(outside, m_service->port());
        // Connects to the machine itself, but by its outer address. A service bound to all
        // interfaces would accept this.
        QVERIFY(!socket.waitForConnected(3000));
        QTcpSocket local;
        // The counterpart on the same port: it shows that the service is listening, so the failure
        // above cannot come from a service that is down.
        local.connectToHost(QHostAddress::LocalHost, m_service->port());
        QVERIFY(local.waitForConnected(3000));
    }

    void alarmConfigChanges()
    {
        const QString token = adminToken();
        const QJsonObject before =
            m_service->get(QStringLiteral("/api/alarmconfig"), token)[QStringLiteral("config")].toObject();
        // The values of a fresh system, with one entry for each of the 40 channels.
        QCOMPARE(before[QStringLiteral("recordSeconds")].toInt(), 30);
        QCOMPARE(before[QStringLiteral("channels")].toArray().size(), 40);
        const QString channel = firstChannelId();
        // Names just a part of the settings, and for the channel just one of its switches. What is
        // left out has to keep its value, which is checked at the end.
        const QJsonObject change{
            {QStringLiteral("soundEnabled"), false},
            {QStringLiteral("recordSeconds"), 120},
            {QStringLiteral("channels"), QJsonArray{QJsonObject{{QStringLiteral("channelId"), channel},
                                                                {QStringLiteral("motion"), false}}}}};
        const QJsonObject after = m_service->post(QStringLiteral("/api/alarmconfig"), change, token);
        QCOMPARE(codeOf(after), 0);
        QVERIFY(m_service->restart());
        const QJsonObject stored =
            m_service->get(QStringLiteral("/api/alarmconfig"), token)[QStringLiteral("config")].toObject();
        // The answer to the change holds the full configuration, so it can be compared with what
        // is read after the restart: answer, stored file and later reading agree.
        QCOMPARE(stored, after[QStringLiteral("config")].toObject());
        QCOMPARE(stored[QStringLiteral("soundEnabled")].toBool(), false);
        // The pop-up switch was not in the change and is still on. The same goes for the channel's
        // video loss switch, while its motion switch is off.
        QCOMPARE(stored[QStringLiteral("popupEnabled")].toBool(), true);
        QCOMPARE(stored[QStringLiteral("recordSeconds")].toInt(), 120);
        const QJsonObject first = stored[QStringLiteral("channels")][0].toObject();
        QCOMPARE(first[QStringLiteral("channelId")].toString(), channel);
        QCOMPARE(first[QStringLiteral("motion")].toBool(), false);
        QCOMPARE(first[QStringLiteral("videoLoss")].toBool(), true);
    }

    void alarmConfigRefused_data()
    {
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QList<int>>("rights"); // empty: the super administrator
        QTest::addColumn<int>("code");
        // 301 is refused with code 1, whereas alarmConfigChanges() has 120 accepted.
        QTest::newRow("too long") << QJsonObject{{QStringLiteral("recordSeconds"), 301}} << QList<int>{} << 1;
        // A fraction is refused and not rounded to 1 or 2.
        QTest::newRow("not whole") << QJsonObject{{QStringLiteral("recordSeconds"), 1.5}} << QList<int>{}
                                   << 1;
        // A text in place of a truth value is refused, where a lenient conversion would quietly
        // turn the flag off.
        QTest::newRow("text flag") << QJsonObject{{QStringLiteral("popupEnabled"), QStringLiteral("yes")}}
                                   << QList<int>{} << 1;
        // A good change next to a bad one: the sound switch must not be turned off when the
        // channel is unknown, so the request is checked as a whole before any of it is applied.
        QTest::newRow("unknown channel")
            << QJsonObject{{QStringLiteral("soundEnabled"), false},
                           {QStringLiteral("channels"),
                            QJsonArray{QJsonObject{{QStringLiteral("channelId"), QStringLiteral("none")}}}}}
            << QList<int>{} << 1;
        // The change itself is valid; the operator with rights 1 and 8 is refused for want of a
        // right. It can still read the configuration, which the test needs for its comparison.
        QTest::newRow("no right") << QJsonObject{{QStringLiteral("soundEnabled"), false}} << QList<int>{1, 8}
                                  << 4;
    }
    void alarmConfigRefused()
    {
        QFETCH(QJsonObject, change);
        QFETCH(QList<int>, rights);
        QFETCH(int, code);
        const QString token = rights.isEmpty() ? adminToken() : operatorToken(rights);
        QVERIFY(!token.isEmpty());
        const QJsonObject before = m_service->get(QStringLiteral("/api/alarmconfig"), token);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/alarmconfig"), change, token)), code);
        // Comparing the entire answer from before and after shows that a refused request changed
        // nothing, not even the parts of it that were valid.
        QCOMPARE(m_service->get(QStringLiteral("/api/alarmconfig"), token), before);
    }

    void alarmsBecomeEvents()
    {
        const QString token = adminToken();
        SdkClient client(m_service->port(), token);
        QVERIFY(client.waitConnected());
        const QJsonArray channels = firstDevice()[QStringLiteral("channels")].toArray();
        // Two channels of one device, so the two events can be told apart by channel while sharing
        // the device name.
        const QString ch1 = channels[0][QStringLiteral("guid")].toString();
        const QString ch2 = channels[1][QStringLiteral("guid")].toString();
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/event"),
                                           {{QStringLiteral("channelGuid"), ch1}})),
                 0);
        QCOMPARE(codeOf(m_service->control(QStringLiteral("/control/event"),
                                           {{QStringLiteral("channelGuid"), ch2},
                                            {QStringLiteral("eventType"), 2},
                                            {QStringLiteral("description"), QStringLiteral("Video loss")}})),
                 0);

        const QJsonArray events =
            m_service->get(QStringLiteral("/api/events"), token)[QStringLiteral("events")].toArray();
        QCOMPARE(events.size(), 2);
        // The list is newest first: the event raised last has id 2 and stands at index 0, the
        // first one at index 1.
        const QJsonObject newest = events[0].toObject();
        QCOMPARE(newest[QStringLiteral("id")].toInt(), 2);
        QCOMPARE(newest[QStringLiteral("channelGuid")].toString(), ch2);
        QCOMPARE(newest[QStringLiteral("deviceName")].toString(), QStringLiteral("Device 01"));
        QCOMPARE(newest[QStringLiteral("eventType")].toInt(), 2);
        QCOMPARE(newest[QStringLiteral("acknowledged")].toBool(), false);

        // The announcement carries the kept event; its picture is already on disk.
        const QJsonObject alarm = client.waitFrame(QStringLiteral("dataCache"));
        QCOMPARE(alarm[QStringLiteral("key")].toString(), QStringLiteral("vms.notify.alarm"));
        const QJsonObject announced =
            QJsonDocument::fromJson(alarm[QStringLiteral("value")].toString().toUtf8()).object();
        // waitFrame() gives the earliest push, so this is the first alarm, which stands at index 1
        // of the list. The announced object and the kept one are equal in all members.
        QCOMPARE(announced, events[1].toObject());
        const QString path = announced[QStringLiteral("snapshotPath")].toString();
        QVERIFY(QDir::isAbsolutePath(path));
        // Separators are made uniform first, as the service may report paths in the form of the
        // platform. The picture has to lie below the snapshots folder of this service's data.
        QVERIFY(QDir::fromNativeSeparators(path).startsWith(QDir(m_service->dataDir()).absolutePath() +
                                                            QStringLiteral("/snapshots/")));
        QFile picture(path);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray png = picture.readAll();
        // A PNG file starts with the byte 89 followed by the letters PNG. The hex escape ends at
        // the P, which is not a hex digit.
        QVERIFY(png.startsWith("\x89PNG"));

        int status = 0;
        QString type;
        // The token goes as a cookie here, the way a page loads a picture without setting headers.
        // The bytes served must be the same as those in the file.
        const QByteArray served =
            fetch(QStringLiteral("/api/events/1/snapshot"), "userToken=" + token.toLatin1(), &status, &type);
        QCOMPARE(status, 200);
        QCOMPARE(type, QStringLiteral("image/png"));
        QCOMPARE(served, png);
        // An unknown event is answered by status 404 and a missing token by 401. This route tells
        // its errors by HTTP status, where the others read here carry a code in the JSON body.
        fetch(QStringLiteral("/api/events/99/snapshot"), "userToken=" + token.toLatin1(), &status);
        QCOMPARE(status, 404);
        fetch(QStringLiteral("/api/events/1/snapshot"), QByteArray(), &status);
        QCOMPARE(status, 401);

        // Ids go on after a restart.
        QVERIFY(m_service->restart());
        // Two events were raised before the restart, so the next id is 3. Starting again at 1
        // would give two events the same id and confuse clients that ask for those since an id.
        QCOMPARE(
            m_service
                ->control(QStringLiteral("/control/event"), {})[QStringLiteral("event")][QStringLiteral("id")]
                .toInt(),
            3);
    }

    void eventFilters_data()
    {
        // The rows are built before the service runs and before the time is known, so the query
        // holds markers that the test fills in.
        QTest::addColumn<QString>("query"); // %1 first channel, %2 now, %3 in an hour
        QTest::addColumn<QList<int>>("ids");
        // Three events are raised: 1 and 3 on the first channel, 2 on the second channel with type
        // 2. The lists are newest first, as the service gives them.
        QTest::newRow("all") << QString() << QList<int>{3, 2, 1};
        QTest::newRow("channel") << QStringLiteral("channelId=%1") << QList<int>{3, 1};
        QTest::newRow("type") << QStringLiteral("eventType=2") << QList<int>{2};
        // Type 1 is what the events get that name no type, so the two filters together pick 1 and
        // 3.
        QTest::newRow("channel and type") << QStringLiteral("channelId=%1&eventType=1") << QList<int>{3, 1};
        QTest::newRow("from now") << QStringLiteral("start=%2") << QList<int>{3, 2, 1};
        QTest::newRow("future") << QStringLiteral("start=%3") << QList<int>{};
        // A bound of 1000 seconds since 1970 lies before any event raised here, so nothing is
        // left.
        QTest::newRow("past") << QStringLiteral("end=1000") << QList<int>{};
        QTest::newRow("since the first") << QStringLiteral("since=1") << QList<int>{3, 2};
        QTest::newRow("since the last") << QStringLiteral("since=3") << QList<int>{};
        // Both filters have to hold: id 1 fails the first and id 2 the second, which leaves 3.
        QTest::newRow("since and channel") << QStringLiteral("since=1&channelId=%1") << QList<int>{3};
        // A negative number and a text that is no number both act like no bound at all, instead of
        // leading to an error.
        QTest::newRow("since negative") << QStringLiteral("since=-5") << QList<int>{3, 2, 1};
        QTest::newRow("since not a number") << QStringLiteral("since=abc") << QList<int>{3, 2, 1};
        // Too large for a 32-bit number, and still to be understood as beyond the last id, not as
        // an invalid value that would bring all events.
        QTest::newRow("since beyond any id") << QStringLiteral("since=99999999999") << QList<int>{};
    }
    void eventFilters()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, ids);
        const QString token = adminToken();
        const QString ch1 = firstChannelId();
        // Read before the events are raised, in whole seconds like the filter, so the events
        // cannot lie before it and the row that starts now finds all three.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        m_service->control(QStringLiteral("/control/event"), {{QStringLiteral("channelGuid"), ch1}});
        m_service->control(QStringLiteral("/control/event"),
                           {{QStringLiteral("channelGuid"),
                             firstDevice()[QStringLiteral("channels")][1][QStringLiteral("guid")]},
                            {QStringLiteral("eventType"), 2}});
        m_service->control(QStringLiteral("/control/event"), {{QStringLiteral("channelGuid"), ch1}});
        // A query without a marker comes out of replace() unchanged, so one chain serves all rows.
        // The end of the hour lies at now + 3600 seconds.
        const QString path =
            QStringLiteral("/api/events?") + QString(query)
                                                 .replace(QStringLiteral("%1"), ch1)
                                                 .replace(QStringLiteral("%2"), QString::number(now))
                                                 .replace(QStringLiteral("%3"), QString::number(now + 3600));
        QList<int> got;
        for (const QJsonValue& e : m_service->get(path, token)[QStringLiteral("events")].toArray())
            got.append(e[QStringLiteral("id")].toInt());
        QCOMPARE(got, ids);
    }

    void acknowledgeEvents()
    {
        const QString token = adminToken();
        for (int i = 0; i < 3; ++i)
            m_service->control(QStringLiteral("/control/event"), {});
        // Id 2 is one of the three events and 9 does not exist. The unknown id is passed over
        // without an error, and the answer counts one.
        QCOMPARE(m_service
                     ->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("ids"), QJsonArray{2, 9}}},
                            token)[QStringLiteral("acknowledged")]
                     .toInt(),
                 1);
        // The count covers events whose state changed, so a second request for the same event
        // gives 0.
        QCOMPARE(m_service
                     ->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("ids"), QJsonArray{2}}},
                            token)[QStringLiteral("acknowledged")]
                     .toInt(),
                 0);
        // An empty list is refused as a faulty request, so it cannot be taken for a wish to
        // acknowledge all events; that needs the separate member all.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/events/ack"),
                                        {{QStringLiteral("ids"), QJsonArray{}}}, token)),
                 1);
        // Without a token even a valid request ends with code 3, and the flags read below show
        // that it acknowledged nothing.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("all"), true}})),
                 3);
        QList<bool> flags;
        for (const QJsonValue& e :
             m_service->get(QStringLiteral("/api/events"), token)[QStringLiteral("events")].toArray())
            flags.append(e[QStringLiteral("acknowledged")].toBool());
        // The ids stand in the order 3, 2, 1, so the middle flag belongs to event 2.
        QCOMPARE(flags, (QList<bool>{false, true, false}));
        // Two of the three were still open, and these are the ones counted.
        QCOMPARE(m_service
                     ->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("all"), true}},
                            token)[QStringLiteral("acknowledged")]
                     .toInt(),
                 2);
    }

    void filesDelete()
    {
        const QString token = adminToken();
        // Entries name files in the client's folders: here the download folder.
        QTemporaryDir pictures;
        // Has to come first: a file entry is accepted only for a place within the client's
        // folders, and the temporary folder becomes one by this setting.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/settings"),
                                        {{QStringLiteral("downloadPath"), pictures.path()}}, token)),
                 0);
        // The picture itself is never written. An entry may name a file that does not exist, as
        // long as its folder does.
        const QString path = pictures.filePath(QStringLiteral("a.jpg"));
        const QJsonObject file{
            {QStringLiteral("type"), 2}, {QStringLiteral("time"), 5}, {QStringLiteral("filePath"), path}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files"), file, token)), 0);
        const QJsonObject remove{{QStringLiteral("filePath"), path}};
        // Tried without a token first. The entry has to survive this, or the next request would
        // not find one to remove.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files/delete"), remove)), 3);
        QCOMPARE(
            m_service->post(QStringLiteral("/api/files/delete"), remove, token)[QStringLiteral("removed")]
                .toInt(),
            1);
        QVERIFY(m_service->get(QStringLiteral("/api/files?type=2"), token)[QStringLiteral("files")]
                    .toArray()
                    .isEmpty());
        // The entry is gone by now, so the same request gives code 5 for not found, and a request
        // without a path gives code 1 for a faulty one.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files/delete"), remove, token)), 5);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/files/delete"), {}, token)), 1);
    }

    void userManagement()
    {
        const QString admin = adminToken();
        const QJsonObject create{{QStringLiteral("userName"), QStringLiteral("guard")},
                                 {QStringLiteral("password"), QStringLiteral("Guard@123")},
                                 {QStringLiteral("rights"), QJsonArray{1, 10}}};
        // The request names no user type; the service makes an operator of type 2.
        QCOMPARE(
            m_service->post(QStringLiteral("/api/users"), create, admin)[QStringLiteral("userType")].toInt(),
            2);
        // The very same request a second time meets an existing name, with the code that
        // superUserOnlyOnce() expects too.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users"), create, admin)), 6);
        QJsonObject badRights = create;
        // A new name, so the refusal comes from the rights and not from the name already being
        // taken.
        badRights.insert(QStringLiteral("userName"), QStringLiteral("other"));
        // One right is valid and 12 is not; the whole request is refused and no user is made, as
        // the list of names below shows.
        badRights.insert(QStringLiteral("rights"), QJsonArray{1, 12});
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users"), badRights, admin)), 1);

        const QString guard = m_service->login(QStringLiteral("guard"), QStringLiteral("Guard@123"));
        QVERIFY(!guard.isEmpty());
        // The guard has rights 1 and 10, which allow neither the list of users nor a deletion.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/users"), guard)), 4);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/delete"),
                                        {{QStringLiteral("userName"), kAdmin}}, guard)),
                 4);

        QStringList names;
        for (const QJsonValue& u :
             m_service->get(QStringLiteral("/api/users"), admin)[QStringLiteral("users")].toArray())
            names.append(u[QStringLiteral("userName")].toString());
        QCOMPARE(names, (QStringList{kAdmin, QStringLiteral("guard")}));

        // The guard is logged in while its rights are changed, and its old token shows the new
        // list at once.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/rights"),
                                        {{QStringLiteral("userName"), QStringLiteral("guard")},
                                         {QStringLiteral("rights"), QJsonArray{1, 9}}},
                                        admin)),
                 0);
        QCOMPARE(m_service->get(QStringLiteral("/api/user/info"), guard)[QStringLiteral("rights")].toArray(),
                 (QJsonArray{1, 9}));
        // The super user's rights cannot be cut, not even by the super user, and the same holds
        // for deleting that account. Otherwise nobody might be left to manage the users.
        QCOMPARE(
            codeOf(m_service->post(
                QStringLiteral("/api/users/rights"),
                {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("rights"), QJsonArray{1}}}, admin)),
            4);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/delete"),
                                        {{QStringLiteral("userName"), kAdmin}}, admin)),
                 4);

        // Deleting a user ends its sessions and tells its clients.
        SdkClient client(m_service->port(), guard);
        // The link belongs to the guard's session and must be open before the deletion, since the
        // notice goes to links that exist at that moment.
        QVERIFY(client.waitConnected());
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/delete"),
                                        {{QStringLiteral("userName"), QStringLiteral("guard")}}, admin)),
                 0);
        const QJsonObject told = client.waitFrame(QStringLiteral("dataCache"));
        QCOMPARE(told[QStringLiteral("key")].toString(), QStringLiteral("vms.notify.userstatus"));
        // The value is the guard's token, the same notice that logoutUserNotifiesWithToken()
        // expects when a session is ended by the control route.
        QCOMPARE(told[QStringLiteral("value")].toString(), guard);
        // Three traces of the account have to be gone: its session, its login and, in the last
        // request, the user itself, which now gives code 5.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/user/info"), guard)), 3);
        QVERIFY(m_service->login(QStringLiteral("guard"), QStringLiteral("Guard@123")).isEmpty());
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/delete"),
                                        {{QStringLiteral("userName"), QStringLiteral("guard")}}, admin)),
                 5);
    }

    void recordPlan()
    {
        const QString token = adminToken();
        const QJsonArray plans =
            m_service->get(QStringLiteral("/api/recordplan"), token)[QStringLiteral("plans")].toArray();
        // There is a plan for each of the 40 channels from the start, without any having been set.
        QCOMPARE(plans.size(), 40);
        // A plan is seven numbers. 16777215 is 2 to the power of 24 minus 1, so the lowest 24 bits
        // are set in each.
        QCOMPARE(plans[0][QStringLiteral("days")].toArray(),
                 (QJsonArray{16777215, 16777215, 16777215, 16777215, 16777215, 16777215, 16777215}));
        const QString channel = firstChannelId();
        // 0x3ff00 has the ten bits 8 to 17 set. The first and last entries are 0, so a plan that
        // was stored shifted or reversed in its bits would not pass for it.
        const QJsonArray office{0, 0x3ff00, 0x3ff00, 0x3ff00, 0x3ff00, 0x3ff00, 0};
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/recordplan"),
                     {{QStringLiteral("channelId"), channel}, {QStringLiteral("days"), office}}, token)),
                 0);
        // Three entries instead of seven are refused; the missing ones are not filled up.
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/recordplan"),
                     {{QStringLiteral("channelId"), channel}, {QStringLiteral("days"), QJsonArray{1, 2, 3}}},
                     token)),
                 1);
        // 16777216 is one more than the largest value, with bit 24 set. One bad entry spoils the
        // plan, although the other six are valid.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/recordplan"),
                                        {{QStringLiteral("channelId"), channel},
                                         {QStringLiteral("days"), QJsonArray{0, 0, 0, 0, 0, 0, 16777216}}},
                                        token)),
                 1);
        // One channel is known and the other is not. The plan of zeros must not reach the known
        // one either, which the comparison after the restart proves.
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/recordplan"),
                     {{QStringLiteral("channelIds"), QJsonArray{channel, QStringLiteral("none")}},
                      {QStringLiteral("days"), QJsonArray{0, 0, 0, 0, 0, 0, 0}}},
                     token)),
                 5);
        // The operator may log in but lacks the right for this change. The plan sent is the valid
        // one, so code 4 can only come from the right.
        const QString viewer = operatorToken({1, 2});
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/recordplan"),
                     {{QStringLiteral("channelId"), channel}, {QStringLiteral("days"), office}}, viewer)),
                 4);
        QVERIFY(m_service->restart());
        // Still the plan from the accepted request, so the four refused ones left no trace and the
        // change was saved.
        QCOMPARE(m_service
                     ->get(QStringLiteral("/api/recordplan"),
                           token)[QStringLiteral("plans")][0][QStringLiteral("days")]
                     .toArray(),
                 office);
    }

    void mapPositions()
    {
        const QString token = adminToken();
        const QString device = firstDevice()[QStringLiteral("guid")].toString();
        const QJsonObject map = m_service->get(QStringLiteral("/api/emap"), token);
        QVERIFY(map[QStringLiteral("positions")].toArray().isEmpty());
        int status = 0;
        // The path of the picture comes from the map's own answer and is fetched without a cookie,
        // so it has to be open to requests without a session.
        const QByteArray svg =
            fetch(map[QStringLiteral("map")][QStringLiteral("picture")].toString(), QByteArray(), &status);
        QCOMPARE(status, 200);
        QVERIFY(svg.contains("<svg"));

        // The coordinates are fractions of the map and not pixels. 0.25 and 0.5 have exact binary
        // forms, so they can be compared for equality after being saved as text.
        const QJsonObject place{
            {QStringLiteral("deviceGuid"), device}, {QStringLiteral("x"), 0.25}, {QStringLiteral("y"), 0.5}};
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/emap"), place, token)), 0);
        QJsonObject outside = place;
        // 1.5 lies outside the map and is refused, not moved to the edge.
        outside.insert(QStringLiteral("x"), 1.5);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/emap"), outside, token)), 1);
        QJsonObject unknown = place;
        // The place is valid and the device is not, hence code 5 and not 1.
        unknown.insert(QStringLiteral("deviceGuid"), QStringLiteral("none"));
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/emap"), unknown, token)), 5);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/emap"), place, operatorToken({1, 10}))), 4);

        QVERIFY(m_service->restart());
        const QJsonArray positions =
            m_service->get(QStringLiteral("/api/emap"), token)[QStringLiteral("positions")].toArray();
        // Exactly one position is left after the restart, with the values first sent: the three
        // refused requests neither moved it nor added another.
        QCOMPARE(positions, (QJsonArray{QJsonObject{{QStringLiteral("deviceGuid"), device},
                                                    {QStringLiteral("x"), 0.25},
                                                    {QStringLiteral("y"), 0.5}}}));
        // The same route removes a position when remove is true; no coordinates are needed for
        // that.
        QCOMPARE(codeOf(m_service->post(
                     QStringLiteral("/api/emap"),
                     {{QStringLiteral("deviceGuid"), device}, {QStringLiteral("remove"), true}}, token)),
                 0);
        QVERIFY(m_service->get(QStringLiteral("/api/emap"), token)[QStringLiteral("positions")]
                    .toArray()
                    .isEmpty());
    }

    void deviceAccessNeedsDeviceRight()
    {
        const QString token = adminToken();
        const QJsonObject device = firstDevice();
        const QString path =
            QStringLiteral("/api/devices/%1/access").arg(device[QStringLiteral("guid")].toString());
        // The admin gets the full access data. Ip and name have to match the tree entry, which
        // shows that the guid in the path led to the right device.
        const QJsonObject access = m_service->get(path, token);
        QCOMPARE(codeOf(access), 0);
        QCOMPARE(access[QStringLiteral("ip")].toString(), device[QStringLiteral("ip")].toString());
        QCOMPARE(access[QStringLiteral("deviceName")].toString(), device[QStringLiteral("name")].toString());
        QFile state(QDir(m_service->dataDir()).filePath(QStringLiteral("state.json")));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QString password = access[QStringLiteral("password")].toString();
        QVERIFY(!password.isEmpty());
        QVERIFY(state.readAll().contains(password.toUtf8()));
        // Rights 1 and 10 open neither the access data nor the rename, so reading how to reach a
        // device is held to a right, as changing it is.
        const QString viewer = operatorToken({1, 10});
        QCOMPARE(codeOf(m_service->get(path, viewer)), 4);
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/devices/rename"),
                                        {{QStringLiteral("guid"), device[QStringLiteral("guid")]},
                                         {QStringLiteral("name"), QStringLiteral("x")}},
                                        viewer)),
                 4);
        // Asked with the admin token, so the right is given and code 5 speaks of the missing
        // device.
        QCOMPARE(codeOf(m_service->get(QStringLiteral("/api/devices/none/access"), token)), 5);
    }

    void shellLanguageFromCookie_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<QString>("lang");
        // The language stands behind another cookie and has to be found by its name.
        QTest::newRow("chinese") << QByteArray("userToken=x; language=zh_CN") << QStringLiteral("zh_CN");
        QTest::newRow("english") << QByteArray("language=en") << QStringLiteral("en");
        QTest::newRow("none") << QByteArray() << QStringLiteral("en");
        QTest::newRow("german") << QByteArray("language=de") << QStringLiteral("de");
        // A language the service does not have falls back to English, as does a request without
        // any cookie.
        QTest::newRow("unknown") << QByteArray("language=fr") << QStringLiteral("en");
        // The value begins with a known language but goes on with markup. It must match a known
        // name as a whole, because it ends up in an attribute of the page.
        QTest::newRow("markup") << QByteArray("language=zh_CN\"><script>x()</script>")
                                << QStringLiteral("en");
    }
    void shellLanguageFromCookie()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(QString, lang);
        // The bare folder and index.html have to give the same page, so both are tried with each
        // cookie. The failing path is printed.
        for (const QString& path :
             {QStringLiteral("/web/static/"), QStringLiteral("/web/static/index.html")}) {
            int status = 0;
            const QString html = QString::fromUtf8(fetch(path, cookie, &status));
            QCOMPARE(status, 200);
            QVERIFY2(html.contains(QStringLiteral("<html lang=\"%1\">").arg(lang)), qPrintable(path));
            // Looks for a piece of the markup row's cookie, so that no part of it is copied
            // elsewhere in the page either.
            QVERIFY(!html.contains(QStringLiteral("script>x(")));
        }
    }

    void pages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        // The rows that succeed name a text from the file's content, so a page with status 200 but
        // the wrong body would fail.
        QTest::newRow("shell") << QStringLiteral("/web/static/") << 200 << QStringLiteral("app.js");
        QTest::newRow("index") << QStringLiteral("/web/static/index.html") << 200
                               << QStringLiteral("qwebchannel.js");
        QTest::newRow("script") << QStringLiteral("/web/static/app.js") << 200
                                << QStringLiteral("emitServerRespone");
        QTest::newRow("channel script")
            << QStringLiteral("/web/static/qwebchannel.js") << 200 << QStringLiteral("QWebChannel");
        QTest::newRow("missing") << QStringLiteral("/web/static/none.html") << 404 << QString();
        // The dots are percent-encoded, so the request tries to climb out of the pages folder in
        // disguise. It gets the same 404 as a file that does not exist.
        QTest::newRow("escape") << QStringLiteral("/web/static/%2e%2e/%2e%2e/CMakeCache.txt") << 404
                                << QString();
    }
    void pages()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, contains);
        QNetworkAccessManager nam;
        QNetworkReply* reply =
            nam.get(QNetworkRequest(QUrl(m_service->url(QString()).toString() + path, QUrl::TolerantMode)));
        // Waits for the end of the reply without looking at errors, since a 404 also finishes it
        // and is what some rows expect.
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // Every text contains the empty one, so rows with an empty column check just the status.
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(contains));
        delete reply;
    }

    void activityChangesStatus()
    {
        SdkClient client(m_service->port(), adminToken());
        QVERIFY(client.waitConnected());
        // Off in tests: a push sent now is the first frame the link gets.
        m_service->control(QStringLiteral("/control/notify"),
                           {{QStringLiteral("key"), QStringLiteral("vms.notify.system")},
                            {QStringLiteral("value"), QStringLiteral("{}")}});
        QVERIFY(!client.waitFrame(QStringLiteral("dataCache")).isEmpty());
        // The welcome was dropped by waitConnected(), so one frame means that the service sent
        // nothing on its own account before the push.
        QCOMPARE(client.frames.size(), 1);
        // The answer tells the state now in force, which confirms the switch before the test waits
        // for its effect.
        QCOMPARE(m_service
                     ->control(QStringLiteral("/control/activity"),
                               {{QStringLiteral("on"), true}})[QStringLiteral("on")]
                     .toBool(),
                 true);
        // With activity on, the service changes a status by itself after a while; nothing in this
        // test asks for it, hence the longer limit of ten seconds.
        QVERIFY(!client.waitFrame(QStringLiteral("devStatus"), 10000).isEmpty());
        QCOMPARE(m_service
                     ->control(QStringLiteral("/control/activity"),
                               {{QStringLiteral("on"), false}})[QStringLiteral("on")]
                     .toBool(),
                 false);
    }
};

// The main function comes from KvTestMain.h. The moc file follows it because the class with
// Q_OBJECT is declared in this source file and its generated code has to see that declaration.
KV_TEST_MAIN(tst_Service)
#include "tst_service.moc"
