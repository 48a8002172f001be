/*
 * Exercises TabBtnWidget, a strip with one fixed home button and a row of HomePageMenuBtn tabs,
 * inside a real window. Before each test init() builds window, strip, home button and two hidden
 * tabs, and cleanup() deletes the window with everything in it. The first tests cover order, the
 * current tab, the close mark and dragging with one or two tabs. The later ones open thirteen tabs
 * to check layout, scrolling and the menu of all tabs at a narrow and a wide window size.
 */
#include "HomePageMenuBtn.h"
#include "KvTestMain.h"
#include "TabBtnWidget.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

class TestTabStrip : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void insertFindRemove();
    void currentFollowsChecks();
    void removingCurrentTabMakesHomeCurrent();
    void closeMarkEmitsCloseMenu();
    void dropOutsideStripEmitsDragOuted();
    void dropInsideStripIsNoDragOut();
    void allTabsFitTheWindow_data();
    void allTabsFitTheWindow();
    void everyHiddenTabIsReachable();
    void longTitleEndsInAnEllipsis();

private:
    QList<HomePageMenuBtn*> openAllTabs();

    // Owner of everything the fixture creates. The pointers below it dangle after cleanup() until
    // the next init() sets them again.
    QWidget* m_window = nullptr;
    TabBtnWidget* m_strip = nullptr;
    QPushButton* m_home = nullptr;
    HomePageMenuBtn* m_live = nullptr;
    HomePageMenuBtn* m_playback = nullptr;
};

// Qt Test runs this before every test function and every data row, so no tab or check mark carries
// over; if its final check fails, the test itself is skipped.
void TestTabStrip::init()
{
    m_window = new QWidget;
    m_window->resize(900, 500);
    m_strip = new TabBtnWidget(m_window);
    // The drag test relies on this height: a point 200 pixels further down is sure to lie outside
    // the strip.
    m_strip->setFixedHeight(40);
    auto* page = new QWidget(m_window);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);
    layout->addWidget(page, 1);
    m_home = new QPushButton(QStringLiteral("home"), m_window);
    m_home->setObjectName(QStringLiteral("homeBtn"));
    m_home->setCheckable(true);
    m_home->setChecked(true);
    m_strip->addMainTabBtn(m_home);
    m_live = new HomePageMenuBtn(QStringLiteral("LivePlay"), QStringLiteral("liveMenuBtn"), m_window);
    // Both tabs start as hidden children of the window; inserting one moves it into the strip and
    // shows it.
    m_live->hide();
    m_playback = new HomePageMenuBtn(QStringLiteral("Playback"), QStringLiteral("playbackMenuBtn"), m_window);
    m_playback->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestTabStrip::cleanup()
{
    // Deletes the strip, the page, the home button and the tabs through Qt's parent ownership,
    // wherever a test has moved them within the window.
    delete m_window;
    m_window = nullptr;
}

void TestTabStrip::insertFindRemove()
{
    // Positions count inserted tabs alone: the home button takes no index, so the first tab is 0,
    // and -1 means the tab is not in the strip.
    QCOMPARE(m_strip->findTabBtn(m_live), -1);
    m_strip->insertTabBtn(m_live);
    m_strip->insertTabBtn(m_playback);
    QCOMPARE(m_strip->findTabBtn(m_live), 0);
    QCOMPARE(m_strip->findTabBtn(m_playback), 1);
    QVERIFY(m_live->isVisible());
    QCOMPARE(m_live->parentWidget(), m_strip);
    // Inserting again keeps one tab where it is.
    m_strip->insertTabBtn(m_live);
    QCOMPARE(m_strip->tabCount(), 2);
    QCOMPARE(m_strip->findTabBtn(m_live), 0);
    QVERIFY(m_live->x() < m_playback->x());

    // Later tabs move up: Playback goes from 1 to 0, and LivePlay gets 1 when it returns.
    m_strip->removeTabBtn(m_live);
    QCOMPARE(m_strip->findTabBtn(m_live), -1);
    QCOMPARE(m_strip->findTabBtn(m_playback), 0);
    QVERIFY(!m_live->isVisible());
    // The removed tab is still alive for its owner and can come back, at the end.
    m_strip->insertTabBtn(m_live);
    QCOMPARE(m_strip->findTabBtn(m_live), 1);
    QCOMPARE(m_strip->findTabBtn(nullptr), -1);
}

void TestTabStrip::currentFollowsChecks()
{
    // The home button counts as current before any tab has been inserted, because init() checked
    // it.
    QCOMPARE(m_strip->currentTabBtn(), m_home);
    m_strip->insertTabBtn(m_live);
    m_strip->insertTabBtn(m_playback);
    // One button is checked at a time across tabs and home, so choosing a tab unchecks home, and
    // the other way round.
    m_strip->checkedTabBtn(m_playback);
    QCOMPARE(m_strip->currentTabBtn(), m_playback);
    QVERIFY(m_playback->isChecked());
    QVERIFY(!m_live->isChecked());
    QVERIFY(!m_home->isChecked());
    m_strip->checkedMainTabBtn();
    QCOMPARE(m_strip->currentTabBtn(), m_home);
    QVERIFY(m_home->isChecked());
    QVERIFY(!m_playback->isChecked());
}

void TestTabStrip::removingCurrentTabMakesHomeCurrent()
{
    m_strip->insertTabBtn(m_live);
    m_strip->checkedTabBtn(m_live);
    // Removing the checked tab must not leave the strip without a current button, even though home
    // was not checked at that moment.
    m_strip->removeTabBtn(m_live);
    QCOMPARE(m_strip->currentTabBtn(), m_home);
    QVERIFY(m_home->isChecked());
}

void TestTabStrip::closeMarkEmitsCloseMenu()
{
    m_strip->insertTabBtn(m_live);
    QSignalSpy closed(m_live, &HomePageMenuBtn::closeMenu);
    QSignalSpy clicked(m_live, &QPushButton::clicked);
    QPushButton* mark = m_live->closeButton();
    QVERIFY(mark && mark->isVisible());
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // The mark sits on the tab, so its click must not count as a click on the tab too, which would
    // select the tab being closed.
    QCOMPARE(clicked.count(), 0);
}

void TestTabStrip::dropOutsideStripEmitsDragOuted()
{
    m_strip->insertTabBtn(m_live);
    QSignalSpy dragged(m_live, &HomePageMenuBtn::dragOuted);
    QSignalSpy clicked(m_live, &QPushButton::clicked);
    const QPoint start(20, m_live->height() / 2);
    // Down into the page, well below the 40-pixel strip.
    const QPoint outside = start + QPoint(30, 200);
    // Press, moves and release all go to the tab in its own coordinates, also once the point has
    // left it, as happens when a widget holds the mouse during a drag.
    QTest::mousePress(m_live, Qt::LeftButton, {}, start);
    QTest::mouseMove(m_live, start + QPoint(10, 30));
    QTest::mouseMove(m_live, outside);
    QTest::mouseRelease(m_live, Qt::LeftButton, {}, outside);
    QCOMPARE(dragged.count(), 1);
    // A drag out must not end as a click on the tab as well.
    QCOMPARE(clicked.count(), 0);
}

void TestTabStrip::dropInsideStripIsNoDragOut()
{
    m_strip->insertTabBtn(m_live);
    QSignalSpy dragged(m_live, &HomePageMenuBtn::dragOuted);
    QSignalSpy clicked(m_live, &QPushButton::clicked);
    const QPoint start(20, m_live->height() / 2);
    QTest::mousePress(m_live, Qt::LeftButton, {}, start);
    // A sideways move at the same height stays within the strip, so the release must not be
    // reported as a drag out.
    QTest::mouseMove(m_live, start + QPoint(40, 0));
    QTest::mouseRelease(m_live, Qt::LeftButton, {}, start + QPoint(40, 0));
    QCOMPARE(dragged.count(), 0);
    // A plain click is a click.
    const int before = clicked.count();
    QTest::mouseClick(m_live, Qt::LeftButton, {}, start);
    // Compared with the count taken just before, since the test leaves open whether the sideways
    // drag itself gave a click.
    QCOMPARE(clicked.count(), before + 1);
    QCOMPARE(dragged.count(), 0);
}

namespace {

// The home page's tabs, every one open, in the order of its entries.
const char* const kAllTitles[] = {"LivePlay", "Playback",    "Device Manage",   "Alarm Configuration",
                                  "EMap",     "AI Face",     "Event Retrieval", "Setting",
                                  "TV Wall",  "User Manage", "Record Schedule", "Alarm Information",
                                  "SystemLog"};

// Gives the widget's rectangle in strip coordinates, so that widgets nested at different depths
// can be compared. mapTo() needs the strip to be an ancestor of the widget.
QRect rectIn(const QWidget* w, const QWidget* strip)
{
    return QRect(w->mapTo(strip, QPoint(0, 0)), w->size());
}

} // namespace

// Opens thirteen tabs in the order of the titles and returns them in that order, so first() and
// last() are the two ends of the strip. The window is their parent at first, so cleanup() frees
// them.
QList<HomePageMenuBtn*> TestTabStrip::openAllTabs()
{
    QList<HomePageMenuBtn*> tabs;
    for (const char* title : kAllTitles) {
        auto* tab = new HomePageMenuBtn(QString::fromLatin1(title), QStringLiteral("liveMenuBtn"), m_window);
        // The strip's look in the client: 14-pixel titles, an icon on the left.
        tab->setStyleSheet(tab->styleSheet() + QStringLiteral("HomePageMenuBtn{font-size:14px;}"));
        m_strip->insertTabBtn(tab);
        tabs.append(tab);
    }
    return tabs;
}

// The same thirteen tabs must overflow a window 1366 pixels wide and fit one of 1920 without
// scrolling.
void TestTabStrip::allTabsFitTheWindow_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("1366 x 768") << 1366 << true;
    QTest::newRow("1920 x 1080") << 1920 << false;
}

void TestTabStrip::allTabsFitTheWindow()
{
    QFETCH(int, windowWidth);
    QFETCH(bool, scrolls);
    m_window->resize(windowWidth, 700);
    const QList<HomePageMenuBtn*> tabs = openAllTabs();
    // The last tab is the hardest to show: in the narrow window the strip has to scroll to its far
    // end for it.
    m_strip->checkedTabBtn(tabs.last());
    // The layout passes on the new width through events, so the strip is polled until it matches
    // the window before anything is measured.
    QTRY_COMPARE(m_strip->width(), windowWidth);
    QCOMPARE(m_strip->isScrolling(), scrolls);

    QList<QWidget*> shown{m_home};
    for (HomePageMenuBtn* tab : tabs) {
        if (!tab->isVisible())
            continue;
        shown.append(tab);
        QVERIFY2(tab->width() >= HomePageMenuBtn::kMinWidth, qPrintable(tab->text()));
        QVERIFY2(tab->width() <= HomePageMenuBtn::kMaxWidth, qPrintable(tab->text()));
        // The close mark lies inside its own tab, clear of the tab's edges.
        const QRect close = tab->closeButton()->geometry();
        // Shrinks the tab by one pixel on each side. For a tab of 100 by 40 the mark has to lie
        // within x 1 to 98 and y 1 to 38.
        QVERIFY2(QRect(QPoint(0, 0), tab->size()).adjusted(1, 1, -1, -1).contains(close),
                 qPrintable(tab->text()));
        // A title is either shown whole or ends in an ellipsis; text that is merely cut off fails.
        QVERIFY2(tab->displayedText().endsWith(QChar(0x2026)) || tab->displayedText() == tab->text(),
                 qPrintable(tab->displayedText()));
    }
    // The current tab is always among those shown.
    QVERIFY(tabs.last()->isVisible());
    if (scrolls) {
        for (QWidget* control : {static_cast<QWidget*>(m_strip->scrollLeftButton()),
                                 static_cast<QWidget*>(m_strip->scrollRightButton()),
                                 static_cast<QWidget*>(m_strip->allTabsButton())}) {
            QVERIFY(control->isVisible());
            shown.append(control);
        }
        // Four of the entries are the home button and the three controls, so the rest is the
        // number of visible tabs, which must be below thirteen.
        QVERIFY(shown.size() - 4 < tabs.size());
    } else {
        // Without scrolling only the home button is extra, so every tab must be among those shown.
        QCOMPARE(shown.size() - 1, tabs.size());
        QVERIFY(!m_strip->allTabsButton()->isVisible());
    }
    for (int i = 0; i < shown.size(); ++i) {
        const QRect a = rectIn(shown.at(i), m_strip);
        // QRect::right() is left plus width minus one, so in a strip 1366 pixels wide the last
        // allowed value is 1365.
        QVERIFY2(a.left() >= 0 && a.right() < m_strip->width(), qPrintable(shown.at(i)->objectName()));
        // Starting at i + 1 compares each pair once and no widget with itself.
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!a.intersects(rectIn(shown.at(j), m_strip)),
                     qPrintable(shown.at(i)->objectName() + QLatin1Char('/') + shown.at(j)->objectName()));
    }
}

void TestTabStrip::everyHiddenTabIsReachable()
{
    m_window->resize(1366, 700);
    const QList<HomePageMenuBtn*> tabs = openAllTabs();
    QTRY_VERIFY(m_strip->isScrolling());
    QVERIFY(!tabs.last()->isVisible());

    // The menu lists every open tab; choosing one clicks it and brings it into view.
    emit m_strip->allTabsMenu()->aboutToShow();
    // Read after aboutToShow has been emitted by hand, which stands in for opening the menu. The
    // entries follow the order of the tabs, so the last action belongs to the last tab.
    const QList<QAction*> actions = m_strip->allTabsMenu()->actions();
    QCOMPARE(actions.size(), tabs.size());
    QSignalSpy clicked(tabs.last(), &QPushButton::clicked);
    QCOMPARE(actions.last()->text(), tabs.last()->text());
    actions.last()->trigger();
    QCOMPARE(clicked.count(), 1);
    QVERIFY(tabs.last()->isVisible());
    // With the last tab in view there is nothing further right, so that button must be disabled.
    QVERIFY(!m_strip->scrollRightButton()->isEnabled());

    // The scroll buttons walk back to the first tab.
    QVERIFY(!tabs.first()->isVisible());
    // Limited to as many clicks as there are tabs, so a button that never becomes disabled ends in
    // a failed check and not in an endless loop.
    for (int i = 0; i < tabs.size() && m_strip->scrollLeftButton()->isEnabled(); ++i)
        QTest::mouseClick(m_strip->scrollLeftButton(), Qt::LeftButton);
    QVERIFY(tabs.first()->isVisible());
    QVERIFY(!m_strip->scrollLeftButton()->isEnabled());
    QVERIFY(m_strip->scrollRightButton()->isEnabled());
}

void TestTabStrip::longTitleEndsInAnEllipsis()
{
    const QString title = QStringLiteral("A channel title much longer than any tab may grow");
    auto* tab = new HomePageMenuBtn(title, QStringLiteral("liveMenuBtn"), m_window);
    m_strip->insertTabBtn(tab);
    QTRY_VERIFY(tab->isVisible());
    QCOMPARE(tab->width(), HomePageMenuBtn::kMaxWidth);
    QVERIFY(tab->displayedText().endsWith(QChar(0x2026)));
    QVERIFY(tab->displayedText().size() < title.size());
    // Only the displayed text is shortened. The text itself, which the menu entries are compared
    // with, keeps the full title, and so does the tool tip.
    QCOMPARE(tab->text(), title);
    QCOMPARE(tab->toolTip(), title);
    // A short title stands whole.
    QCOMPARE(m_live->displayedText(), m_live->text());
}

KV_TEST_MAIN(TestTabStrip)
#include "tst_tabstrip.moc"
