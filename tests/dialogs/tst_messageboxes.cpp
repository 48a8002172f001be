#include "CMessageBox.h"
#include "KvTestMain.h"
#include "KvTipMessageBox.h"
#include "ModalAnswerer.h"
#include "SkinMgr.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs action on the next modal box, then makes sure that box ends: when it is still
// open after a bounded time, it is closed and forcedClose() turns true.
class ModalDriver : public QObject
{
public:
    void whenShown(std::function<void(QDialog*)> action)
    {
        m_action = std::move(action);
        m_polls = 0;
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }
    bool acted() const { return !m_box.isNull() || m_done; }
    bool forcedClose() const { return m_forced; }

private:
    void poll()
    {
        ++m_polls;
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!m_done && modal && modal->isVisible()) {
            m_done = true;
            m_box = modal;
            m_polls = 0;
            m_action(modal);
            return;
        }
        if (m_polls > 100) {
            m_timer.stop();
            if (modal) {
                m_forced = true;
                modal->done(QDialog::Rejected);
            }
        }
    }

    QTimer m_timer;
    std::function<void(QDialog*)> m_action;
    QPointer<QDialog> m_box;
    int m_polls = 0;
    bool m_done = false;
    bool m_forced = false;
};

const QString kAlarmText = QStringLiteral("Camera 1: motion detected");

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void promptResultFollowsTheWayOut_data();
    void promptResultFollowsTheWayOut();
    void longAlarmTextWrapsInItsWidth();
    void promptLiesOverTheMainWindow_data();
    void promptLiesOverTheMainWindow();
    void tipBoxEnds_data();
    void tipBoxEnds();
    void tipBoxAnswersTheKeyboard_data();
    void tipBoxAnswersTheKeyboard();
    void tipBoxTextsUseTheSkinTextColour();
    void tipBoxDragsOutsideTheCloseStrip_data();
    void tipBoxDragsOutsideTheCloseStrip();
};

void TestMessageBoxes::promptResultFollowsTheWayOut_data()
{
    QTest::addColumn<QString>("button"); // empty: Escape
    QTest::addColumn<bool>("later");
    QTest::addColumn<int>("result");

    QTest::newRow("Prompt later") << QString::fromLatin1(CMessageBox::kLaterButtonName) << true
                                  << int(CMessageBox::PromptLater);
    QTest::newRow("Close prompt") << QString::fromLatin1(CMessageBox::kClosePromptButtonName) << false
                                  << int(CMessageBox::ClosePrompt);
    QTest::newRow("close button") << QString::fromLatin1(CMessageBox::kCloseButtonName) << false
                                  << int(CMessageBox::NoChoice);
    QTest::newRow("Escape") << QString() << false << int(CMessageBox::NoChoice);
}

void TestMessageBoxes::promptResultFollowsTheWayOut()
{
    QFETCH(QString, button);
    QFETCH(bool, later);
    QFETCH(int, result);

    CMessageBox box;
    ModalDriver driver;
    driver.whenShown([button](QDialog* modal) {
        if (button.isEmpty()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        auto* pressed = modal->findChild<QPushButton*>(button);
        QVERIFY2(pressed, qPrintable(button));
        QVERIFY(pressed->isVisible());
        pressed->click();
    });
    QCOMPARE(box.execPrompt(kAlarmText), later);
    QVERIFY(driver.acted());
    QVERIFY2(!driver.forcedClose(), "the box stayed open");
    QCOMPARE(box.promptResult(), result);
}

void TestMessageBoxes::longAlarmTextWrapsInItsWidth()
{
    const QString message = QStringLiteral("Device \"Warehouse north gate\" channel 3: video loss, "
                                           "motion and line crossing alarms raised");
    CMessageBox box;
    QLabel* label = nullptr;
    ModalDriver driver;
    driver.whenShown([&](QDialog* modal) {
        for (auto* candidate : modal->findChildren<QLabel*>())
            if (candidate->text() == message)
                label = candidate;
        if (label) {
            const QFontMetrics metrics(label->font());
            QVERIFY2(metrics.horizontalAdvance(message) > 380, "the message fits on one line");
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, 380, 1000), Qt::TextWordWrap, message);
            QCOMPARE(label->width(), 380);
            QVERIFY(label->wordWrap());
            QVERIFY(label->geometry().right() < modal->width());
            // Every wrapped line lies inside the label, above the buttons.
            QVERIFY2(wrapped.height() <= label->height(),
                     qPrintable(QStringLiteral("%1 > %2").arg(wrapped.height()).arg(label->height())));
            QVERIFY(label->geometry().bottom() < 137);
        }
        modal->findChild<QPushButton*>(QString::fromLatin1(CMessageBox::kClosePromptButtonName))->click();
    });
    QVERIFY(!box.execPrompt(message));
    QVERIFY(label);
    QVERIFY(!driver.forcedClose());
}

void TestMessageBoxes::promptLiesOverTheMainWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");
    const QRect small(0, 0, 1366, 728);
    QTest::newRow("centred over a window on the right")
        << QRect(600, 100, 700, 500) << small << QPoint(730, 235);
    QTest::newRow("window on the second screen")
        << QRect(2000, 100, 1600, 900) << QRect(1920, 0, 1920, 1040) << QPoint(2580, 435);
    QTest::newRow("kept on the screen when the window hangs off it")
        << QRect(-400, 500, 600, 500) << small << QPoint(0, 498);
    QTest::newRow("no screen known") << QRect(0, 0, 1138, 640) << QRect() << QPoint(349, 205);
}

void TestMessageBoxes::promptLiesOverTheMainWindow()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CMessageBox::placeOver(QSize(440, 230), window, screen), topLeft);
}

void TestMessageBoxes::tipBoxEnds_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Ok") << QStringLiteral("okBtn") << int(QDialog::Accepted);
    QTest::newRow("close") << QStringLiteral("close") << int(QDialog::Rejected);
}

void TestMessageBoxes::tipBoxEnds()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    KvTipMessageBox box(QStringLiteral("KvClient"), QStringLiteral("The local service is not running."));
    ModalAnswerer answerer;
    answerer.pressWhenShown(button);
    QCOMPARE(box.exec(), result);
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
}

void TestMessageBoxes::tipBoxAnswersTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Return -> Ok") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter -> Ok") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestMessageBoxes::tipBoxAnswersTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, result);
    KvTipMessageBox box(QStringLiteral("KvClient"), QStringLiteral("The local service is not running."));
    ModalDriver driver;
    driver.whenShown([key](QDialog* modal) {
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key(key));
    });
    QCOMPARE(box.exec(), result);
    QVERIFY(driver.acted());
    QVERIFY(!driver.forcedClose());
}

void TestMessageBoxes::tipBoxTextsUseTheSkinTextColour()
{
    KvTipMessageBox box(QStringLiteral("KvClient"), QStringLiteral("The local service is not running."));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QColor expected(SkinMgr::oneLevelTextColor());
    QVERIFY(expected.isValid());
    for (const char* name : {"title", "text"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
    }
}

void TestMessageBoxes::tipBoxDragsOutsideTheCloseStrip_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("drags");

    QTest::newRow("middle") << QPoint(200, 120) << true;
    QTest::newRow("left edge") << QPoint(0, 5) << true;
    QTest::newRow("last pixel before the strip") << QPoint(440 - 33, 100) << true;
    QTest::newRow("first pixel of the strip") << QPoint(440 - 32, 100) << false;
    QTest::newRow("right edge") << QPoint(439, 200) << false;
}

void TestMessageBoxes::tipBoxDragsOutsideTheCloseStrip()
{
    QFETCH(QPoint, press);
    QFETCH(bool, drags);

    KvTipMessageBox box(QStringLiteral("KvClient"), QStringLiteral("The local service is not running."));
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), QSize(440, 228));
    const QPoint start = box.pos();
    const QPoint step(50, 20);

    sendMouse(&box, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseMove, press + step, Qt::NoButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseButtonRelease, press + step, Qt::LeftButton, Qt::NoButton);
    const QPoint expected = drags ? start + step : start;
    QTRY_COMPARE_WITH_TIMEOUT(box.pos(), expected, 2000);

    // Once released, a press that starts no drag (in the close strip) moves nothing.
    const QPoint inStrip(435, 100);
    sendMouse(&box, QEvent::MouseButtonPress, inStrip, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseMove, inStrip - step, Qt::NoButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseButtonRelease, inStrip - step, Qt::LeftButton, Qt::NoButton);
    QTest::qWait(50);
    QCOMPARE(box.pos(), expected);
}

KV_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
