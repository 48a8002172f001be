#include "HomePageMenuBtn.h"
#include "KvTestMain.h"
#include "TabBtnWidget.h"

#include <QPushButton>
#include <QSignalSpy>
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

private:
    QWidget* m_window = nullptr;
    TabBtnWidget* m_strip = nullptr;
    QPushButton* m_home = nullptr;
    HomePageMenuBtn* m_live = nullptr;
    HomePageMenuBtn* m_playback = nullptr;
};

void TestTabStrip::init()
{
    m_window = new QWidget;
    m_window->resize(900, 500);
    m_strip = new TabBtnWidget(m_window);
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
    m_live->hide();
    m_playback = new HomePageMenuBtn(QStringLiteral("Playback"), QStringLiteral("playbackMenuBtn"), m_window);
    m_playback->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestTabStrip::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestTabStrip::insertFindRemove()
{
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
    QCOMPARE(m_strip->currentTabBtn(), m_home);
    m_strip->insertTabBtn(m_live);
    m_strip->insertTabBtn(m_playback);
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
    QTest::mousePress(m_live, Qt::LeftButton, {}, start);
    QTest::mouseMove(m_live, start + QPoint(10, 30));
    QTest::mouseMove(m_live, outside);
    QTest::mouseRelease(m_live, Qt::LeftButton, {}, outside);
    QCOMPARE(dragged.count(), 1);
    QCOMPARE(clicked.count(), 0);
}

void TestTabStrip::dropInsideStripIsNoDragOut()
{
    m_strip->insertTabBtn(m_live);
    QSignalSpy dragged(m_live, &HomePageMenuBtn::dragOuted);
    QSignalSpy clicked(m_live, &QPushButton::clicked);
    const QPoint start(20, m_live->height() / 2);
    QTest::mousePress(m_live, Qt::LeftButton, {}, start);
    QTest::mouseMove(m_live, start + QPoint(40, 0));
    QTest::mouseRelease(m_live, Qt::LeftButton, {}, start + QPoint(40, 0));
    QCOMPARE(dragged.count(), 0);
    // A plain click is a click.
    const int before = clicked.count();
    QTest::mouseClick(m_live, Qt::LeftButton, {}, start);
    QCOMPARE(clicked.count(), before + 1);
    QCOMPARE(dragged.count(), 0);
}

KV_TEST_MAIN(TestTabStrip)
#include "tst_tabstrip.moc"
