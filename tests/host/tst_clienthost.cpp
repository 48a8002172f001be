/*
 * Runs the whole client in this process, through ClientHost::run(), and checks its exit code, the
 * windows and messages it showed and what it left on disk. Because run() blocks in the event loop,
 * a test prepares its helpers first: ModalAnswerer presses the button of an expected box, Script
 * polls steps that act as the user, and LoadingWindows records loading windows as they hide. The
 * steps write their findings into locals of the test, which are compared once run() has returned.
 * Data folder, port and login are state of the process, so cleanup() resets the client after each
 * test.
 */
#include "AppdataPath.h"
#include "ClientDriver.h"
#include "ForeignListener.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "StartSevice.h"
#include "host/ClientHost.h"
#include "login/SavedLogins.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/LoadingDlg.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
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
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

using namespace ClientDriver;

// Percentages of the start-up stages 0, 3, 4, 5, 6 and 7.
const QList<int> kStartUpPercents{10, 50, 65, 80, 90, 100};

// Binds to port 0 so that the system picks a port, and returns its number. The probe closes on
// return, which leaves the port free for the service under test. The result is 0 when listening
// fails, so callers check for a value above 0.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Counts hidden main windows as well, since topLevelWidgets() lists widgets whether or not they
// are visible. A count of 0 after run() therefore means that the windows were destroyed, not
// merely closed from view.
int mainWindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<KvMainFrameUI*>(widget) ? 1 : 0;
    return count;
}

// The loading windows as the user saw them go: "wait" (the modal wait for the service)
// or "main" (while the main window is built), then the text they showed last, and
// whether the main window was on screen already.
class LoadingWindows : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so loading windows
    // are caught without knowing when or by whom they are created. It needs an existing qApp and
    // has to be in place before run().
    LoadingWindows() { qApp->installEventFilter(this); }
    ~LoadingWindows() override { qApp->removeEventFilter(this); }
    QStringList seen() const { return m_seen; }

protected:
    // Sees every object of the application, the web engine's internal ones included,
    // whose type information that library keeps to itself: the undefined-behaviour
    // sanitizer's dynamic type check cannot tell them from broken objects.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compares the class name through the meta-object, so foreign objects are passed over
        // without a dynamic_cast. The widget check comes first and is also what makes the
        // static_cast below valid.
        if (!watched->isWidgetType() || !watched->inherits("LoadingDlg"))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // The kind is taken at Show and kept until Hide, because one entry describes a whole
        // appearance of the window.
        if (event->type() == QEvent::Show) {
            m_shown = window->isModal() ? QStringLiteral("wait") : QStringLiteral("main");
        } else if (event->type() == QEvent::Hide && !m_shown.isEmpty()) {
            // Read at Hide, so the entry carries the last progress text, as in "main
            // Loading...(100%)". If the main window is already visible by then, " over the window"
            // is appended, and an exact comparison in a test fails.
            const auto* text = window->findChild<QLabel*>(QStringLiteral("loadingText"));
            // The arg() overload with several strings replaces the markers in one pass, so a
            // percent sign in the label's text is not taken for a marker.
            m_seen << QStringLiteral("%1 %2%3").arg(
                m_shown, text ? text->text() : QStringLiteral("(no text)"),
                shownMainWindow() ? QStringLiteral(" over the window") : QString());
            // Cleared so that a further Hide without a new Show adds no second entry.
            m_shown.clear();
        }
        // False lets the event go on to its receiver: the filter observes and changes nothing.
        return false;
    }

private:
    // One entry per appearance, in the order in which the windows were hidden.
    QStringList m_seen;
    // "wait" or "main" while a loading window is on screen, empty otherwise.
    QString m_shown;
};

// Ends the service that the client started with its data folder below dataDir.
void stopServiceOf(const QString& dataDir)
{
    // Finds the process by its command line, as the test holds no handle to it. For dataDir
    // "/tmp/x" the match is the argument "--data-dir" followed by "/tmp/x/service", so a service
    // with another data folder is left running. The path is encoded because /proc holds raw bytes.
    const QByteArray wanted = QFile::encodeName(QDir(dataDir).filePath(QStringLiteral("service")));
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        // Processes are the numeric entries of /proc; names such as "self" or "meminfo" fail the
        // conversion and are skipped.
        bool isPid = false;
        const qint64 pid = it.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(path + QStringLiteral("/cmdline"));
        // A process can end between the listing and this open, so a failure just moves on to the
        // next entry.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates the arguments with NUL bytes. The bound check below covers a
        // command line that ends with "--data-dir" and has no value after it.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        const qsizetype at = arguments.indexOf(QByteArray("--data-dir"));
        if (at >= 0 && at + 1 < arguments.size() && arguments.at(at + 1) == wanted)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
}

// Points the client's parameters at a data folder of its own whose parameters name a
// service that does not exist, so that nothing starts a service behind the test's back.
void useParametersNamingNoService(const QTemporaryDir& tmp)
{
    // The override has to come first, so that the parameter file written next is the one in the
    // test's folder.
    AppdataPath::setOverridePath(tmp.path());
    // The temporary QSettings writes its value to disk when it is destroyed at the end of this
    // statement, so the client finds the name when it reads its parameters.
    QSettings(ParamsMgr::iniFilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("names/serviceName"), QStringLiteral("no-such-service"));
}

} // namespace

// Qt Test runs these slots one after the other in a single process. Whatever a test changes
// globally has to be undone in cleanup(), or the next test starts with the wrong folder, port or
// timing.
class TestClientHost : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a test that failed as well, where a QVERIFY returned before the end of the test
    // body.
    void cleanup()
    {
        resetClientState();
        // Takes back the shorter interval that the first-start test sets.
        LoadingDlg::setTimerIntervals(0, 0, 0);
    }

    // With nothing listening on the port and no executable to start, the client can only report
    // the failure. The test checks the box, the exit code and that no window is left.
    void withoutTheServiceTheClientStops()
    {
        // A data folder of its own whose parameters name a service that does not exist.
        QTemporaryDir tmp;
        useParametersNamingNoService(tmp);
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);

        // The box offers Retry and Quit; Quit ends the client.
        ModalAnswerer answerer;
        // Armed before run(), because the box opens while run() still holds this thread and
        // nothing after that call could answer it.
        answerer.pressWhenShown(QStringLiteral("closeBoxBtn"), 30000);

        ClientHost host;
        LoadingWindows loading;
        // Also an assertion: Qt Test fails the test when an announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("service executable not found")));
        const int code = host.run();
        QCOMPARE(code, ClientHost::kServiceFailedExitCode);
        // A service that could not even be started is not waited for.
        QCOMPARE(loading.seen(), QStringList());
        // Without this check a box that was never answered would show up merely as missing texts;
        // failure() gives the cause.
        QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
        const QStringList shown = answerer.shownTexts();
        QVERIFY2(shown.contains(QStringLiteral("The local service could not be started.")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY2(shown.contains(ParamsMgr::appName()), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(mainWindowCount(), 0);
    }

    // The client finds the port held by its own user, starts the real service, and that service
    // exits since it cannot bind. The wait must end with the process, and the service's own words
    // must reach the box.
    void aServiceThatEndsEndsTheWaitAndSaysWhy()
    {
        // Without the executable the client would fail earlier, on the path that
        // withoutTheServiceTheClientStops() covers, and the wait would not be tested.
        QVERIFY2(
            QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/kvservice")).isExecutable(),
            "the build did not put the service executable into its bin folder");
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        // Another program of the same user holds the port and answers nothing: the
        // service the client starts cannot listen and ends.
        QTcpServer taken;
        // The listener lives until the end of the test, so the port stays taken for the whole of
        // run().
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        ParamsMgr::setG5rServerPort(taken.serverPort());

        ModalAnswerer answerer;
        answerer.pressWhenShown(QStringLiteral("closeBoxBtn"), 30000);
        ClientHost host;
        LoadingWindows loading;
        // Started just before run(), so the measured time includes showing the box and having it
        // answered.
        QElapsedTimer clock;
        clock.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the local service ended")));
        const int code = host.run();
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(code, ClientHost::kServiceFailedExitCode);
        QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
        // Well before the first of the wait's checks 3 s apart could even give up.
        QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
        // Exactly one loading window, the modal wait. Its percentage is not compared, because it
        // depends on how far the wait had come when the service ended.
        QCOMPARE(loading.seen().size(), 1);
        QVERIFY2(loading.seen().constFirst().startsWith(QStringLiteral("wait ")),
                 qPrintable(loading.seen().join(QLatin1Char('|'))));
        const QString shown = answerer.shownTexts().join(QLatin1Char('|'));
        QVERIFY2(shown.contains(QStringLiteral("The local service could not be started.")),
                 qPrintable(shown));
        // Built from the port that was really taken, so a general failure text does not pass.
        QVERIFY2(
            shown.contains(QStringLiteral("port %1 on 127.0.0.1 is already in use").arg(taken.serverPort())),
            qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("--port")), qPrintable(shown));
        QCOMPARE(mainWindowCount(), 0);
    }

    // Each row pairs what the service said with the full list of lines expected: one line without
    // a reason, two with a reason, three when the reason is a port in use.
    void theFailureTextNamesTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no reason") << QString()
                                   << QStringList{QStringLiteral("The local service could not be started.")};
        QTest::newRow("data folder")
            << QStringLiteral("kvservice: cannot read the data folder")
            << QStringList{QStringLiteral("The local service could not be started."),
                           QStringLiteral("The service said: kvservice: cannot read the data folder")};
        QTest::newRow("port in use")
            << QStringLiteral("kvservice: port 8123 on 127.0.0.1 is already in use")
            << QStringList{
                   QStringLiteral("The local service could not be started."),
                   QStringLiteral("The service said: kvservice: port 8123 on 127.0.0.1 is already in use"),
                   QStringLiteral(
                       "Close the program that uses port 8123, or start the client with --port and a free "
                       "port.")};
    }

    // Calls the text function directly, without running a client. Port 8123 is passed for each
    // row, yet the "data folder" row expects no hint about "--port": the hint must follow from the
    // reason, not from the port. Splitting at the newline also catches a surplus or missing line.
    void theFailureTextNamesTheReason()
    {
        QFETCH(QString, reason);
        QFETCH(QStringList, lines);
        QCOMPARE(ClientHost::serviceFailureText(reason, 8123).split(QLatin1Char('\n')), lines);
    }

    // The port is held by another user before the client starts. The client has to notice the
    // owner before it sends anything, show the refusal and end with its own exit code, distinct
    // from that of a service that failed to start.
    void aListenerOfAnotherUserGetsNoLogin()
    {
        if (::geteuid() != 0)
            QSKIP("a listener of another user can only be made by root; this run is not root");
        ForeignListener listener;
        QVERIFY2(listener.isListening(), qPrintable(listener.failure()));
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        // The listener had the system pick its port, so the client is pointed at that port
        // afterwards.
        ParamsMgr::setG5rServerPort(listener.port());

        ModalAnswerer answerer;
        answerer.pressWhenShown(QStringLiteral("okBtn"), 20000);
        ClientHost host;
        LoadingWindows loading;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is held by user ids")));
        const int code = host.run();
        QCOMPARE(code, ClientHost::kListenerRefusedExitCode);
        QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
        const QStringList shown = answerer.shownTexts();
        const QString message =
            QStringLiteral("Another program is using port %1. The local service cannot be "
                           "reached.")
                .arg(listener.port());
        QVERIFY2(shown.contains(message), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY2(shown.contains(ParamsMgr::appName()), qPrintable(shown.join(QLatin1Char('|'))));
        // Neither a login nor a question whether the service runs reached the listener,
        // and no second service was started or waited for.
        QCOMPARE(listener.received(), QByteArray());
        // received() is also empty when its report does not arrive in time, so the comparison
        // above proves silence only together with an empty failure().
        QVERIFY2(listener.failure().isEmpty(), qPrintable(listener.failure()));
        QCOMPARE(loading.seen(), QStringList());
        // A service started by the client would keep its data in this folder; its absence shows
        // that none ran.
        QVERIFY(!QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("service"))));
        QCOMPARE(mainWindowCount(), 0);
    }

    // The port changes hands while the user is logged in. The steps are: log in, replace the
    // service by the foreign listener, then answer boxes until the refusal appears. What the
    // listener received is read after run(), when the client has finished.
    void aListenerOfAnotherUserThatTakesThePortEndsTheClient()
    {
        if (::geteuid() != 0)
            QSKIP("a listener of another user can only be made by root; this run is not root");
        // Parameters of its own, naming a service the tip box cannot start.
        QTemporaryDir tmp;
        useParametersNamingNoService(tmp);
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(createAdministrator(service));

        ClientHost host;
        // A short interval, so that the watch notices the change soon after the service has
        // stopped.
        host.setServiceWatchInterval(200);
        // Declared outside the steps because it must outlive run(): the port stays held until the
        // client ends, and the listener is questioned afterwards.
        std::unique_ptr<ForeignListener> listener;
        QStringList refusal;
        bool windowGoneAtTheBox = false;
        Script script({
                          [&] {
                              QDialog* dialog = shownLoginDialog();
                              return dialog && submitLogin(dialog, kAdmin, kAdminPassword);
                          },
                          [&] {
                              if (!shownMainWindow())
                                  return false;
                              // The service ends and a program of another user takes its port.
                              const quint16 port = service.port();
                              // The port number is saved before stop(), and the service must be
                              // gone before the listener can bind the same port. The step reports
                              // true even if the listener failed; that is checked after run().
                              service.stop();
                              listener = std::make_unique<ForeignListener>(port);
                              return true;
                          },
                          [&] {
                              QWidget* modal = QApplication::activeModalWidget();
                              auto* ok =
                                  modal ? modal->findChild<QPushButton*>(QStringLiteral("okBtn")) : nullptr;
                              if (!ok || !modal->isVisible())
                                  return false;
                              // The texts are collected before the click, since answering the box
                              // may destroy its labels.
                              QStringList texts;
                              for (const QLabel* label : modal->findChildren<QLabel*>())
                                  texts << label->text();
                              // Whichever box is open gets answered, so it cannot block the
                              // client. If it was the tip about the lost service, the step returns
                              // false and is polled again until the refusal box comes.
                              ok->click();
                              // The tip of the lost service, when it came first, is answered.
                              if (!texts.join(QLatin1Char('|')).contains(QStringLiteral("Another program")))
                                  return false;
                              refusal = texts;
                              // Taken during the run, because after run() the window would be gone
                              // in any case and the check would prove nothing.
                              windowGoneAtTheBox = !shownMainWindow();
                              return true;
                          },
                      },
                      60000);
        // The watch finds the port held by another user, and says whose.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^port \\d+ is held by user ids ")));
        const int code = host.run();
        // Checked before the exit code: a watchdog that fired ends the loop with 99, which would
        // otherwise look like a wrong code from the client.
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 3);
        QVERIFY2(listener && listener->isListening(),
                 qPrintable(listener ? listener->failure() : QStringLiteral("none")));
        QCOMPARE(code, ClientHost::kListenerRefusedExitCode);
        const QString message =
            QStringLiteral("Another program is using port %1. The local service cannot be "
                           "reached.")
                .arg(listener->port());
        QVERIFY2(refusal.contains(message), qPrintable(refusal.join(QLatin1Char('|'))));
        QVERIFY(windowGoneAtTheBox);
        const QByteArray received = listener->received();
        QVERIFY2(listener->failure().isEmpty(), qPrintable(listener->failure()));
        // No password, no login or logout, and no question of the watch reached it. (Pages
        // that were loading when the service ended may have asked it for their files.)
        QVERIFY(!received.contains(kAdminPassword.toUtf8()));
        for (const char* path : {"/api/login", "/api/logout", "/api/status"})
            QVERIFY2(!received.contains(path), path);
    }

    // Five steps: log in, switch users from the main window, try a wrong password in the dialog
    // that returns, log in properly, quit. The checks cover both passes through the start-up
    // stages and the state between them.
    void switchingUsersReturnsToTheLogin()
    {
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(createAdministrator(service));

        QList<int> percents;
        // Bounds the life of the connection. LoadingMgr::instance() is shared beyond this test,
        // while the lambda writes into a local list; context is declared after percents and so is
        // destroyed first, which disconnects the lambda in time.
        QObject context;
        connect(LoadingMgr::instance(), &LoadingMgr::progressChanged, &context,
                [&](int p) { percents << p; });

        ClientHost host;
        LoadingWindows loading;
        // Becomes null when the window is destroyed, which lets a later step tell a destroyed
        // window from a hidden one.
        QPointer<KvMainFrameUI> first;
        QList<int> firstPercents;
        QString userAtTheSecondLogin = QStringLiteral("(not seen)");
        bool loggedOutAtTheDialog = false;
        // Two answerers keep the texts apart: this one presses Yes on questions, the other handles
        // the refused login whose message is compared below.
        ModalAnswerer answerer;
        ModalAnswerer refusal;
        Script script(
            {
                [&] {
                    QDialog* dialog = shownLoginDialog();
                    return dialog && submitLogin(dialog, kAdmin, kAdminPassword);
                },
                [&] {
                    first = shownMainWindow();
                    if (!first)
                        return false;
                    // The first pass is set aside and the list emptied before the switch, so that
                    // what follows belongs to the second window alone.
                    firstPercents = percents;
                    percents.clear();
                    answerer.pressWhenShown(QStringLiteral("yesBtn"));
                    // Queued rather than called, so that this step returns before unLogin() opens
                    // its question. Should the window be destroyed first, Qt drops the call.
                    QTimer::singleShot(0, first, &KvMainFrameUI::unLogin);
                    return true;
                },
                [&] {
                    QDialog* dialog = shownLoginDialog();
                    QLineEdit* userEdit = dialog ? editShowing(dialog, QStringLiteral("User Name")) : nullptr;
                    if (!userEdit)
                        return false;
                    userAtTheSecondLogin = userEdit->text();
                    // Has to be read before the next login is submitted, since that login changes
                    // both the window and the logged-in state.
                    loggedOutAtTheDialog = first.isNull() && !kvLibWebCommMgr()->isLoggedIn();
                    refusal.pressWhenShown(QStringLiteral("okBtn"));
                    return submitLogin(dialog, kAdmin, QStringLiteral("Wrong@123"));
                },
                [&] {
                    // The wrong password was refused with a message; the dialog stays.
                    QDialog* dialog = shownLoginDialog();
                    // Waits until the refusal has been answered. Before that, the message box is
                    // still to come or still open over the dialog.
                    return refusal.pressed() && dialog && submitLogin(dialog, kAdmin, kAdminPassword);
                },
                [&] { return quitShownMainWindow(answerer); },
            },
            90000);

        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 5);
        QCOMPARE(code, 0);
        QVERIFY(answerer.pressed());
        // An exact comparison: a stage that is skipped, repeated or out of order fails here.
        QCOMPARE(firstPercents, kStartUpPercents);
        QVERIFY(loggedOutAtTheDialog);
        // Switching users clears "Remember Password", so the next login starts empty.
        QCOMPARE(userAtTheSecondLogin, QString());
        QVERIFY2(refusal.shownTexts().contains(
                     QStringLiteral("Authenticate Failed,Please Check the User or Password")),
                 qPrintable(refusal.shownTexts().join(QLatin1Char('|'))));
        // The second window went through every stage again.
        QCOMPARE(percents, kStartUpPercents);
        // Each window was built under a loading window that hid itself at 100 %, before the
        // window showed; the running service was not waited for.
        QCOMPARE(loading.seen(), QStringList(2, QStringLiteral("main Loading...(100%)")));
        QCOMPARE(mainWindowCount(), 0);
        QVERIFY(!kvLibWebCommMgr()->isLoggedIn());
    }

    void theClientLogsInByItselfWhenAskedTo()
    {
        // One data folder for three runs: the first stores the login with "Auto Login",
        // the second logs in by itself with it, the third (relogin, as after a restart)
        // submits the last login although "Auto Login" is off by then.
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(createAdministrator(service));

        // Makes one complete run with its own ClientHost and reports whether it went as planned.
        // When no login is to be typed, the first step passes at once and the second waits for the
        // main window. A client that stops at the login dialog instead never gets there, and the
        // watchdog turns that into false.
        const auto runOnce = [](bool relogin, bool typeTheLogin) {
            ClientHost host(relogin);
            bool typed = false;
            ModalAnswerer answerer;
            Script script({
                              [&] {
                                  if (!typeTheLogin)
                                      return true;
                                  QDialog* dialog = shownLoginDialog();
                                  typed = dialog && submitLogin(dialog, kAdmin, kAdminPassword, true);
                                  return typed;
                              },
                              [&] { return quitShownMainWindow(answerer); },
                          },
                          60000);
            const int code = host.run();
            // The last term rules out a run that was meant to type the login but reached the main
            // window without doing so.
            return !script.timedOut() && script.done() == 2 && code == 0 && typed == typeTheLogin;
        };

        QVERIFY(runOnce(false, true));
        QVERIFY(ParamsMgr::isAutoLogin());
        QVERIFY(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("login.db"))));
        QVERIFY(runOnce(false, false));
        // Both flags are cleared, so the third run can log in by itself only because of the
        // relogin argument.
        ParamsMgr::setAutoLogin(false);
        ParamsMgr::setRememberPsw(false);
        QVERIFY(runOnce(true, false));
    }

    // The file is read while each main window is up, after the login had its chance to write it.
    // The user's name must be there in both runs, the password in neither.
    void anUnrememberedPasswordStaysInTheRunsMemory()
    {
        // A login without "Remember Password", then a restart inside the same run with the
        // last login: it logs in by itself, yet "login.db" never held the password.
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(createAdministrator(service));
        ParamsMgr::setRememberPsw(false);
        ParamsMgr::setAutoLogin(false);
        const QString loginDb = QDir(tmp.path()).filePath(QStringLiteral("login.db"));

        // Makes one run and hands back the content of "login.db" through atTheWindow. With relogin
        // set, the first step types nothing, so reaching the main window proves that the client
        // supplied the password itself.
        const auto runOnce = [&](bool relogin, SavedLogins* atTheWindow) {
            ClientHost host(relogin);
            ModalAnswerer answerer;
            Script script({
                              [&] {
                                  if (relogin)
                                      return true;
                                  QDialog* dialog = shownLoginDialog();
                                  return dialog && submitLogin(dialog, kAdmin, kAdminPassword);
                              },
                              [&] {
                                  if (!shownMainWindow())
                                      return false;
                                  // Read before quitting, so a password stored during the session
                                  // would be seen even if the client removed it on exit. A
                                  // repeated poll just loads the file again.
                                  loadSavedLogins(loginDb, atTheWindow);
                                  return quitShownMainWindow(answerer);
                              },
                          },
                          60000);
            const int code = host.run();
            return !script.timedOut() && script.done() == 2 && code == 0;
        };

        SavedLogins first;
        QVERIFY(runOnce(false, &first));
        // Also proves that the file was really read: the result of loadSavedLogins() is not
        // checked, and an untouched SavedLogins would have no user and fail here.
        QCOMPARE(first.lastUser, kAdmin);
        QCOMPARE(first.lastPassword, QString());
        QVERIFY(!first.passwords.contains(kAdmin));
        SavedLogins second;
        QVERIFY(runOnce(true, &second));
        QCOMPARE(second.lastUser, kAdmin);
        QCOMPARE(second.lastPassword, QString());
    }

    // The service stops under a logged-in client. The tip box must appear once, name the problem
    // and leave the session usable, so that the client still quits normally with code 0 when the
    // service is back.
    void aServiceThatStopsIsReportedInTheTipBox()
    {
        // Parameters of its own, naming a service the tip box cannot start: the test stops
        // and starts the service itself.
        QTemporaryDir tmp;
        useParametersNamingNoService(tmp);
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(createAdministrator(service));

        ClientHost host;
        host.setServiceWatchInterval(200);
        QPointer<KvMainFrameUI> window;
        QString tipText;
        int tipBoxes = 0;
        bool restarted = false;
        ModalAnswerer answerer;
        Script script({
                          [&] {
                              QDialog* dialog = shownLoginDialog();
                              return dialog && submitLogin(dialog, kAdmin, kAdminPassword);
                          },
                          [&] {
                              window = shownMainWindow();
                              if (!window)
                                  return false;
                              service.stop();
                              return true;
                          },
                          [&] {
                              QWidget* modal = QApplication::activeModalWidget();
                              auto* ok =
                                  modal ? modal->findChild<QPushButton*>(QStringLiteral("okBtn")) : nullptr;
                              if (!ok || !modal->isVisible())
                                  return false;
                              ++tipBoxes;
                              for (const QLabel* label : modal->findChildren<QLabel*>())
                                  tipText += label->text() + QLatin1Char('\n');
                              ok->click();
                              return true;
                          },
                          [&] {
                              // Once answered, the lost service is not reported again.
                              QTest::qWait(600);
                              // Any box still open counts as a second report and makes the
                              // comparison with 1 fail.
                              if (QApplication::activeModalWidget())
                                  ++tipBoxes;
                              // The service is back before the window closes, so the client quits
                              // with its service reachable.
                              restarted = service.start();
                              answerer.pressWhenShown(QStringLiteral("yesBtn"));
                              // Queued so that this step returns before the closing question
                              // opens; the answerer armed above then presses Yes.
                              QTimer::singleShot(0, window, &QWidget::close);
                              return true;
                          },
                      },
                      60000);
        // Comes from the client's attempt to restart the service, which cannot succeed with the
        // name written to its parameters.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("service executable not found")));
        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 4);
        QCOMPARE(code, 0);
        QCOMPARE(tipBoxes, 1);
        QVERIFY(restarted);
        QVERIFY2(tipText.contains(QStringLiteral("The local service stopped. It is being started again.")),
                 qPrintable(tipText));
        QVERIFY2(tipText.contains(ParamsMgr::appName()), qPrintable(tipText));
    }

    // The one run that uses the real executable successfully: an empty data folder and a free
    // port. The client starts the service, waits for it, and the dialog leads through the
    // administrator's password and the security questions before the main window opens.
    void aFirstStartStartsTheServiceAndCreatesTheAdministrator()
    {
        QVERIFY2(
            QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/kvservice")).isExecutable(),
            "the build did not put the service executable into its bin folder");
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        // The service is a process of its own, so the test has to end it, on an early return from
        // a failed check too. The guard is declared after tmp and therefore runs before the folder
        // is removed.
        const auto stopService = qScopeGuard([&tmp] { stopServiceOf(tmp.path()); });
        // The service is asked for twice a second rather than every 3 s.
        LoadingDlg::setTimerIntervals(0, 0, 500);

        ClientHost host;
        LoadingWindows loading;
        QString title;
        bool securityPageShown = false;
        ModalAnswerer answerer;
        Script script(
            {
                [&] {
                    QDialog* dialog = shownLoginDialog();
                    // The "Next" button marks the page that creates the administrator; until it is
                    // shown the step keeps polling.
                    if (!dialog || !buttonShowing(dialog, QStringLiteral("Next")))
                        return false;
                    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                        // isVisibleTo() leaves out labels on pages of the dialog that are hidden
                        // at the moment, so the title counts only when the user can see it.
                        if (label->isVisibleTo(dialog) &&
                            label->text() == QStringLiteral("Create Super Administrator"))
                            title = label->text();
                    }
                    // The placeholder as the language in force shows it (this process installs
                    // no translation; the program shows English's "Please confirm ...").
                    QLineEdit* password = editShowing(dialog, QStringLiteral("Password"));
                    QLineEdit* confirm = editShowing(
                        dialog, QCoreApplication::translate("LoginDlg", "Please comfirm the password"));
                    if (!password || !confirm)
                        return false;
                    password->setText(kAdminPassword);
                    confirm->setText(kAdminPassword);
                    buttonShowing(dialog, QStringLiteral("Next"))->click();
                    return true;
                },
                [&] {
                    // The question page: three answers, then "Login".
                    QDialog* dialog = shownLoginDialog();
                    // Index 2 asks for the third answer field. Once it exists, the question page
                    // is up and the loop below can rely on indexes 0 to 2.
                    QLineEdit* third =
                        dialog ? editShowing(dialog, QStringLiteral("Please enter the answer"), 2) : nullptr;
                    if (!third)
                        return false;
                    securityPageShown = true;
                    for (int k = 0; k < 3; ++k)
                        editShowing(dialog, QStringLiteral("Please enter the answer"), k)
                            ->setText(QStringLiteral("answer %1").arg(k));
                    QAbstractButton* login = nullptr;
                    // Takes the "Login" button that shares its parent with the answer fields, so a
                    // button with the same text elsewhere in the dialog is not pressed. If none is
                    // found, the step is polled again and fills in the same answers once more.
                    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                        if (button->isVisibleTo(dialog) && button->text() == QStringLiteral("Login") &&
                            button->parentWidget() == third->parentWidget())
                            login = button;
                    }
                    if (!login)
                        return false;
                    login->click();
                    return true;
                },
                [&] { return quitShownMainWindow(answerer); },
            },
            90000);

        const int code = host.run();
        QVERIFY(!script.timedOut());
        QCOMPARE(script.done(), 3);
        QCOMPARE(code, 0);
        QCOMPARE(title, QStringLiteral("Create Super Administrator"));
        // The client waited for the service it started, then built the window.
        QCOMPARE(loading.seen(), (QStringList{QStringLiteral("wait Loading...(100%)"),
                                              QStringLiteral("main Loading...(100%)")}));
        QVERIFY(securityPageShown);
        // The service the client started keeps its state in the client's data folder.
        QVERIFY(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("service/state.json"))));
        // The service still runs at this point, as stopService acts when the test is left.
        QCOMPARE(kvLibWebCommMgr()->isHaveSuperUser(), 1);
        QVERIFY(kvLibWebCommMgr()->isSetSecurity());
    }
};

// The generated moc source is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
KV_TEST_MAIN(TestClientHost)
#include "tst_clienthost.moc"
