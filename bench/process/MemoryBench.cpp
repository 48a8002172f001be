// bench_memory: proportional set size (PSS) of the client and its web engine processes
// with 0, 1 and 12 web pages open as tabs of the real main window, the increment per
// tab, and the growth over many open-and-close cycles of one tab (measured first, so that
// the twelve tabs' renderers winding down do not blur it). The main window runs in
// this process (as kvclient runs it: logged in to a local service of its own, the
// client's style sheet); the pages are opened through the home page's own entries and
// closed through their tabs. The baseline is kv_bare_webview: a bare QTabWidget of
// QWebEngineViews loading the same twelve service pages, measured alike.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "ClientSetup.h"
#include "HomePageMenuBtn.h"
#include "LibWebCommMgr.h"
#include "ParamsMgr.h"
#include "ProcStats.h"
#include "SkinMgr.h"
#include "TabBtnWidget.h"
#include "WebSettle.h"
#include "homepage/HomePageEntries.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "host/HostDataDir.h"
#include "host/HostGraphics.h"
#include "mainframe/KvMainFrameUI.h"
#include "webbridge/MyWebEngineView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>

#include <cstdio>
#include <iterator>
#include <map>

namespace {

constexpr int kLoadTimeoutMs = 20000;
// The nine web entries of the home page and the three extra pages; the bare tabs open the
// same twelve, and both sides check the count.
constexpr int kTabCount = 12;

// Service pages that no entry of the home page opens; tabs of their own host them.
struct ExtraPage
{
    const char* path;
    const char* tabText;
    // Has to differ from the page types of the home page's entries and of the other extras,
    // because findPage() and m_extraSlots look pages up by it.
    int pageType;
};
// The order matters: run() opens these last and takes the view size from the final one, and
// runBare() passes their addresses in the same order.
const ExtraPage kExtraPages[] = {
    {"/web/static/#/pictureFileManage", "Pictures", 100},
    {"/web/static/#/videoFileManage", "Videos", 101},
    {"/web/static/#/realtimeAlarmInformation", "Real-time Alarms", 102},
};

struct Settings
{
    // Pause before a reading, so that processes starting or ending have time to calm down; the
    // first reading waits twice as long.
    int settleMs = 1500;
    int cycles = 50;
    // Keep this from 1 to cycles - 1. Outside 1 to cycles the start reading is never taken and
    // stays 0, which fails the run; if it equals cycles, runBare() fills cyclesStart and leaves
    // cyclesEnd at 0.
    int warmUpCycles = 5;
};

double toMb(qint64 kb)
{
    return double(kb) / 1024.0;
}

// Measures the client's side of the comparison. One call of run() fills the public figures in a
// fixed order: empty window, open-and-close cycles, one tab, twelve tabs. main() reads them
// afterwards and hands viewSize on to the bare side.
class ProjectRun
{
public:
    ProjectRun(const Settings& settings, qint64 servicePid) : m_settings(settings), m_servicePid(servicePid)
    {
    }

    bool run(QString* error);

    // All in kB. 0 means not measured and -1 comes from an unreadable process; the test at the end
    // of run() rejects both.
    qint64 pss0 = 0, pss1 = 0, pss12 = 0, cyclesStart = 0, cyclesEnd = 0;
    QSize viewSize; // the web views' size in the main window, which the bare tabs take

private:
    // The service is started by this process, so without the exclusion its memory would count as
    // the client's.
    qint64 pss() const { return ProcStats::treePssKb(QCoreApplication::applicationPid(), {m_servicePid}); }
    bool openEntry(const HomePageEntry& entry, QString* error);
    bool openExtra(const ExtraPage& extra, QString* error);
    bool waitForPage(int pageType, QString* error);
    void closeAllTabs();

    Settings m_settings;
    qint64 m_servicePid = 0;
    // Points into the window that is local to run(), so it is valid only while run() is executing.
    HomePageUI* m_home = nullptr;
    // openWebPage() is given a reference to the mapped pointer. A std::map does not move its
    // elements when it grows, so that reference stays valid as further extras are added.
    std::map<int, KvWebPage*> m_extraSlots;
    QList<HomePageMenuBtn*> m_extraTabs;
};

// Expects the page to be in the stack already when called, as it looks for it once and does not
// poll. Only the loading is waited for, and a page that has already finished passes straight
// through.
bool ProjectRun::waitForPage(int pageType, QString* error)
{
    auto* page = qobject_cast<KvWebPage*>(m_home->findPage(pageType));
    if (!page) {
        *error = QStringLiteral("no web page of type %1 opened").arg(pageType);
        return false;
    }
    if (page->webWidgets().isLoading() &&
        !WebSettle::waitLoaded(page->webWidgets().webView(), kLoadTimeoutMs)) {
        *error = QStringLiteral("the web page of type %1 did not load").arg(pageType);
        return false;
    }
    return true;
}

bool ProjectRun::openEntry(const HomePageEntry& entry, QString* error)
{
    QPushButton* button = m_home->entryButton(QLatin1String(entry.entryObjectName));
    if (!button) {
        *error = QStringLiteral("no home entry ") + QLatin1String(entry.entryObjectName);
        return false;
    }
    button->click();
    return waitForPage(entry.pageType, error);
}

bool ProjectRun::openExtra(const ExtraPage& extra, QString* error)
{
    auto* tab = new HomePageMenuBtn(QLatin1String(extra.tabText), QStringLiteral("extraMenuBtn"), m_home);
    // These tabs are made here rather than by the home page, so the close signal is wired by hand;
    // closeAllTabs() relies on it to get their pages closed.
    QObject::connect(tab, &HomePageMenuBtn::closeMenu, m_home, &HomePageUI::closeMenuBtn);
    m_extraTabs << tab;
    // operator[] creates the entry on first use, and the reset makes the slot start out empty
    // whether or not the type was used before.
    KvWebPage*& slot = m_extraSlots[extra.pageType];
    slot = nullptr;
    m_home->openWebPage(slot, tab, QByteArray(extra.path), extra.pageType);
    return waitForPage(extra.pageType, error);
}

void ProjectRun::closeAllTabs()
{
    // As a user closes them: the close button of every open tab.
    for (const HomePageEntry& entry : homePageEntries()) {
        // Entries without a service path are not among the web tabs that run() opens.
        if (!entry.servicePath)
            continue;
        HomePageMenuBtn* tab = m_home->tabButton(QLatin1String(entry.tabObjectName), entry.pageType);
        // The tab alone is not proof of an open page, so the page is looked up too before the
        // close signal is sent.
        if (tab && m_home->findPage(entry.pageType))
            emit tab->closeMenu();
    }
    for (HomePageMenuBtn* tab : std::as_const(m_extraTabs)) {
        emit tab->closeMenu();
        // The extra tabs belong to this class, so it deletes them itself. deleteLater() puts that
        // off until events are processed, after the close signal has been handled.
        tab->deleteLater();
    }
    m_extraTabs.clear();
    WebSettle::flushDeletes(m_settings.settleMs);
}

bool ProjectRun::run(QString* error)
{
    KvMainFrameUI window;
    window.init();
    window.initFinish();
    QDeadlineTimer shown(10000);
    while (!window.isVisible() && !shown.hasExpired())
        WebSettle::settle(20);
    if (!window.isVisible()) {
        *error = QStringLiteral("the main window was not shown");
        return false;
    }
    m_home = window.homePage();
    // Twice the usual pause, 3 s by default, lets the start-up work fade before the reading that
    // stands for the window without web tabs.
    WebSettle::settle(m_settings.settleMs * 2);
    pss0 = pss();

    // The system log serves as the cycled page on both sides; runBare() passes the same page as
    // --cycle-url.
    const HomePageEntry& cycled = homePageEntry(HomePageFunction::SystemLog);
    for (int cycle = 1; cycle <= m_settings.cycles; ++cycle) {
        if (!openEntry(cycled, error))
            return false;
        // Looked up afresh in each cycle, as the tab of the previous cycle may be gone after its
        // close.
        HomePageMenuBtn* tab = m_home->tabButton(QLatin1String(cycled.tabObjectName), cycled.pageType);
        if (!tab) {
            *error = QStringLiteral("the system log tab is missing");
            return false;
        }
        emit tab->closeMenu();
        // Only the two cycles that are measured get the long pause. By default cycles 5 and 50
        // wait 1500 ms and the others 50 ms, which keeps the run short.
        const bool reading = cycle == m_settings.warmUpCycles || cycle == m_settings.cycles;
        WebSettle::flushDeletes(reading ? m_settings.settleMs : 50);
        if (cycle == m_settings.warmUpCycles)
            cyclesStart = pss();
        if (cycle == m_settings.cycles)
            cyclesEnd = pss();
    }
    // A page that survived its close would be counted in the readings that follow, and the growth
    // figure would not describe closed tabs.
    if (m_home->findPage(cycled.pageType)) {
        *error = QStringLiteral("a closed tab left its page in the stack");
        return false;
    }
    // Holds pointers into the list of entries, so that list has to outlive the loops below.
    QList<const HomePageEntry*> webEntries;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (entry.servicePath)
            webEntries << &entry;
    }
    // Needs at least one web entry, since first() must not be called on an empty list.
    if (!openEntry(*webEntries.first(), error))
        return false;
    WebSettle::settle(m_settings.settleMs);
    pss1 = pss();
    // Starts at 1 because entry 0 is still open from the single-tab reading. Nine entries and
    // three extras then make the twelve tabs.
    for (qsizetype i = 1; i < webEntries.size(); ++i) {
        if (!openEntry(*webEntries.at(i), error))
            return false;
    }
    for (const ExtraPage& extra : kExtraPages) {
        if (!openExtra(extra, error))
            return false;
    }
    // The per-tab figure divides by 11, so a tab that is missing or opened twice would falsify it;
    // the count is checked before the reading.
    const int open = m_home->tabBar()->tabCount();
    if (open != kTabCount) {
        *error = QStringLiteral("%1 tabs open instead of %2").arg(open).arg(kTabCount);
        return false;
    }
    // Index 2 of the three extras, page type 102, is the page opened last. Its view supplies the
    // size that the bare tabs are told to use.
    auto* current =
        qobject_cast<KvWebPage*>(m_home->findPage(kExtraPages[std::size(kExtraPages) - 1].pageType));
    if (!current) {
        *error = QStringLiteral("the last tab's page is missing");
        return false;
    }
    viewSize = current->webWidgets().webView()->size();
    WebSettle::settle(m_settings.settleMs);
    pss12 = pss();
    // Closed while the window still exists, since the tabs and pages belong to its home page.
    closeAllTabs();

    return pss0 > 0 && pss1 > 0 && pss12 > 0 && cyclesStart > 0 && cyclesEnd > 0;
}

struct BareRun
{
    qint64 pss1 = 0, pss12 = 0, cyclesStart = 0, cyclesEnd = 0;
    int tabs = 0;
    QString viewSize;
};

// Starts kv_bare_webview with the same pages, cycle counts, pause and view size, then collects its
// readings line by line until it prints "done". It needs the view size from a finished ProjectRun
// and a running service.
bool runBare(ClientSetup& setup, const Settings& settings, const QSize& viewSize, BareRun* bare,
             QString* error)
{
    const ServiceProcess& service = setup.service();
    QStringList arguments{
        QStringLiteral("--memory"),  QStringLiteral("--token-stdin"),
        QStringLiteral("--cycles"),  QString::number(settings.cycles),
        QStringLiteral("--warm-up"), QString::number(settings.warmUpCycles),
        QStringLiteral("--settle"),  QString::number(settings.settleMs),
        QStringLiteral("--size"),    QStringLiteral("%1x%2").arg(viewSize.width()).arg(viewSize.height())};
    // The same filter and order as in run(), so both sides load the same pages in the same
    // sequence.
    for (const HomePageEntry& entry : homePageEntries()) {
        if (entry.servicePath)
            arguments << QStringLiteral("--url") << service.url(QLatin1String(entry.servicePath)).toString();
    }
    for (const ExtraPage& extra : kExtraPages)
        arguments << QStringLiteral("--url") << service.url(QLatin1String(extra.path)).toString();
    // The cycles use the system log page, as the client's do.
    arguments
        << QStringLiteral("--cycle-url")
        << service.url(QLatin1String(homePageEntry(HomePageFunction::SystemLog).servicePath)).toString();

    const QByteArray input = setup.bareInput();
    ChildProgram program;
    // An empty input counts as a failed start, and the program is then not launched at all.
    if (input.isEmpty() || !program.start(setup.bareProgram(), arguments, setup.bareEnvironment(), input)) {
        *error = QStringLiteral("kv_bare_webview did not start");
        return false;
    }
    const QRegularExpression reading(QStringLiteral("^(pss|cycle|tabs|view|done)"));
    // A minute plus 2 s a cycle: 160 s for the default 50 cycles, 68 s for the 4 of a smoke run.
    const int timeoutMs = 60000 + settings.cycles * 2000;
    // One deadline for the whole run, not one for each line, so a program that keeps printing
    // cannot stretch it.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QString line = program.waitForLine(reading, int(qMax<qint64>(1, deadline.remainingTime())));
        const QStringList parts = line.split(QLatin1Char(' '));
        // An empty line means that no matching line came. Only a bare "done" is success; "done"
        // followed by more text is reported as the failure message.
        if (line.isEmpty() || line.startsWith(QLatin1String("done"))) {
            if (line != QLatin1String("done")) {
                *error = QStringLiteral("the bare tabs failed: ") +
                         (line.isEmpty() ? program.pendingOutput() : line);
                return false;
            }
            break;
        }
        // value() gives an empty string for a missing part, which converts to 0, so short lines
        // such as "tabs 12" can be split the same way.
        const int step = parts.value(1).toInt();
        const qint64 kb = parts.value(2).toLongLong();
        // What is neither tabs, view nor pss is a cycle line. With a warm-up of 5, "cycle 5
        // 204800" sets cyclesStart to 204800 kB, and cycles other than the two measured ones are
        // ignored.
        if (parts.first() == QLatin1String("tabs"))
            bare->tabs = step;
        else if (parts.first() == QLatin1String("view"))
            bare->viewSize = parts.value(1);
        else if (parts.first() == QLatin1String("pss"))
            (step == 1 ? bare->pss1 : bare->pss12) = kb;
        else if (step == settings.warmUpCycles)
            bare->cyclesStart = kb;
        else if (step == settings.cycles)
            bare->cyclesEnd = kb;
    }
    program.stop();
    if (bare->tabs != kTabCount) {
        *error =
            QStringLiteral("the bare tabs had %1 tabs open instead of %2").arg(bare->tabs).arg(kTabCount);
        return false;
    }
    // Compared as text with what the bare program reports. Views of another size would need
    // different amounts of memory for their contents, and the two sides could not be set against
    // each other.
    const QString wanted = QStringLiteral("%1x%2").arg(viewSize.width()).arg(viewSize.height());
    if (bare->viewSize != wanted) {
        *error = QStringLiteral("the bare views are %1, the client's %2").arg(bare->viewSize, wanted);
        return false;
    }
    return bare->pss1 > 0 && bare->pss12 > 0 && bare->cyclesStart > 0 && bare->cyclesEnd > 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    // The scratch folder and its environment have to be in place before QApplication is
    // constructed.
    ClientSetup setup(BenchReport::scratchDir(QStringLiteral("bench_memory")));
    setup.prepareEnvironment();
    // Qt reads this attribute when the application object is created, so it has to be set before
    // that; Qt WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    Settings settings;
    if (BenchReport::smokeRequested(app.arguments())) {
        // A smoke run reads after cycles 1 and 4, which still satisfies the rule that the warm-up
        // ends before the last cycle.
        settings.settleMs = 800;
        settings.cycles = 4;
        settings.warmUpCycles = 1;
    }

    QString error;
    if (!setup.startService(&error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        return 1;
    }
    const QString clientDir = setup.clientDir();
    if (!HostDataDir::apply(clientDir, &error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        return 1;
    }
    HostDataDir::applyToWebEngine(clientDir);
    // Set before the login, as the service listens on a free port that is known only after its
    // start.
    ParamsMgr::setG5rServerPort(setup.service().port());
    HostGraphics::chooseSceneGraphRenderer();
    if (QString qss; kvSkinMgr()->getQss(qss))
        app.setStyleSheet(qss);
    QString message;
    if (kvLibWebCommMgr()->userLogin(QLatin1String(ClientSetup::kUser), QLatin1String(ClientSetup::kPassword),
                                     message) != LibWebCommMgr::LOGIN_SUCCESS) {
        std::fprintf(stderr, "bench_memory: the login failed: %s\n", qPrintable(message));
        return 1;
    }
    kvLibWebCommMgr()->initSystemSetting();

    ProjectRun project(settings, setup.service().pid());
    // The window lives inside run() and is destroyed when it returns, so the logout and the bare
    // program come after the client's pages are gone.
    if (!project.run(&error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        return 1;
    }
    kvLibWebCommMgr()->logout();
    BareRun bare;
    if (!runBare(setup, settings, project.viewSize, &bare, &error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        return 1;
    }

    using BenchReport::Better;
    using BenchReport::Figure;
    std::puts(qPrintable(BenchReport::header()));
    // The baseline is 0 because the bare program gives no reading without tabs.
    BenchReport::print(Figure{QStringLiteral("memory: main window, no web tab"), QStringLiteral("MB"),
                              toMb(project.pss0), 0, Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("memory: 1 web tab"), QStringLiteral("MB"), toMb(project.pss1),
                              toMb(bare.pss1), Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("memory: 12 web tabs"), QStringLiteral("MB"),
                              toMb(project.pss12), toMb(bare.pss12), Better::Lower, 0, 0});
    // Goes to standard error, so that standard output holds just the table.
    std::fprintf(stderr, "bench_memory: web views of %dx%d on both sides\n", project.viewSize.width(),
                 project.viewSize.height());
    // Eleven tabs lie between the two readings: with 210 MB for one tab and 1200 MB for twelve,
    // the figure is 990 / 11 = 90 MB a tab. The shared cost of the first tab cancels out.
    BenchReport::print(Figure{QStringLiteral("memory: per web tab, (12 - 1) / 11"), QStringLiteral("MB"),
                              toMb(project.pss12 - project.pss1) / 11, toMb(bare.pss12 - bare.pss1) / 11,
                              Better::Lower, 1.0, 0});
    // The difference of the two cycle readings, so what the warm-up cycles added is left out. It
    // can be negative when memory was given back.
    BenchReport::print(Figure{
        QStringLiteral("memory: growth, tab cycles %1 to %2").arg(settings.warmUpCycles).arg(settings.cycles),
        QStringLiteral("MB"), toMb(project.cyclesEnd - project.cyclesStart),
        toMb(bare.cyclesEnd - bare.cyclesStart), Better::Lower, 0, 20});
    return 0;
}
