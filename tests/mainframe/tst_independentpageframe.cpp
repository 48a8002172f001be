/*
 * Detaches pages into windows of their own and checks how those windows are numbered, closed,
 * dragged and put into full screen. Most tests go through detach(), which puts a RecordingPage
 * into a new IndependentPageFrame and hands back both; the page logs the modes it is told of, so a
 * test can tell which window a key reached. Open windows are held in the static list
 * s_vIndependentPage, which the tests share. Numbers depend on the windows still open, so
 * cleanup() must empty that list after each test or the next one would see shifted numbers. The
 * last test uses real play pages instead of the recording one.
 */
#include "HomePageMenuBtn.h"
#include "KvNvrPlayPage.h"
#include "KvPage.h"
#include "KvTestMain.h"
#include "LivePage.h"
#include "TestFeedTile.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/TitleBar.h"

#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTreeWidget>

namespace {

// A page that does nothing but keep a record. The modes can be read while the page lives; the
// count of unInit() calls leaves it only in the destructor, because the window deletes the page
// before the test can ask.
class RecordingPage : public KvPage
{
public:
    explicit RecordingPage(KV::PageType type) { setPageType(type); }
    ~RecordingPage() override
    {
        // Adding the count at destruction checks two things at once: a page that is not deleted or
        // not uninitialised leaves the test's counter at 0, one uninitialised twice brings it to
        // 2.
        if (unInitCalls)
            *unInitCalls += m_unInit;
    }
    void setNotify(const KV::_NOTIFY_PARAM* record) override
    {
        // Other notifications are ignored, and the data pointer is tested before it is read as a
        // 32-bit mode.
        if (record->type == KV::NOTIFY_MODE_CHANGE && record->data)
            modes << *static_cast<const int32_t*>(record->data);
    }
    void unInit(void*) override { ++m_unInit; }
    QList<int> modes;
    // Points to a counter owned by the test, which must outlive the page. Null when the test does
    // not count.
    int* unInitCalls = nullptr;

private:
    int m_unInit = 0;
};

// The window pointer turns null by itself when the window is deleted. The page pointer does not,
// and the page goes with its window, so read page only while window is set.
struct Detached
{
    QPointer<IndependentPageFrame> window;
    RecordingPage* page = nullptr;
};

} // namespace

class TestIndependentPageFrame : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void numbersTabCopiesPerKind();
    void closingByTabCopyDeletesWindowAndPage();
    void escapeReachesOnlyItsOwnPage();
    void doubleClickMaximisesAndRestores();
    void fullScreenWindowIsNotDragged();
    void newWindowTakesTheLowestFreeNumber_data();
    void newWindowTakesTheLowestFreeNumber();
    void lowestFreeNumber_data();
    void lowestFreeNumber();
    void playPageFillsItsWindowInFullScreen_data();
    void playPageFillsItsWindowInFullScreen();

private:
    Detached detach(KV::PageType type, const QString& text = QStringLiteral("LivePlay"));
};

void TestIndependentPageFrame::cleanup()
{
    // Runs over a copy, because deleting a window takes it out of s_vIndependentPage and would
    // invalidate iterators into that list.
    for (IndependentPageFrame* window :
         std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
        delete window;
}

Detached TestIndependentPageFrame::detach(KV::PageType type, const QString& text)
{
    // The tab lives only until this method returns, so the texts and numbers checked later have to
    // come from the copy that the window's title bar holds.
    HomePageMenuBtn tab(text, QStringLiteral("liveMenuBtn"));
    Detached detached;
    detached.page = new RecordingPage(type);
    detached.window = new IndependentPageFrame(detached.page, &tab, nullptr);
    return detached;
}

// Each kind of page counts from 1 on its own: two live views get 1 and 2, and the playback window
// opened after them gets 1 again.
void TestIndependentPageFrame::numbersTabCopiesPerKind()
{
    const Detached first = detach(KV::PAGE_LIVE_VIEW);
    const Detached second = detach(KV::PAGE_LIVE_VIEW);
    const Detached playback = detach(KV::PAGE_REMOTE_PLAYBACK, QStringLiteral("Playback"));
    const auto tabText = [](const Detached& d) {
        return d.window->findChild<TitleBar*>()->tabCopy()->btnText();
    };
    QCOMPARE(tabText(first), QStringLiteral("LivePlay(1)"));
    QCOMPARE(tabText(second), QStringLiteral("LivePlay(2)"));
    QCOMPARE(tabText(playback), QStringLiteral("Playback(1)"));
    QCOMPARE(first.window->findChild<TitleBar*>()->tabCopy()->btnObjectName(), QStringLiteral("liveMenuBtn"));

    QCOMPARE(int(first.window->windowFlags()), 0xE801);
    // 1600 x 900, or the screen when that is smaller.
    QCOMPARE(first.window->minimumSize(),
             QSize(1600, 900).boundedTo(first.window->screen()->availableGeometry().size()));
    QVERIFY(first.window->isVisible());
    QCOMPARE(first.page->parentWidget(), first.window.data());
    QVERIFY(first.page->isVisible());

    // A new window takes the lowest number not in use: never two "LivePlay(2)".
    delete first.window;
    const Detached third = detach(KV::PAGE_LIVE_VIEW);
    QCOMPARE(tabText(third), QStringLiteral("LivePlay(1)"));
    // The list keeps the order of opening, not of the numbers: the third live view comes last
    // although it took number 1.
    QCOMPARE(IndependentPageFrame::s_vIndependentPage,
             (std::vector<IndependentPageFrame*>{second.window, playback.window, third.window}));
}

void TestIndependentPageFrame::closingByTabCopyDeletesWindowAndPage()
{
    int unInitCalls = 0;
    Detached detached = detach(KV::PAGE_LIVE_VIEW);
    detached.page->unInitCalls = &unInitCalls;
    HomePageMenuBtn* tabCopy = detached.window->findChild<TitleBar*>()->tabCopy();
    // Emitting the signal takes the place of the user's close on the tab copy. The window may go
    // only once the event loop runs again, so the next line polls for it.
    emit tabCopy->closeMenu();
    QTRY_VERIFY_WITH_TIMEOUT(detached.window.isNull(), 3000);
    // Exactly 1 means that the page was uninitialised once and then destroyed together with its
    // window.
    QCOMPARE(unInitCalls, 1);
    QVERIFY(IndependentPageFrame::s_vIndependentPage.empty());

    // The close button does the same.
    Detached other = detach(KV::PAGE_EMAP);
    other.window->findChild<QPushButton*>(QStringLiteral("closeBtn"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(other.window.isNull(), 3000);
    QVERIFY(IndependentPageFrame::s_vIndependentPage.empty());
}

// Both windows are open when the key is sent to the first one, so a broadcast to all pages would
// show up in the second page's list.
void TestIndependentPageFrame::escapeReachesOnlyItsOwnPage()
{
    const Detached first = detach(KV::PAGE_LIVE_VIEW);
    const Detached second = detach(KV::PAGE_LIVE_VIEW);
    QTest::keyClick(first.window.data(), Qt::Key_Escape);
    QCOMPARE(first.page->modes, QList<int>{0});
    QVERIFY(second.page->modes.isEmpty());
    // Another key must add nothing: the list still holds the single entry that Escape left.
    QTest::keyClick(first.window.data(), Qt::Key_A);
    QCOMPARE(first.page->modes, QList<int>{0});
}

void TestIndependentPageFrame::doubleClickMaximisesAndRestores()
{
    const Detached detached = detach(KV::PAGE_REMOTE_PLAYBACK);
    TitleBar* bar = detached.window->findChild<TitleBar*>();
    const QPoint inside(bar->width() / 2, bar->height() / 2);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, inside);
    QVERIFY(detached.window->isMaxed());
    // The button has to follow the state of the window although it was not clicked itself;
    // otherwise its next click would start from the wrong state.
    QVERIFY(bar->maxButton()->isChecked());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, inside);
    QVERIFY(!detached.window->isMaxed());
    QVERIFY(!bar->maxButton()->isChecked());
}

void TestIndependentPageFrame::fullScreenWindowIsNotDragged()
{
    const Detached detached = detach(KV::PAGE_LIVE_VIEW);
    QVERIFY(QTest::qWaitForWindowExposed(detached.window.data(), 5000));
    TitleBar* bar = detached.window->findChild<TitleBar*>();
    // Presses in the middle of the bar, moves by the given offset and releases there.
    const auto drag = [bar](const QPoint& by) {
        const QPoint start(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The move is built by hand so that it reports the left button as held and carries the
        // global position of the target. Sent directly to the bar, it is handled before the
        // release follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + by), QPointF(bar->mapToGlobal(start + by)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + by);
    };

    detached.window->myFullScreen();
    const QPoint fullScreenPos = detached.window->pos();
    drag(QPoint(60, 40));
    QCOMPARE(detached.window->pos(), fullScreenPos);

    // The same drag is repeated on the restored window, where it must move it by exactly 60 and 40
    // pixels. Without this half the check above would also pass if the drag had no effect
    // anywhere.
    detached.window->myShowNormal();
    // Read after the restore, since leaving full screen may place the window elsewhere.
    const QPoint normalPos = detached.window->pos();
    drag(QPoint(60, 40));
    QCOMPARE(detached.window->pos(), normalPos + QPoint(60, 40));
}

void TestIndependentPageFrame::newWindowTakesTheLowestFreeNumber_data()
{
    // Live view windows opened one by one; closed: their positions in that order, closed
    // before the next live view window opens; expected: the numbers of the windows still
    // open, the new one last.
    QTest::addColumn<int>("opened");
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<QList<int>>("expected");
    // Two windows hold 1 and 2; closing position 0 frees 1, so 2 remains and the new window takes
    // 1.
    QTest::newRow("first of two closed") << 2 << QList<int>{0} << QList<int>{2, 1};
    QTest::newRow("second of two closed") << 2 << QList<int>{1} << QList<int>{1, 2};
    QTest::newRow("middle of three closed") << 3 << QList<int>{1} << QList<int>{1, 3, 2};
    // Closing positions 0 and 2 frees 1 and 3. The new window takes the lower one and 3 stays
    // free.
    QTest::newRow("first and third of three closed") << 3 << QList<int>{0, 2} << QList<int>{2, 1};
    QTest::newRow("none closed") << 3 << QList<int>{} << QList<int>{1, 2, 3, 4};
    QTest::newRow("all closed") << 3 << QList<int>{0, 1, 2} << QList<int>{1};
}

void TestIndependentPageFrame::newWindowTakesTheLowestFreeNumber()
{
    QFETCH(int, opened);
    QFETCH(QList<int>, closed);
    QFETCH(QList<int>, expected);
    // A playback window carries its own numbers and takes none of the live views'.
    const Detached playback = detach(KV::PAGE_REMOTE_PLAYBACK, QStringLiteral("Playback"));
    QList<Detached> live;
    for (int i = 0; i < opened; ++i)
        live << detach(KV::PAGE_LIVE_VIEW);
    // The entry stays in the list with a null window, so the remaining positions in closed still
    // point at the right windows; with 0 and 2, removing entries would shift the second one.
    for (int index : closed)
        delete live.at(index).window;
    live << detach(KV::PAGE_LIVE_VIEW);

    QList<int> numbers;
    QStringList titles;
    // Collects number and title of the windows still open, in the order of opening, which puts the
    // new one last.
    for (const Detached& d : std::as_const(live)) {
        if (d.window.isNull())
            continue;
        numbers << d.window->number();
        titles << d.window->findChild<TitleBar*>()->tabCopy()->btnText();
    }
    QCOMPARE(numbers, expected);
    // The set drops repeated titles, so equal sizes mean that no two open live views share one.
    QCOMPARE(titles.size(), QSet<QString>(titles.cbegin(), titles.cend()).size());
    QCOMPARE(titles.last(), QStringLiteral("LivePlay(%1)").arg(expected.last()));
    QCOMPARE(playback.window->number(), 1);
}

void TestIndependentPageFrame::lowestFreeNumber_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>{} << 1;
    QTest::newRow("1") << QList<int>{1} << 2;
    QTest::newRow("2") << QList<int>{2} << 1;
    QTest::newRow("1 3") << QList<int>{1, 3} << 2;
    // The order of the numbers in use must not matter.
    QTest::newRow("3 2 1") << QList<int>{3, 2, 1} << 4;
    // A number used twice counts once: 1 and 2 are taken, so 3 is free. Simply adding one to the
    // count of entries would give 4.
    QTest::newRow("doubled") << QList<int>{1, 1, 2} << 3;
    // Values below 1 are ignored, and 5 leaves 1 to 4 free, so the result is 1.
    QTest::newRow("out of range") << QList<int>{0, -1, 5} << 1;
}

void TestIndependentPageFrame::lowestFreeNumber()
{
    QFETCH(QList<int>, used);
    QFETCH(int, expected);
    QCOMPARE(IndependentPageFrame::lowestFreeNumber(std::vector<int>(used.cbegin(), used.cend())), expected);
}

void TestIndependentPageFrame::playPageFillsItsWindowInFullScreen_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("byTile"); // a double click on a tile, else the full-screen button
    QTest::newRow("live view, button") << true << false;
    QTest::newRow("live view, tile") << true << true;
    QTest::newRow("playback, button") << false << false;
    QTest::newRow("playback, tile") << false << true;
}

// Takes a real play page into full screen by either way and back out by Escape, then in and out by
// a tile. Window state, page mode and visible controls must change together.
void TestIndependentPageFrame::playPageFillsItsWindowInFullScreen()
{
    QFETCH(bool, live);
    QFETCH(bool, byTile);
    PlayPageBase* page = nullptr;
    if (live)
        page = new LivePage;
    else
        page = new KvNvrPlayPage;
    page->setPageType(live ? KV::PAGE_LIVE_VIEW : KV::PAGE_REMOTE_PLAYBACK);
    page->init(live ? 1 : 3, 0, nullptr);
    HomePageMenuBtn tab(QStringLiteral("LivePlay"), QStringLiteral("liveMenuBtn"));
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(page, &tab, nullptr);
    // A bystander whose page records modes; it shows whether the change of one window reaches
    // another.
    const Detached other = detach(KV::PAGE_LIVE_VIEW);
    QVERIFY(QTest::qWaitForWindowExposed(window.data(), 5000));
    QVERIFY(page->deviceTree()->isVisible());

    const auto raise = [&] {
        if (byTile)
            QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
        else
            page->fullScreenButton()->click();
    };
    raise();
    QVERIFY(window->isFullScreen());
    QCOMPARE(page->currentMode(), KV::MODE_FULL_SCREEN_PAGE);
    QVERIFY(!page->deviceTree()->isVisible());
    QVERIFY(!page->fullScreenButton()->isVisible());
    // The main window and the other detached windows are left alone.
    QVERIFY(other.page->modes.isEmpty());
    QVERIFY(!other.window->isFullScreen());

    // The full-screen button is hidden now, so Escape is one way back and a double click on a tile
    // the other. The key goes to the window, which has to pass it on to its page.
    QTest::keyClick(window.data(), Qt::Key_Escape);
    QVERIFY(!window->isFullScreen());
    QCOMPARE(page->currentMode(), KV::MODE_NORMAL);
    QVERIFY(page->deviceTree()->isVisible());

    // A double click on a tile goes in and, once there, back out.
    QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    QVERIFY(window->isFullScreen());
    QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    QVERIFY(!window->isFullScreen());
    QVERIFY(page->deviceTree()->isVisible());
    QVERIFY(other.page->modes.isEmpty());
    // A failed check above returns before this line; cleanup() then deletes the window.
    delete window.data();
}

KV_TEST_MAIN(TestIndependentPageFrame)
#include "tst_independentpageframe.moc"
