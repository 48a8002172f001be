/*
 * Drives a MainWindowBase through its normal, maximised and full-screen states and checks what
 * each switch does to flags and geometry. The tests build their own window, size and place it
 * through one shared helper, and wait until it is exposed before switching. State queries are
 * checked at once, while the geometry that follows a switch is polled for up to two seconds,
 * because a window system may apply it later than the call.
 */
#include "KvTestMain.h"
#include "MainWindowBase.h"

#include <QScreen>

class TestMainWindowBase : public QObject
{
    Q_OBJECT
private slots:
    void maxFillsAvailableAreaAndNormalRestores();
    void fullScreenCoversScreenAndNormalRestores();
    void dragMovesOnlyInNormalState();
    void maxThenFullScreenThenNormalComesBackToNormal();
};

namespace {
// The fixed size sets minimum and maximum to the same 400 by 300, so covering a screen means
// lifting both limits and a return to normal means putting them back.
QRect normalGeometry(MainWindowBase& w)
{
    w.setFixedSize(400, 300);
    w.move(30, 40);
    w.show();
    return w.geometry();
}
} // namespace

void TestMainWindowBase::maxFillsAvailableAreaAndNormalRestores()
{
    MainWindowBase w;
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    const QRect normal = normalGeometry(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isMaxed());
    w.myShowMax();
    QVERIFY(w.isMaxed());
    QVERIFY(!w.isFullScreen());
    const QRect available = w.screen()->availableGeometry();
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), available, 2000);
    w.myShowNormal();
    QVERIFY(!w.isMaxed());
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), normal, 2000);
    // The fixed size is back.
    QCOMPARE(w.minimumSize(), QSize(400, 300));
    QCOMPARE(w.maximumSize(), QSize(400, 300));
}

void TestMainWindowBase::fullScreenCoversScreenAndNormalRestores()
{
    MainWindowBase w;
    const QRect normal = normalGeometry(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.myFullScreen();
    QVERIFY(w.isFullScreen());
    QVERIFY(!w.isMaxed());
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), w.screen()->geometry(), 2000);
    w.myShowNormal();
    QVERIFY(!w.isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), normal, 2000);
}

void TestMainWindowBase::dragMovesOnlyInNormalState()
{
    MainWindowBase w;
    normalGeometry(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.myDragMove(QPoint(70, 80));
    QTRY_COMPARE_WITH_TIMEOUT(w.pos(), QPoint(70, 80), 2000);
    w.myFullScreen();
    const QPoint fullPos = w.pos();
    // Must be ignored rather than kept for later: the return to normal below expects (70, 80), not
    // (5, 5).
    w.myDragMove(QPoint(5, 5));
    QCOMPARE(w.pos(), fullPos);
    w.myShowNormal();
    QTRY_COMPARE_WITH_TIMEOUT(w.pos(), QPoint(70, 80), 2000);
}

void TestMainWindowBase::maxThenFullScreenThenNormalComesBackToNormal()
{
    MainWindowBase w;
    const QRect normal = normalGeometry(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.myShowMax();
    // Entered from the maximised state, so a geometry saved at this moment would be the wrong one
    // to restore.
    w.myFullScreen();
    QVERIFY(w.isFullScreen());
    QVERIFY(!w.isMaxed());
    w.myShowNormal();
    // Not the maximised geometry: the one before either.
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), normal, 2000);
}

KV_TEST_MAIN(TestMainWindowBase)
#include "tst_mainwindowbase.moc"
