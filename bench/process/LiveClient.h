#pragma once

#include "ClientSetup.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class KvMainFrameUI;
class KvWebPage;
class QWebEnginePage;

// The client as a user leaves it running, in the benchmark's own process (as bench_memory
// runs it): a local service process of its own (started with the given arguments, e.g. a
// demo activity), the data folder, scene graph and style sheet of kvclient, the login, and
// the real main window shown. Pages are opened through the home page's entries and the
// alarm panel through the main window, as a user opens them. Every wait is bounded.
class LiveClient
{
public:
    explicit LiveClient(const QString& scratch);
    ~LiveClient();
    // Closes the main window and logs out; while the application object still exists.
    void close();

    // Before the application object: the standard folders of the client's data folder in
    // scratch. The client itself is made after the application object (and so goes before
    // it), with the same scratch folder.
    static void prepareEnvironment(const QString& scratch) { ClientSetup(scratch).prepareEnvironment(); }
    // After it: service, data folder, login, main window shown; false with a message.
    bool start(const QStringList& serviceArguments, QString* error);

    KvMainFrameUI* window() const { return m_window.get(); }
    ServiceProcess& service() { return m_setup.service(); }
    // A session of the benchmark's own at the service (for its API and SDK link).
    QString token();

    // Opens the home page's entry of that function (HomePageFunction) and waits for its
    // page to load: its web page, or nullptr with a message.
    QWebEnginePage* openEntry(int function, QString* error);
    // Shows the real-time alarm panel and waits for its page: the page, or nullptr.
    QWebEnginePage* openAlarmPanel(QString* error);

    // PSS (kB) of this process and its web engine processes, the service left out.
    qint64 pssKb();

private:
    ClientSetup m_setup;
    std::unique_ptr<KvMainFrameUI> m_window;
    QString m_token;
};

// Page helpers of the live-client benchmarks.
namespace LivePage {

// The value of script in page (an event loop turns while waiting); invalid after timeoutMs.
QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);
// Evaluates script again every pollMs until done() accepts its value; false after timeoutMs.
bool waitFor(QWebEnginePage* page, const QString& script, const std::function<bool(const QVariant&)>& done,
             int timeoutMs, int pollMs = 50);

} // namespace LivePage
