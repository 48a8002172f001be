/*
 * Exercises LockDlg, the dialog that hides the client until the session's password is typed,
 * against a live service. One login made before the first test serves the whole run, while init()
 * shows a fresh dialog for each test and data row and cleanup() deletes it. The tests type through
 * simulated keys, mostly by unlockWith(), and read the outcome from the dialog's visibility,
 * result code and error line. Child widgets are looked up anew at each use, so no pointer to them
 * outlives its dialog.
 */
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ServiceFixture.h"
#include "mainframe/LockDlg.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("Admin@123");

// Every message written while it lives, to show that no password reaches a log.
class LogCapture
{
public:
    // A Qt message handler is a plain function with no object behind it, so the lines are static,
    // and a new capture has to drop what an earlier one collected.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler found at construction, so nested captures have to end in reverse
    // order. The collected lines stay readable until the next capture starts.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static bool contains(const QString& text)
    {
        for (const QString& line : s_lines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    // Collects the message without passing it to the previous handler, so nothing logged through
    // Qt is printed while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestLockDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsTheUserReadOnly();
    void rightPasswordEndsTheLock();
    void wrongPasswordKeepsItLocked_data();
    void wrongPasswordKeepsItLocked();
    void errorLineClearsOnTyping();
    void emptyPasswordIsInvalid();
    void escapeAndCloseDoNotUnlock();
    void validator_data();
    void validator();
    void comparison_data();
    void comparison();
    void coversTheWholeWindow_data();
    void coversTheWholeWindow();
    void coversOtherWindowsUntilUnlocked();
    void isTheCurrentLockWhileOpen();

private:
    QLineEdit* passwordEdit() const;
    QLineEdit* userEdit() const;
    QLabel* errorLine() const;
    void unlockWith(const QString& typed);

    // Declared ahead of m_dlg, so a dialog still held when the test object dies is destroyed
    // before the service.
    std::unique_ptr<ServiceFixture> m_service;
    std::unique_ptr<LockDlg> m_dlg;
};

// The user has to exist before the login, and the login has to come before a dialog is built,
// because the tests expect that user's name in it and that user's password to open it. A failure
// here makes Qt Test skip all test functions.
void TestLockDlg::initTestCase()
{
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser(kUser, kPassword));
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(kUser, kPassword, message), int(LibWebCommMgr::LOGIN_SUCCESS));
}

// Logs out while the service that holds the session is still there.
void TestLockDlg::cleanupTestCase()
{
    kvLibWebCommMgr()->logout();
    m_service.reset();
}

void TestLockDlg::init()
{
    m_dlg = std::make_unique<LockDlg>(nullptr);
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TestLockDlg::cleanup()
{
    m_dlg.reset();
}

// The user field and the password field share one object name; being enabled is what tells them
// apart. Null if no enabled field is found.
QLineEdit* TestLockDlg::passwordEdit() const
{
    for (auto* edit : m_dlg->findChildren<QLineEdit*>(QStringLiteral("passwordEdit")))
        if (edit->isEnabled())
            return edit;
    return nullptr;
}

QLineEdit* TestLockDlg::userEdit() const
{
    for (auto* edit : m_dlg->findChildren<QLineEdit*>(QStringLiteral("passwordEdit")))
        if (!edit->isEnabled())
            return edit;
    return nullptr;
}

// Finds the label by its exact place in the dialog. If the layout moves it, this returns null, so
// the rectangle has to follow the layout.
QLabel* TestLockDlg::errorLine() const
{
    for (auto* label : m_dlg->findChildren<QLabel*>())
        if (label->geometry() == QRect(80, 200, 240, 30))
            return label;
    return nullptr;
}

// Clears the field first, because a refused password stays in it: without that, a second try would
// be typed after the first. It confirms with Return; the keypad's Enter is covered by other tests.
void TestLockDlg::unlockWith(const QString& typed)
{
    passwordEdit()->clear();
    QTest::keyClicks(passwordEdit(), typed);
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
}

void TestLockDlg::showsTheUserReadOnly()
{
    QVERIFY(userEdit());
    QCOMPARE(userEdit()->text(), kUser);
    // Typing has to leave the name as it was, which shows that the field refuses input and not
    // merely that it starts with the right text.
    QTest::keyClicks(userEdit(), QStringLiteral("x"));
    QCOMPARE(userEdit()->text(), kUser);
    QCOMPARE(m_dlg->box()->size(), QSize(400, 311));
}

void TestLockDlg::rightPasswordEndsTheLock()
{
    // init() has already shown the dialog; exec() shows it itself as a modal one, so it is hidden
    // first.
    m_dlg->hide();
    LogCapture log;
    // Typed into the running lock, as a user would; if it does not end, the lock is ended
    // by force after a bounded time and the test fails.
    bool forced = false;
    // Queued ahead of exec(), which returns only when the lock ends. A failed check in here leaves
    // just the lambda; the lock then runs until the timer below ends it.
    QTimer::singleShot(0, m_dlg.get(), [this] {
        QVERIFY(QApplication::activeModalWidget() == m_dlg.get());
        QTest::keyClicks(passwordEdit(), kPassword);
        QTest::keyClick(passwordEdit(), Qt::Key_Enter);
    });
    QTimer::singleShot(5000, m_dlg.get(), [this, &forced] {
        forced = true;
        m_dlg->done(QDialog::Rejected);
    });
    QCOMPARE(m_dlg->exec(), int(QDialog::Accepted));
    QVERIFY(!forced);
    QVERIFY(!m_dlg->isVisible());
    QVERIFY(!LogCapture::contains(kPassword));
}

// Each row is a near miss of Admin@123: same length and ending, case alone, one character short,
// one too many. Together they rule out a comparison that ignores case or accepts a prefix.
void TestLockDlg::wrongPasswordKeepsItLocked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("other password") << QStringLiteral("Other@123");
    QTest::newRow("other case") << QStringLiteral("admin@123");
    QTest::newRow("prefix") << QStringLiteral("Admin@12");
    QTest::newRow("one character more") << QStringLiteral("Admin@1234");
}

void TestLockDlg::wrongPasswordKeepsItLocked()
{
    QFETCH(QString, typed);
    LogCapture log;
    unlockWith(typed);
    QVERIFY(m_dlg->isVisible());
    // A dialog that has not finished reports 0, the value of Rejected, so this shows that it was
    // not accepted.
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    QCOMPARE(errorLine()->text(), QStringLiteral("Password error!"));
    QCOMPARE(passwordEdit()->text(), typed);
    QVERIFY(passwordEdit()->hasFocus());
    QVERIFY(!LogCapture::contains(typed));
    QVERIFY(!LogCapture::contains(kPassword));

    // The right one still unlocks after a wrong one.
    unlockWith(kPassword);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
}

void TestLockDlg::errorLineClearsOnTyping()
{
    unlockWith(QStringLiteral("Wrong@1"));
    QCOMPARE(errorLine()->text(), QStringLiteral("Password error!"));
    // Deleting every character keeps the line.
    passwordEdit()->selectAll();
    // Emptying the field changes its text too, so what clears the error line is new text that is
    // not empty, not just a change.
    QTest::keyClick(passwordEdit(), Qt::Key_Backspace);
    QCOMPARE(passwordEdit()->text(), QString());
    QCOMPARE(errorLine()->text(), QStringLiteral("Password error!"));
    // Typing again clears it.
    QTest::keyClicks(passwordEdit(), QStringLiteral("A"));
    QCOMPARE(errorLine()->text(), QString());
}

void TestLockDlg::emptyPasswordIsInvalid()
{
    // With nothing typed the dialog answers with a text of its own, not the one for a wrong
    // password. The key goes to the dialog, yet the focus ends in the password field.
    QTest::keyClick(m_dlg.get(), Qt::Key_Enter);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(errorLine()->text(), QStringLiteral("Password is Invalid"));
    QVERIFY(passwordEdit()->hasFocus());
}

// A plain QDialog ends on Escape and on close(). Both are tried here, Escape also from inside the
// password field; close() returning false means the dialog refused the close event.
void TestLockDlg::escapeAndCloseDoNotUnlock()
{
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QVERIFY(m_dlg->isVisible());
    QTest::keyClick(passwordEdit(), Qt::Key_Escape);
    QVERIFY(m_dlg->isVisible());
    QVERIFY(!m_dlg->close());
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

void TestLockDlg::validator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // 31 characters, more than the 16 the field holds, so two rows type them as 16 and 15.
    const QString punctuation = QStringLiteral("~!@#$%^&*()-_=+\\|{}[];:'\",<.>/?");
    QTest::newRow("letters and digits") << QStringLiteral("Abc123") << QStringLiteral("Abc123");
    QTest::newRow("punctuation, first half") << punctuation.left(16) << punctuation.left(16);
    QTest::newRow("punctuation, second half") << punctuation.mid(16) << punctuation.mid(16);
    QTest::newRow("at most 16") << QStringLiteral("abcdefghijklmnopq") << QStringLiteral("abcdefghijklmnop");
    QTest::newRow("no space") << QStringLiteral("ab cd") << QStringLiteral("abcd");
    QTest::newRow("no backtick") << QStringLiteral("ab`cd") << QStringLiteral("abcd");
    QTest::newRow("no non-ASCII letter") << QStringLiteral("p\u00e4ss") << QStringLiteral("pss");
}

// A refused character is dropped alone and the ones after it still enter: "ab cd" ends as "abcd".
// Of the 17 letters a to q, the q is refused.
void TestLockDlg::validator()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // One key press per character, with its text, as a keyboard would send it.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, passwordEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(passwordEdit()->text(), kept);
}

void TestLockDlg::comparison_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("same");

    QTest::newRow("same") << kPassword << kPassword << true;
    QTest::newRow("other case") << QStringLiteral("admin@123") << kPassword << false;
    QTest::newRow("longer") << QStringLiteral("Admin@1234") << kPassword << false;
    // Two empty strings are equal, yet the expected answer is false: without a session password
    // nothing matches.
    QTest::newRow("no session, empty typed") << QString() << QString() << false;
    QTest::newRow("no session") << kPassword << QString() << false;
}

void TestLockDlg::comparison()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(bool, same);
    QCOMPARE(LockDlg::isSessionPassword(typed, current), same);
}

void TestLockDlg::coversTheWholeWindow_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("1366 x 768 main window") << QSize(1138, 640);
    QTest::newRow("1920 x 1080 main window") << QSize(1600, 900);
}

void TestLockDlg::coversTheWholeWindow()
{
    // The lock hides the client: an opaque layer of the window's size, the box in its middle.
    QFETCH(QSize, windowSize);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(windowSize);
    // Away from the screen's origin, so a lock that ignored the window's position would fail the
    // geometry check.
    window.move(20, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    LockDlg lock(&window);
    lock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lock));
    QCOMPARE(lock.frameGeometry(), window.frameGeometry());
    QCOMPARE(lock.box()->size(), LockDlg::boxSize());
    QCOMPARE(lock.box()->geometry().center(), lock.rect().center());
    QCOMPARE(lock.windowModality(), Qt::ApplicationModal);
    // Opaque: the corners far from the box show the layer's colour, not the window.
    const QImage picture = lock.grab().toImage();
    // Two opposite corners are compared with each other, so the test does not depend on which
    // colour the layer has.
    const QColor corner = picture.pixelColor(2, 2);
    QCOMPARE(corner.alpha(), 255);
    QCOMPARE(picture.pixelColor(picture.width() - 3, picture.height() - 3), corner);
}

void TestLockDlg::coversOtherWindowsUntilUnlocked()
{
    QWidget detached;
    detached.resize(640, 360);
    auto* content = new QLabel(QStringLiteral("live video"), &detached);
    content->setGeometry(detached.rect());
    detached.show();
    QVERIFY(QTest::qWaitForWindowExposed(&detached));

    // The null entry has to be skipped: one cover is expected for the two entries.
    m_dlg->coverWindows({&detached, nullptr});
    const auto covers = detached.findChildren<QWidget*>(QStringLiteral("lockCover"));
    QCOMPARE(covers.size(), 1);
    QVERIFY(covers.first()->isVisible());
    QCOMPARE(covers.first()->geometry(), detached.rect());
    // In front of every other child: a click anywhere lands on the layer.
    QCOMPARE(detached.childAt(detached.rect().center()), covers.first());

    unlockWith(kPassword);
    // Waits with the event loop running, since the covers need not be gone the moment the dialog
    // closes. The same point then hits the label again.
    QTRY_VERIFY_WITH_TIMEOUT(detached.findChildren<QWidget*>(QStringLiteral("lockCover")).isEmpty(), 2000);
    QCOMPARE(detached.childAt(detached.rect().center()), content);
}

void TestLockDlg::isTheCurrentLockWhileOpen()
{
    QCOMPARE(LockDlg::current(), m_dlg.get());
    unlockWith(kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->isVisible(), 2000);
    // The dialog object still exists here, held by m_dlg, so current() follows whether the lock is
    // open and not whether the object lives.
    QCOMPARE(LockDlg::current(), nullptr);
}

KV_TEST_MAIN(TestLockDlg)
#include "tst_lockdlg.moc"
