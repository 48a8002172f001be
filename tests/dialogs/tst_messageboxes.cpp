#include "KvTestMain.h"
#include "ModalAnswerer.h"
#include "ScopedTranslation.h"
#include "SkinMgr.h"
#include "dialogs/CMessageBox.h"
#include "dialogs/KvTipMessageBox.h"
#include "mainframe/LockDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// The alarm prompt that is shown, if any: it is a window of its own, never modal.
CMessageBox* shownBox()
{
    // The list also holds hidden windows, hence the check for visibility.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs action on the next modal box (or shown alarm prompt), then makes sure that box
// ends: when it is still open after a bounded time, it is closed and forcedClose() turns
// true.
class ModalDriver : public QObject
{
public:
    // Call this before exec() or execPrompt(): those block, and the timer fires in the event loop
    // they run. A driver serves one box only, since m_done is never cleared.
    void whenShown(std::function<void(QDialog*)> action)
    {
        m_action = std::move(action);
        m_polls = 0;
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }
    // Stays true after the box is destroyed, when m_box turns null, because m_done remains set.
    bool acted() const { return !m_box.isNull() || m_done; }
    bool forcedClose() const { return m_forced; }

private:
    void poll()
    {
        ++m_polls;
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The alarm prompt is not modal, so activeModalWidget() does not return it and it has to
        // be looked up separately.
        if (!modal)
            modal = shownBox();
        if (!m_done && modal && modal->isVisible()) {
            // Set before the action runs: an action that processes events can let the timer call
            // poll() again, and the action would then run twice.
            m_done = true;
            m_box = modal;
            // The count starts afresh, so the box gets the full time to end after the action: 101
            // polls of 20 ms, about 2 seconds.
            m_polls = 0;
            m_action(modal);
            return;
        }
        // The same limit applies to waiting for a box. If none appears in that time the timer just
        // stops, and acted() stays false.
        if (m_polls > 100) {
            m_timer.stop();
            // Null when the box has ended by itself. Otherwise done() makes the blocked call
            // return, so that a failing test ends instead of hanging.
            if (modal) {
                m_forced = true;
                modal->done(QDialog::Rejected);
            }
        }
    }

    QTimer m_timer;
    std::function<void(QDialog*)> m_action;
    QPointer<QDialog> m_box;
    // Counts polls since whenShown(), and from the action on, polls since the action.
    int m_polls = 0;
    bool m_done = false;
    bool m_forced = false;
};

const QString kAlarmText = QStringLiteral("Camera 1: motion detected");

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The global position is worked out at the time of the call, so local counts from where the
    // widget is now, even after a drag has moved it.
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void promptResultFollowsTheWayOut_data();
    void promptResultFollowsTheWayOut();
    void longAlarmTextWrapsInItsWidth();
    void promptLiesOverTheMainWindow_data();
    void promptLiesOverTheMainWindow();
    void onePromptForManyAlarms();
    void moreAlarmsTextIsTranslated_data();
    void moreAlarmsTextIsTranslated();
    void promptLeavesTheMainWindowAtWork();
    void promptLaterGathersForAQuietPeriod();
    void lockHidesTheOpenPrompt_data();
    void lockHidesTheOpenPrompt();
    void tipBoxEnds_data();
    void tipBoxEnds();
    void tipBoxAnswersTheKeyboard_data();
    void tipBoxAnswersTheKeyboard();
    void tipBoxTextsUseTheSkinTextColour();
    void tipBoxDragsOutsideTheCloseStrip_data();
    void tipBoxDragsOutsideTheCloseStrip();

private:
    // Installing a translator does not hand over ownership, so it is a member and lives as long as
    // the tests run.
    QTranslator m_english;
};

void TestMessageBoxes::promptResultFollowsTheWayOut_data()
{
    QTest::addColumn<QString>("button"); // empty: Escape
    QTest::addColumn<bool>("later");
    QTest::addColumn<int>("result");

    // Only "Prompt later" makes execPrompt() return true. The other three ways return false, and
    // promptResult() tells a pressed "Close prompt" from a box that was closed without a choice.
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
            // The keyboard reaches the prompt once the user has clicked into it.
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        auto* pressed = modal->findChild<QPushButton*>(button);
        // A failed check only leaves this lambda. The prompt stays open until the driver closes
        // it, so execPrompt() still returns.
        QVERIFY2(pressed, qPrintable(button));
        QVERIFY(pressed->isVisible());
        pressed->click();
    });
    // The driver acts while this call blocks, so its state can be read only afterwards.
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
        // Without a matching label the checks are skipped but the button is still pressed. The
        // null label then fails the test once execPrompt() has returned.
        if (label) {
            const QFontMetrics metrics(label->font());
            // Guards the test itself: with a font so narrow that the text fits on one line,
            // nothing would have to wrap.
            QVERIFY2(metrics.horizontalAdvance(message) > 380, "the message fits on one line");
            // Measures how high the text becomes when wrapped at 380 pixels in the label's own
            // font; the height of 1000 only gives it room.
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
    // Centred on both axes: 600 + (700 - 440) / 2 = 730 and 100 + (500 - 230) / 2 = 235.
    QTest::newRow("centred over a window on the right")
        << QRect(600, 100, 700, 500) << small << QPoint(730, 235);
    // The screen starts at x = 1920, so positions are in desktop coordinates: 2000 + (1600 - 440)
    // / 2 = 2580.
    QTest::newRow("window on the second screen")
        << QRect(2000, 100, 1600, 900) << QRect(1920, 0, 1920, 1040) << QPoint(2580, 435);
    // Centring would give (-320, 635). The left edge is raised to 0, and the top is lowered to 728
    // - 230 = 498, the last position at which the box still fits.
    QTest::newRow("kept on the screen when the window hangs off it")
        << QRect(-400, 500, 600, 500) << small << QPoint(0, 498);
    // An empty screen rectangle sets no limits, so the plain centre remains: (1138 - 440) / 2 =
    // 349 and (640 - 230) / 2 = 205.
    QTest::newRow("no screen known") << QRect(0, 0, 1138, 640) << QRect() << QPoint(349, 205);
}

void TestMessageBoxes::promptLiesOverTheMainWindow()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CMessageBox::placeOver(QSize(440, 230), window, screen), topLeft);
}

void TestMessageBoxes::initTestCase()
{
    // English as the client runs it: its translation file holds the plural forms.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    QVERIFY2(m_english.load(QStringLiteral("kvclient_en"), folder), qPrintable(folder));
    QVERIFY(QCoreApplication::installTranslator(&m_english));
    // A round answered with "Prompt later" must not hold the next test's prompt for long.
    CMessageBox::setQuietPeriod(300);
}

void TestMessageBoxes::cleanup()
{
    // A failed test leaves no prompt open for the next one.
    if (CMessageBox* box = CMessageBox::shownPrompt())
        box->findChild<QPushButton*>(QString::fromLatin1(CMessageBox::kClosePromptButtonName))->click();
    // A test that set a longer period may have failed before putting this value back.
    CMessageBox::setQuietPeriod(300);
}

namespace {

// Raises the alarms through the client's one prompt and waits, bounded, for it.
QList<QFuture<bool>> raiseAlarms(const QStringList& texts)
{
    // Returns at once with one future per text, in the same order. Waiting for the box is left to
    // promptShown().
    QList<QFuture<bool>> answers;
    for (const QString& text : texts)
        answers.append(CMessageBox::promptAlarm(text));
    return answers;
}

bool promptShown()
{
    // Handles events while it waits, and gives false after 5 seconds. The pointer is tested first
    // because there may be no prompt yet.
    return QTest::qWaitFor(
        [] { return CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->isVisible(); }, 5000);
}

void press(CMessageBox* box, const char* button)
{
    auto* pressed = box->findChild<QPushButton*>(QString::fromLatin1(button));
    // A failure here returns only from this helper: the test is marked as failed, but its caller
    // goes on.
    QVERIFY(pressed && pressed->isVisible());
    QTest::mouseClick(pressed, Qt::LeftButton);
}

void expectAnswers(const QList<QFuture<bool>>& answers, bool later)
{
    for (const QFuture<bool>& answer : answers) {
        // The wait must come before result(), which blocks until the future is finished and would
        // stop the event loop that has to deliver the answer.
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 5000);
        QCOMPARE(answer.result(), later);
    }
}

} // namespace

void TestMessageBoxes::onePromptForManyAlarms()
{
    const QList<QFuture<bool>> answers =
        raiseAlarms({QStringLiteral("Device 09 Bike shelter: Motion detection"),
                     QStringLiteral("Device 01 Entrance: Video loss"),
                     QStringLiteral("Device 05 Loading bay: Motion detection")});
    QVERIFY(promptShown());
    int shown = 0;
    // Counts the windows themselves, because shownPrompt() returns a single box and could not
    // reveal a second one.
    for (QWidget* window : QApplication::topLevelWidgets())
        shown += qobject_cast<CMessageBox*>(window) && window->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    CMessageBox* box = CMessageBox::shownPrompt();
    // The newest alarm is the one spelled out and the earlier ones are only counted, so three
    // alarms read as one text "and 2 more".
    QCOMPARE(box->message(), QStringLiteral("Device 05 Loading bay: Motion detection"));
    QCOMPARE(box->moreText(), QStringLiteral("and 2 more alarms"));
    auto* more = box->findChild<QLabel*>(QString::fromLatin1(CMessageBox::kMoreLabelName));
    QVERIFY(more && more->isVisible());
    QVERIFY(more->geometry().bottom() < 137);
    // Showing the prompt answers nothing; the futures stay open until a button is pressed.
    for (const QFuture<bool>& answer : answers)
        QVERIFY(!answer.isFinished());

    // One more while it is open: the same box, one more counted.
    QList<QFuture<bool>> all = answers;
    all.append(CMessageBox::promptAlarm(QStringLiteral("Device 10 Gate: Motion detection")));
    QCOMPARE(CMessageBox::shownPrompt(), box);
    QCOMPARE(box->message(), QStringLiteral("Device 10 Gate: Motion detection"));
    QCOMPARE(box->moreText(), QStringLiteral("and 3 more alarms"));

    press(box, CMessageBox::kClosePromptButtonName);
    // One press answers all four alarms, including the one that came while the box was open.
    expectAnswers(all, false);
    QVERIFY(!CMessageBox::shownPrompt());
}

void TestMessageBoxes::moreAlarmsTextIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("more");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringLiteral("") << 0 << QStringLiteral("");
    QTest::newRow("en, one") << QStringLiteral("en") << 1 << QStringLiteral("and 1 more alarm");
    QTest::newRow("en, many") << QStringLiteral("en") << 12 << QStringLiteral("and 12 more alarms");
    QTest::newRow("de, one") << QStringLiteral("de") << 1 << QStringLiteral("und 1 weiterer Alarm");
    QTest::newRow("de, many") << QStringLiteral("de") << 3 << QStringLiteral("und 3 weitere Alarme");
    QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << 3 << QStringLiteral("另有 3 条报警");
}

void TestMessageBoxes::moreAlarmsTextIsTranslated()
{
    QFETCH(QString, language);
    QFETCH(int, more);
    QFETCH(QString, text);
    // A named object, so that it still exists when the text is requested below. A temporary would
    // be destroyed at the end of its own statement.
    const KvTest::ScopedTranslation translation(language);
    QVERIFY2(translation.isReady(), qPrintable(translation.folder()));
    QCOMPARE(CMessageBox::moreAlarmsText(more), text);
}

void TestMessageBoxes::promptLeavesTheMainWindowAtWork()
{
    // The operator types in a field of the main window when an alarm comes.
    QWidget main;
    main.setObjectName(QStringLiteral("mainFrameUI"));
    main.setGeometry(40, 30, 700, 520);
    auto* edit = new QLineEdit(&main);
    // The field and the button must stay clear of the prompt: a box 230 high, centred in 520,
    // covers 145 to 375, while these lie at 20 to 50 and 460 to 490.
    edit->setGeometry(20, 20, 300, 30);
    auto* button = new QPushButton(QStringLiteral("Search"), &main);
    button->setGeometry(20, 460, 120, 30);
    QSignalSpy clicks(button, &QPushButton::clicked);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Types the first half of "Lobby"; the rest follows once the prompt is open, to show that
    // typing is not interrupted.
    QTest::keyClicks(edit, QStringLiteral("Lob"));

    const QList<QFuture<bool>> answers = raiseAlarms({QStringLiteral("Device 01 Lobby: Motion detection")});
    QVERIFY(promptShown());
    CMessageBox* box = CMessageBox::shownPrompt();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(!box->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Over the main window, not the middle of the screen.
    QVERIFY(main.frameGeometry().contains(box->frameGeometry()));
    const QPoint offCentre = box->frameGeometry().center() - main.frameGeometry().center();
    // One pixel of difference is allowed, as centres are rounded to whole pixels.
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QString::number(offCentre.x())));

    // Keystrokes go where the user types, through the window that has the focus.
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Sent to the focused window and not straight to the field: if the prompt had taken the focus,
    // the letters would go astray and the text would stay "Lob".
    for (const char c : {'b', 'y'})
        QTest::keyClick(QGuiApplication::focusWindow(), c);
    QCOMPARE(edit->text(), QStringLiteral("Lobby"));
    // A click beside the prompt reaches the window under it.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(box->isVisible());

    // Clicked into, the prompt takes the keyboard: Escape closes it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20));
    // Activation after the click may arrive late, and Escape must not be sent to the main window.
    QTRY_COMPARE(QApplication::activeWindow(), box);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    expectAnswers(answers, false);
    QVERIFY(!box->isVisible() || !CMessageBox::shownPrompt());
}

void TestMessageBoxes::promptLaterGathersForAQuietPeriod()
{
    constexpr int kQuiet = 1500;
    // Longer than the usual 300 ms, so that the pause is long enough to be told from ordinary
    // delays.
    CMessageBox::setQuietPeriod(kQuiet);
    const QList<QFuture<bool>> first = raiseAlarms({QStringLiteral("Device 01 Entrance: Motion detection")});
    QVERIFY(promptShown());
    press(CMessageBox::shownPrompt(), CMessageBox::kLaterButtonName);
    // Started after the press, so it reads slightly less than the real pause. The check below
    // therefore accepts 50 ms less than kQuiet.
    QElapsedTimer sinceLater;
    sinceLater.start();
    expectAnswers(first, true);

    // Alarms right after "Prompt later" bring no prompt back; they are gathered.
    const QList<QFuture<bool>> gathered =
        raiseAlarms({QStringLiteral("Device 01 Lobby: Video loss"),
                     QStringLiteral("Device 08 Parking: Motion detection")});
    QCoreApplication::processEvents();
    QVERIFY(!CMessageBox::shownPrompt());
    // Waits up to 5 seconds, well beyond the quiet period of 1.5 seconds.
    QVERIFY(promptShown());
    QVERIFY2(sinceLater.elapsed() >= kQuiet - 50, qPrintable(QString::number(sinceLater.elapsed())));
    CMessageBox* box = CMessageBox::shownPrompt();
    QCOMPARE(box->message(), QStringLiteral("Device 08 Parking: Motion detection"));
    // Two alarms were gathered, so one is counted. The first alarm has had its answer and is not
    // counted again.
    QCOMPARE(box->moreText(), QStringLiteral("and 1 more alarm"));
    press(box, CMessageBox::kClosePromptButtonName);
    expectAnswers(gathered, false);
    CMessageBox::setQuietPeriod(300);
}

void TestMessageBoxes::lockHidesTheOpenPrompt_data()
{
    QTest::addColumn<bool>("screenLock"); // else a question box of the client
    QTest::newRow("screen lock") << true;
    QTest::newRow("modal question") << false;
}

void TestMessageBoxes::lockHidesTheOpenPrompt()
{
    QFETCH(bool, screenLock);
    const QList<QFuture<bool>> before = raiseAlarms({QStringLiteral("Device 02 Server room: Video loss")});
    QVERIFY(promptShown());
    CMessageBox* box = CMessageBox::shownPrompt();

    // The lock (or a question that must be answered first) opens over the prompt: the
    // prompt goes, nothing of it can be answered and it covers nothing.
    QDialog* holder = nullptr;
    if (screenLock) {
        holder = new LockDlg(nullptr);
    } else {
        holder = new QDialog;
        holder->setWindowModality(Qt::ApplicationModal);
        holder->resize(440, 230);
    }
    // Shown with show() rather than exec(), which would block here and keep the test from raising
    // the next alarm.
    holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder));
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 5000);
    // This alarm arrives while the prompt is held back. It must bring up no box, yet must not be
    // lost either.
    const QList<QFuture<bool>> during = raiseAlarms({QStringLiteral("Device 05 Goods in: Motion detection")});
    QCoreApplication::processEvents();
    QVERIFY(!CMessageBox::shownPrompt());

    holder->accept();
    delete holder;
    QVERIFY(promptShown());
    QCOMPARE(CMessageBox::shownPrompt()->message(), QStringLiteral("Device 05 Goods in: Motion detection"));
    // The alarm from before the lock was hidden without an answer, so it still counts beside the
    // newer one.
    QCOMPARE(CMessageBox::shownPrompt()->moreText(), QStringLiteral("and 1 more alarm"));
    press(CMessageBox::shownPrompt(), CMessageBox::kLaterButtonName);
    // Hiding the prompt settled nothing, so a single press now answers the alarms from before and
    // during the lock.
    expectAnswers(before + during, true);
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
    // Arranged before exec(), which does not return until the box ends.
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
        // Keys go to the focused child, as they would for a user. One that the child does not
        // handle passes up to the dialog, which is also the target when nothing has the focus.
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
    // An invalid colour would leave nothing meaningful to compare the labels with.
    QVERIFY(expected.isValid());
    for (const char* name : {"title", "text"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        // WindowText is the palette role that QLabel draws its text in.
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
    }
}

void TestMessageBoxes::tipBoxDragsOutsideTheCloseStrip_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("drags");

    QTest::newRow("middle") << QPoint(200, 120) << true;
    QTest::newRow("left edge") << QPoint(0, 5) << true;
    // Pins the border to the pixel: x = 407 still drags and x = 408 does not, so the strip covers
    // the last 32 columns, 408 to 439.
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
    QVERIFY(KvTest::drainPostedEvents());
    QCOMPARE(box.pos(), expected);
}

KV_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
