#include "HomePageMenuBtn.h"
#include "IndependentPageFrame.h"
#include "KvPage.h"
#include "KvTestMain.h"
#include "TitleBar.h"

#include <QPointer>
#include <QPushButton>

namespace {

class RecordingPage : public KvPage
{
public:
    explicit RecordingPage(KV::PageType type) { setPageType(type); }
    ~RecordingPage() override
    {
        if (unInitCalls)
            *unInitCalls += m_unInit;
    }
    void setNotify(const KV::_NOTIFY_PARAM* record) override
    {
        if (record->type == KV::NOTIFY_MODE_CHANGE && record->data)
            modes << *static_cast<const int32_t*>(record->data);
    }
    void unInit(void*) override { ++m_unInit; }
    QList<int> modes;
    int* unInitCalls = nullptr;

private:
    int m_unInit = 0;
};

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

private:
    Detached detach(KV::PageType type, const QString& text = QStringLiteral("LivePlay"));
};

void TestIndependentPageFrame::cleanup()
{
    for (IndependentPageFrame* window :
         std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
        delete window;
}

Detached TestIndependentPageFrame::detach(KV::PageType type, const QString& text)
{
    HomePageMenuBtn tab(text, QStringLiteral("liveMenuBtn"));
    Detached detached;
    detached.page = new RecordingPage(type);
    detached.window = new IndependentPageFrame(detached.page, &tab, nullptr);
    return detached;
}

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
    QCOMPARE(first.window->minimumSize(), QSize(1600, 900));
    QVERIFY(first.window->isVisible());
    QCOMPARE(first.page->parentWidget(), first.window.data());
    QVERIFY(first.page->isVisible());

    // The count is of the open windows of the kind, the new one included.
    delete first.window;
    const Detached third = detach(KV::PAGE_LIVE_VIEW);
    QCOMPARE(tabText(third), QStringLiteral("LivePlay(2)"));
    QCOMPARE(IndependentPageFrame::s_vIndependentPage,
             (std::vector<IndependentPageFrame*>{second.window, playback.window, third.window}));
}

void TestIndependentPageFrame::closingByTabCopyDeletesWindowAndPage()
{
    int unInitCalls = 0;
    Detached detached = detach(KV::PAGE_LIVE_VIEW);
    detached.page->unInitCalls = &unInitCalls;
    HomePageMenuBtn* tabCopy = detached.window->findChild<TitleBar*>()->tabCopy();
    emit tabCopy->closeMenu();
    QTRY_VERIFY_WITH_TIMEOUT(detached.window.isNull(), 3000);
    QCOMPARE(unInitCalls, 1);
    QVERIFY(IndependentPageFrame::s_vIndependentPage.empty());

    // The close button does the same.
    Detached other = detach(KV::PAGE_EMAP);
    other.window->findChild<QPushButton*>(QStringLiteral("closeBtn"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(other.window.isNull(), 3000);
    QVERIFY(IndependentPageFrame::s_vIndependentPage.empty());
}

void TestIndependentPageFrame::escapeReachesOnlyItsOwnPage()
{
    const Detached first = detach(KV::PAGE_LIVE_VIEW);
    const Detached second = detach(KV::PAGE_LIVE_VIEW);
    QTest::keyClick(first.window.data(), Qt::Key_Escape);
    QCOMPARE(first.page->modes, QList<int>{0});
    QVERIFY(second.page->modes.isEmpty());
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
    const auto drag = [bar](const QPoint& by) {
        const QPoint start(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + by), QPointF(bar->mapToGlobal(start + by)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + by);
    };

    detached.window->myFullScreen();
    const QPoint fullScreenPos = detached.window->pos();
    drag(QPoint(60, 40));
    QCOMPARE(detached.window->pos(), fullScreenPos);

    detached.window->myShowNormal();
    const QPoint normalPos = detached.window->pos();
    drag(QPoint(60, 40));
    QCOMPARE(detached.window->pos(), normalPos + QPoint(60, 40));
}

KV_TEST_MAIN(TestIndependentPageFrame)
#include "tst_independentpageframe.moc"
