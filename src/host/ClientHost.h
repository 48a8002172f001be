#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class KvMainFrameUI;
class QDialog;

// The start-up flow of the client, once the application is set up (HostApplication):
//
//   1. the local service: when it does not answer, it is started (StartSevice) and
//      waited for with the loading window in its service wait mode (LoadingDlg, a check
//      every 3 s, at most 60 checks, and at once over when the started process ends);
//      without it the client cannot work, so a message box says so with the reason the
//      service gave on its standard error and offers Retry (the step again) and Quit
//      (run() returns kServiceFailedExitCode);
//      before the service is asked or started, and before every login dialog, the owner
//      of the listener on the port is checked (ListenerOwner): when it is not the client's
//      own user or the system, nothing is sent to it, a message box names the port and
//      run() returns kListenerRefusedExitCode;
//   2. the login dialog (LoginDlg): the first one submits the last stored login by itself
//      when the host was started with relogin (a restart of the client), otherwise it logs
//      in by itself only when the user chose "Auto Login"; on a system without a super
//      administrator it is the first-run page that creates one;
//   3. the main window: the loading window in its main window mode follows init() and
//      hides itself at 100 %; then initFinish() and the event loop. The
//      exit code KvMainFrameUI::kRestartExitCode ends the session, deletes the window and
//      its detached windows and goes back to step 2; closing the window ends run() with 0,
//      any other exit code ends it with that code. While the window runs, a service that
//      stops answering is reported in the window's tip box (HostServiceWatch), and a
//      listener of another user on the port ends the window and run() as in step 1.
//
// Closing the login dialog ends run() with 0.
class ClientHost : public QObject
{
    Q_OBJECT
public:
    static constexpr int kServiceFailedExitCode = 1;
    static constexpr int kListenerRefusedExitCode = 1;

    // relogin: the first login dialog submits the last stored login again.
    explicit ClientHost(bool relogin = false, QObject* parent = nullptr);
    ~ClientHost() override;

    int run();

    // The message of a service that did not come up, with the reason it gave.
    static QString serviceFailureText(const QString& reason, int port);

    // How often the running client asks whether the service still answers.
    void setServiceWatchInterval(int ms) { m_serviceWatchMs = ms; }

    // What must be done to the web engine's default profile before its first use (the
    // folders of --data-dir). The web engine starts (about 0.1 s on the GUI thread) while
    // the first login dialog waits, which it does for half a second even when it logs
    // in by itself, or before the main window is built at the latest; setUp runs then.
    void setWebEngineSetUp(std::function<void()> setUp) { m_webEngineSetUp = std::move(setUp); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isListenerTrusted() const;
    // Says so in a message box; returns kListenerRefusedExitCode.
    int refuseListener();
    // False when the service does not come up; *reason is what a service process that
    // ended said about it (empty when it said nothing or did not end).
    bool ensureServiceRunning(QString* reason);
    bool waitForService(int port, qint64 pid, QString* reason);
    // The message box of a service that did not come up: true for Retry, false for Quit.
    bool offerRetry(const QString& reason);
    std::unique_ptr<KvMainFrameUI> createMainWindow();
    bool logIn(bool relogin);
    int runMainWindow();
    void endSession();
    void startWebEngine();

    QPointer<KvMainFrameUI> m_pMainWindow;
    QPointer<QDialog> m_pLoginDlg;
    bool m_bRelogin = false;
    bool m_bListenerRefused = false;
    bool m_bMainWindowShown = false;
    bool m_bWebEngineStarted = false;
    std::function<void()> m_webEngineSetUp;
    int m_serviceWatchMs = 3000;
};
