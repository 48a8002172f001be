#include "AppdataPath.h"
#include "ClientHost.h"
#include "HostLogin.h"
#include "KvMainFrameUI.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "StartSevice.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/types.h>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
// Percentages of the start-up stages 0, 3, 4, 5, 6 and 7.
const QList<int> kStartUpPercents{10, 50, 65, 80, 90, 100};

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

KvMainFrameUI* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<KvMainFrameUI*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

int mainWindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<KvMainFrameUI*>(widget) ? 1 : 0;
    return count;
}

QDialog* shownLoginForm()
{
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() && modal->objectName() == QLatin1String("hostLoginForm") ? modal
                                                                                                : nullptr;
}

void submitForm(QDialog* form, const QString& user, const QString& password)
{
    if (auto* edit = form->findChild<QLineEdit*>("userEdit"); edit && !edit->isReadOnly())
        edit->setText(user);
    form->findChild<QLineEdit*>("passwordEdit")->setText(password);
    form->findChild<QPushButton*>("loginBtn")->click();
}

// Runs the steps of a test one after the other from the event loop that ClientHost runs:
// each step is polled until it reports true. A watchdog ends everything in time.
class Script : public QObject
{
public:
    using Step = std::function<bool()>;

    explicit Script(QList<Step> steps, int timeoutMs) : m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, &Script::poll);
        m_poll.start(50);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, &Script::giveUp);
        m_watchdog.start(timeoutMs);
    }

    int done() const { return m_done; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll()
    {
        if (m_busy || m_done >= m_steps.size())
            return;
        // A step may run a nested event loop (a question box); the poll waits for it.
        m_busy = true;
        const bool ok = m_steps.at(m_done)();
        m_busy = false;
        if (ok)
            ++m_done;
    }

    void giveUp()
    {
        m_timedOut = true;
        m_poll.stop();
        m_steps.clear();
        // Closes whatever waits, so that ClientHost::run() returns.
        QTimer* closer = new QTimer(this);
        connect(closer, &QTimer::timeout, this, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            QCoreApplication::exit(99);
        });
        closer->start(100);
    }

    QList<Step> m_steps;
    QTimer m_poll;
    QTimer m_watchdog;
    int m_done = 0;
    bool m_busy = false;
    bool m_timedOut = false;
};

// Ends the service that the client started with its data folder below dataDir.
void stopServiceOf(const QString& dataDir)
{
    const QByteArray wanted = QFile::encodeName(QDir(dataDir).filePath("service"));
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        bool isPid = false;
        const qint64 pid = it.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(path + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        const qsizetype at = arguments.indexOf(QByteArray("--data-dir"));
        if (at >= 0 && at + 1 < arguments.size() && arguments.at(at + 1) == wanted)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
}

} // namespace

class TestClientHost : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppdataPath::setOverridePath(QString());
        ParamsMgr::setG5rServerPort(0);
        qunsetenv(HostLogin::kUserVariable);
        qunsetenv(HostLogin::kPasswordVariable);
    }

    void withoutTheServiceTheClientStops()
    {
        // A data folder of its own whose parameters name a service that does not exist.
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        QSettings(ParamsMgr::iniFilePath(), QSettings::IniFormat)
            .setValue("names/serviceName", "no-such-service");
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);

        ModalAnswerer answerer;
        answerer.pressWhenShown("okBtn", 30000);

        ClientHost host;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("service executable not found"));
        const int code = host.run();
        QCOMPARE(code, ClientHost::kServiceFailedExitCode);
        QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
        const QStringList shown = answerer.shownTexts();
        QVERIFY2(shown.contains("The local service could not be started."), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains(ParamsMgr::appName()), qPrintable(shown.join('|')));
        QCOMPARE(mainWindowCount(), 0);
    }

    void switchingUsersReturnsToTheLogin()
    {
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        qputenv(HostLogin::kUserVariable, kAdmin.toUtf8());
        qputenv(HostLogin::kPasswordVariable, kAdminPassword.toUtf8());

        QList<int> percents;
        QObject context;
        connect(LoadingMgr::instance(), &LoadingMgr::progressChanged, &context,
                [&](int p) { percents << p; });

        ClientHost host;
        QPointer<KvMainFrameUI> first;
        QList<int> firstPercents;
        QString formUser;
        QString wrongPasswordError;
        bool environmentCleared = false;
        bool loggedOutAtTheForm = false;
        ModalAnswerer answerer;
        Script script({
                          [&] {
                              first = shownMainWindow();
                              if (!first)
                                  return false;
                              firstPercents = percents;
                              percents.clear();
                              environmentCleared = !qEnvironmentVariableIsSet(HostLogin::kPasswordVariable);
                              answerer.pressWhenShown("yesBtn");
                              QTimer::singleShot(0, first, &KvMainFrameUI::unLogin);
                              return true;
                          },
                          [&] {
                              QDialog* form = shownLoginForm();
                              if (!form)
                                  return false;
                              formUser = form->findChild<QLineEdit*>("userEdit")->text();
                              loggedOutAtTheForm = first.isNull() && !kvLibWebCommMgr()->isLoggedIn();
                              submitForm(form, kAdmin, QStringLiteral("Wrong@123"));
                              return true;
                          },
                          [&] {
                              QDialog* form = shownLoginForm();
                              if (!form)
                                  return false;
                              wrongPasswordError = form->findChild<QLabel*>("errorLabel")->text();
                              submitForm(form, kAdmin, kAdminPassword);
                              return true;
                          },
                          [&] {
                              KvMainFrameUI* second = shownMainWindow();
                              if (!second)
                                  return false;
                              answerer.pressWhenShown("yesBtn");
                              QTimer::singleShot(0, second, &QWidget::close);
                              return true;
                          },
                      },
                      90000);

        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 4);
        QCOMPARE(code, 0);
        QVERIFY(answerer.pressed());
        QVERIFY(environmentCleared);
        QCOMPARE(firstPercents, kStartUpPercents);
        QVERIFY(loggedOutAtTheForm);
        QCOMPARE(formUser, kAdmin);
        QCOMPARE(wrongPasswordError, QStringLiteral("Wrong user name or password."));
        // The second window went through every stage again.
        QCOMPARE(percents, kStartUpPercents);
        QCOMPARE(mainWindowCount(), 0);
        QVERIFY(!kvLibWebCommMgr()->isLoggedIn());
    }

    void aServiceThatStopsIsReportedInTheTipBox()
    {
        // Parameters of its own, naming a service the tip box cannot start: the test stops
        // and starts the service itself.
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        QSettings(ParamsMgr::iniFilePath(), QSettings::IniFormat)
            .setValue("names/serviceName", "no-such-service");
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        qputenv(HostLogin::kUserVariable, kAdmin.toUtf8());
        qputenv(HostLogin::kPasswordVariable, kAdminPassword.toUtf8());

        ClientHost host;
        host.setServiceWatchInterval(200);
        QPointer<KvMainFrameUI> window;
        QString tipText;
        int tipBoxes = 0;
        bool restarted = false;
        ModalAnswerer answerer;
        Script script({
                          [&] {
                              window = shownMainWindow();
                              if (!window)
                                  return false;
                              service.stop();
                              return true;
                          },
                          [&] {
                              QWidget* modal = QApplication::activeModalWidget();
                              auto* ok = modal ? modal->findChild<QPushButton*>("okBtn") : nullptr;
                              if (!ok || !modal->isVisible())
                                  return false;
                              ++tipBoxes;
                              for (const QLabel* label : modal->findChildren<QLabel*>())
                                  tipText += label->text() + '\n';
                              ok->click();
                              return true;
                          },
                          [&] {
                              // Once answered, the lost service is not reported again.
                              QTest::qWait(600);
                              if (QApplication::activeModalWidget())
                                  ++tipBoxes;
                              restarted = service.start();
                              answerer.pressWhenShown("yesBtn");
                              QTimer::singleShot(0, window, &QWidget::close);
                              return true;
                          },
                      },
                      60000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("service executable not found"));
        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 3);
        QCOMPARE(code, 0);
        QCOMPARE(tipBoxes, 1);
        QVERIFY(restarted);
        QVERIFY2(tipText.contains("The local service stopped. It is being started again."),
                 qPrintable(tipText));
        QVERIFY2(tipText.contains(ParamsMgr::appName()), qPrintable(tipText));
    }

    void aFirstStartStartsTheServiceAndCreatesTheAdministrator()
    {
        if (!QFileInfo(QCoreApplication::applicationDirPath() + "/kvservice").isExecutable())
            QSKIP("the service executable is not built into this build's bin folder");
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        const auto stopService = qScopeGuard([&tmp] { stopServiceOf(tmp.path()); });

        ClientHost host;
        QString buttonText;
        bool userFixed = false;
        ModalAnswerer answerer;
        Script script({
                          [&] {
                              QDialog* form = shownLoginForm();
                              if (!form)
                                  return false;
                              buttonText = form->findChild<QPushButton*>("loginBtn")->text();
                              userFixed = form->findChild<QLineEdit*>("userEdit")->isReadOnly() &&
                                          form->findChild<QLineEdit*>("userEdit")->text() == kAdmin;
                              submitForm(form, kAdmin, kAdminPassword);
                              return true;
                          },
                          [&] {
                              KvMainFrameUI* window = shownMainWindow();
                              if (!window)
                                  return false;
                              answerer.pressWhenShown("yesBtn");
                              QTimer::singleShot(0, window, &QWidget::close);
                              return true;
                          },
                      },
                      90000);

        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 2);
        QCOMPARE(code, 0);
        QCOMPARE(buttonText, QStringLiteral("Create administrator"));
        QVERIFY(userFixed);
        // The service the client started keeps its state in the client's data folder.
        QVERIFY(QFileInfo::exists(QDir(tmp.path()).filePath("service/state.json")));
        QCOMPARE(HostLogin::superUserState(), 1);
    }
};

KV_TEST_MAIN(TestClientHost)
#include "tst_clienthost.moc"
