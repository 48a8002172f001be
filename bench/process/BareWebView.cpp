// kv_bare_webview: the bare Qt baseline of the process benchmarks. A plain web engine
// widget application without anything of the client: one window, one QWebEngineView (or a
// QTabWidget of them) loading pages of the local service with the session cookie set.
//
//   kv_bare_webview --url U [--token-stdin] [--size WxH]
//       shows one view with U; prints "shown" at its window's show event (the end point
//       of the start-up comparison, as the client's is its main window's show event) and
//       "loaded ok|failed" once the page has loaded, then runs until it is ended.
//   kv_bare_webview --url U1 --url U2 ... --memory --cycle-url C --cycles N [--warm-up W]
//                   [--settle MS] [--token-stdin] [--size WxH]
//       a tab widget: opens and closes one tab with C N times and prints "cycle <k> <kB>"
//       after each (settled after cycles W and N), then prints "pss 1 <kB>" with one tab,
//       "tabs <n>" with one tab per URL open and "pss <n> <kB>"; then "done" and it ends.
//       PSS covers the process and its web engine processes.
// --size gives every view the size the client's views have (default 666x544, the client's
// tab views on the offscreen platform's screen); the tab widget grows by its tab bar.
// --token-stdin reads the session token from the first line of standard input (never
// from the command line, where other users could read it).
#include "BenchEnvironment.h"
#include "ProcStats.h"
#include "WebSettle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QFile>
#include <QNetworkCookie>
#include <QTabWidget>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void setSessionCookie(const QUrl& url, const QByteArray& token)
{
    if (token.isEmpty())
        return;
    QNetworkCookie cookie(QByteArrayLiteral("userToken"), token);
    cookie.setHttpOnly(true);
    cookie.setPath(QStringLiteral("/"));
    QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(cookie, url.adjusted(QUrl::RemovePath));
}

QWebEngineView* addTab(QTabWidget& tabs, const QUrl& url)
{
    auto* view = new QWebEngineView;
    tabs.addTab(view, url.fragment());
    tabs.setCurrentWidget(view);
    view->load(url);
    return view;
}

// Says "shown" at the first show event of the watched window.
class ShownProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_said) {
            m_said = true;
            say(QStringLiteral("shown"));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_said = false;
};

int runMemory(const QList<QUrl>& urls, const QUrl& cycleUrl, const QSize& viewSize, int cycles, int warmUp,
              int settleMs)
{
    QTabWidget tabs;
    tabs.show();
    {
        // The tab widget around a page of the client's view size (its layout follows the
        // resize in the event loop), found with an empty page before any load starts.
        QWidget sizing;
        tabs.addTab(&sizing, QString());
        for (int i = 0; i < 5 && sizing.size() != viewSize; ++i) {
            tabs.resize(tabs.size() + viewSize - sizing.size());
            WebSettle::settle(30);
        }
        say(QStringLiteral("view %1x%2").arg(sizing.width()).arg(sizing.height()));
        tabs.removeTab(0);
    }
    const qint64 self = QCoreApplication::applicationPid();

    bool ok = true;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QWebEngineView* view = addTab(tabs, cycleUrl);
        ok = WebSettle::waitLoaded(view, 20000) && ok;
        tabs.removeTab(tabs.indexOf(view));
        view->deleteLater();
        WebSettle::flushDeletes(cycle == warmUp || cycle == cycles ? settleMs : 50);
        say(QStringLiteral("cycle %1 %2").arg(cycle).arg(ProcStats::treePssKb(self)));
    }
    ok = WebSettle::waitLoaded(addTab(tabs, urls.first()), 20000) && ok;
    WebSettle::settle(settleMs);
    say(QStringLiteral("pss 1 %1").arg(ProcStats::treePssKb(self)));
    for (int i = 1; i < urls.size(); ++i)
        ok = WebSettle::waitLoaded(addTab(tabs, urls.at(i)), 20000) && ok;
    say(QStringLiteral("tabs %1").arg(tabs.count()));
    WebSettle::settle(settleMs);
    say(QStringLiteral("pss %1 %2").arg(urls.size()).arg(ProcStats::treePssKb(self)));

    while (tabs.count() > 0) {
        QWidget* page = tabs.widget(0);
        tabs.removeTab(0);
        page->deleteLater();
    }
    WebSettle::flushDeletes(settleMs);
    say(ok ? QStringLiteral("done") : QStringLiteral("done with failed loads"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption urlOption(QStringLiteral("url"), QStringLiteral("Page to load."),
                                       QStringLiteral("URL"));
    const QCommandLineOption tokenOption(QStringLiteral("token-stdin"),
                                         QStringLiteral("Read the session token from standard input."));
    const QCommandLineOption memoryOption(QStringLiteral("memory"), QStringLiteral("Memory run with tabs."));
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Open-and-close cycles."),
                                          QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption warmUpOption(QStringLiteral("warm-up"),
                                          QStringLiteral("The cycle after which memory settles first."),
                                          QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
                                          QStringLiteral("Settle time before a reading."),
                                          QStringLiteral("MS"), QStringLiteral("1500"));
    const QCommandLineOption cycleUrlOption(QStringLiteral("cycle-url"),
                                            QStringLiteral("Page of the open-and-close cycles."),
                                            QStringLiteral("URL"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Size of every view."),
                                        QStringLiteral("WxH"), QStringLiteral("666x544"));
    parser.addOptions({urlOption, tokenOption, memoryOption, cyclesOption, warmUpOption, settleOption,
                       cycleUrlOption, sizeOption});
    parser.process(app);
    const QStringList sizeParts = parser.value(sizeOption).split(QLatin1Char('x'));
    const QSize viewSize(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());
    if (viewSize.isEmpty()) {
        std::fputs("kv_bare_webview: --size must be WxH\n", stderr);
        return 2;
    }

    QList<QUrl> urls;
    for (const QString& text : parser.values(urlOption))
        urls << QUrl(text);
    if (urls.isEmpty()) {
        std::fputs("kv_bare_webview: --url is required\n", stderr);
        return 2;
    }
    if (parser.isSet(tokenOption)) {
        QFile input;
        if (input.open(stdin, QIODevice::ReadOnly))
            setSessionCookie(urls.first(), input.readLine().trimmed());
    }
    if (parser.isSet(memoryOption)) {
        const QUrl cycleUrl(parser.value(cycleUrlOption));
        if (!cycleUrl.isValid() || cycleUrl.isEmpty()) {
            std::fputs("kv_bare_webview: --memory needs --cycle-url\n", stderr);
            return 2;
        }
        return runMemory(urls, cycleUrl, viewSize, parser.value(cyclesOption).toInt(),
                         parser.value(warmUpOption).toInt(), parser.value(settleOption).toInt());
    }

    QWebEngineView view;
    view.resize(viewSize);
    ShownProbe probe;
    view.installEventFilter(&probe);
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool ok) {
        say(ok ? QStringLiteral("loaded ok") : QStringLiteral("loaded failed"));
    });
    view.load(urls.first());
    view.show();
    return app.exec();
}
