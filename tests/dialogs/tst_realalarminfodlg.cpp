/*
 * Shows the alarm panel in a plain parent window with its page served by a local service, and
 * checks loading, layout and the two buttons. The service and the page address are set up once for
 * the whole run, while the window and panel are built anew for each test and row. Tests that need
 * the page wait for its load to finish, because the web view loads asynchronously. The button
 * tests record the panel's visibility inside the signal handlers, which fixes the order of hiding
 * and signalling.
 */
#include "KvTestMain.h"
#include "ServiceFixture.h"
#include "dialogs/RealAlarmInfoDlg.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

#include <memory>

namespace {

// The part after the # is a fragment: it stays in the browser and is not sent to the service, but
// it does belong to the address the view reports.
const QString kPagePath = QStringLiteral("/web/static/#/realtimeAlarmInformation");

} // namespace

class TestRealAlarmInfoDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadsThePage();
    void buttonHidesThePanel_data();
    void buttonHidesThePanel();
    void pageCoversThePanelUnderTheButtons_data();
    void pageCoversThePanelUnderTheButtons();

private:
    // Searches the current panel, so it works only between init and cleanup.
    QPushButton* button(const char* name) const
    {
        return m_panel->findChild<QPushButton*>(QLatin1String(name));
    }

    std::unique_ptr<ServiceFixture> m_service;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; this is only a shortcut, valid while the window lives.
    RealAlarmInfoDlg* m_panel = nullptr;
    QUrl m_url;
};

void TestRealAlarmInfoDlg::initTestCase()
{
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    m_url = m_service->url(kPagePath);
}

void TestRealAlarmInfoDlg::cleanupTestCase()
{
    // Runs after the last cleanup, so no panel is still using the service when it stops.
    m_service.reset();
}

void TestRealAlarmInfoDlg::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    // The parent window takes ownership. The address is handed over as UTF-8 bytes.
    m_panel = new RealAlarmInfoDlg(m_window.get(), m_url.toString().toUtf8());
    m_panel->setFixedHeight(254);
    m_panel->setFixedWidth(1000);
    // 400 + 254 = 654, so the panel fits in the 700 high window.
    m_panel->move(0, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The panel is shown through its own method, after the window is on screen, since a child is
    // visible only inside a visible parent.
    m_panel->showDlg(true);
    QVERIFY(m_panel->isVisible());
}

void TestRealAlarmInfoDlg::cleanup()
{
    // Deletes the panel along with the window; the pointer is cleared afterwards so that it does
    // not dangle.
    m_window.reset();
    m_panel = nullptr;
}

void TestRealAlarmInfoDlg::loadsThePage()
{
    // The cast gives null if the page widget is no web view, which the next check reports.
    auto* view = qobject_cast<QWebEngineView*>(m_panel->pageWidget());
    QVERIFY(view);
    // Created before the wait for the address, because the load may finish during that wait.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), m_url, 5000);
    if (loaded.isEmpty())
        QVERIFY(loaded.wait(20000));
    // The signal's argument tells whether the load succeeded; its arrival alone does not.
    QCOMPARE(loaded.first().first().toBool(), true);
}

void TestRealAlarmInfoDlg::buttonHidesThePanel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("jumps");            // jumpAlarmInfoPage, else sig_updateState(false)
    QTest::addColumn<bool>("shownWhenEmitted"); // the panel's visibility when the signal comes

    // The close button signals first and hides afterwards; the small page button hides first and
    // signals then.
    QTest::newRow("close") << QString::fromLatin1(RealAlarmInfoDlg::kCloseButtonName) << false << true;
    QTest::newRow("small page") << QString::fromLatin1(RealAlarmInfoDlg::kSmallPageButtonName) << true
                                << false;
}

void TestRealAlarmInfoDlg::buttonHidesThePanel()
{
    QFETCH(QString, button);
    QFETCH(bool, jumps);
    QFETCH(bool, shownWhenEmitted);

    QSignalSpy jump(m_panel, &RealAlarmInfoDlg::jumpAlarmInfoPage);
    QSignalSpy state(m_panel, &RealAlarmInfoDlg::sig_updateState);
    QList<bool> visibleAtSignal;
    // Connected to both signals and called directly at the emit, so it sees the visibility at that
    // very moment.
    const auto record = [this, &visibleAtSignal] { visibleAtSignal << m_panel->isVisible(); };
    connect(m_panel, &RealAlarmInfoDlg::jumpAlarmInfoPage, this, record);
    connect(m_panel, &RealAlarmInfoDlg::sig_updateState, this, record);

    auto* pressed = m_panel->findChild<QPushButton*>(button);
    QVERIFY(pressed);
    QTest::mouseClick(pressed, Qt::LeftButton);

    QCOMPARE(jump.count(), jumps ? 1 : 0);
    QCOMPARE(state.count(), jumps ? 0 : 1);
    if (!jumps)
        QCOMPARE(state.first().first().toBool(), false);
    // Comparing the whole list also proves that just one signal came from the two together.
    QCOMPARE(visibleAtSignal, QList<bool>{shownWhenEmitted});
    QVERIFY(!m_panel->isVisible());
}

void TestRealAlarmInfoDlg::pageCoversThePanelUnderTheButtons_data()
{
    QTest::addColumn<QSize>("size");
    // Three shapes, so that the layout is checked against the panel's actual size and not a fixed
    // one.
    QTest::newRow("wide") << QSize(1600, 254);
    QTest::newRow("narrow") << QSize(320, 254);
    QTest::newRow("tall") << QSize(700, 500);
}

void TestRealAlarmInfoDlg::pageCoversThePanelUnderTheButtons()
{
    QFETCH(QSize, size);

    m_window->resize(size.width() + 50, size.height() + 50);
    m_panel->setFixedSize(size);
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->size(), size, 2000);

    // The view takes its size once the first load has finished.
    auto* view = qobject_cast<QWebEngineView*>(m_panel->pageWidget());
    QVERIFY(view);
    // An unfinished load would leave the view at its earlier size, so the geometry is compared
    // only after this wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->webWidgets().isLoading(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), m_panel->rect(), 2000);

    QPushButton* close = button(RealAlarmInfoDlg::kCloseButtonName);
    QPushButton* smallPage = button(RealAlarmInfoDlg::kSmallPageButtonName);
    QVERIFY(close && smallPage);
    QTRY_COMPARE_WITH_TIMEOUT(close->geometry().top(), 9, 2000);
    QCOMPARE(close->size(), QSize(20, 20));
    QCOMPARE(smallPage->size(), QSize(20, 20));
    // QRect::right() is the last column inside the rectangle, hence the -1. In a panel 1600 wide
    // the button spans 1570 to 1589, which leaves 10 pixels free.
    QCOMPARE(m_panel->width() - 1 - close->geometry().right(), 10);
    QCOMPARE(smallPage->geometry().top(), 9);
    QVERIFY(smallPage->geometry().right() < close->geometry().left());
    for (QPushButton* b : {close, smallPage}) {
        QVERIFY(b->isVisible());
        // The topmost widget under the button's centre is the button, not the page.
        QCOMPARE(m_panel->childAt(b->geometry().center()), b);
    }
}

KV_TEST_MAIN(TestRealAlarmInfoDlg)
#include "tst_realalarminfodlg.moc"
