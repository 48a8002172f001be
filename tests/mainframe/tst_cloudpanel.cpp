/*
 * Drives the cloud login panel through its own widgets against a service that runs for the whole
 * class. A test builds a main window with its title bar, fills in the form, clicks, and waits in
 * the event loop for the panel's signals before it reads pages, labels, notices and the title bar
 * button. The saved login record and the ini file on disk are shared between tests, so both are
 * reset before each one. What a new title bar does depends on them, which is why they must be in
 * place before it is built.
 */
#include "CornerNotices.h"
#include "KvTestMain.h"
#include "MainWindowBase.h"
#include "NyLoginImplement.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "UserLoginRecord.h"
#include "mainframe/LoginUserPage.h"
#include "mainframe/NyLoginWnd.h"
#include "mainframe/TitleBarUI.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// An upper bound, not a delay: the waits that use it end as soon as their condition holds.
constexpr int kLoginWaitMs = 8000;
const QString kPassword = QStringLiteral("Cloud#Pass123");

QString loggedInText()
{
    return ParamsMgr::p2pDisplay() + QStringLiteral(" has been logged in");
}

QString notLoggedInText()
{
    return ParamsMgr::p2pDisplay() + QStringLiteral(" not logged in");
}

// A main window with its title bar, which owns the cloud panel.
struct Shell
{
    // The window is built but not shown, so a test that needs real positions or mouse clicks must
    // show it first. A saved record with automatic login starts its login while the bar is being
    // built.
    Shell()
    {
        window.setFixedSize(900, 300);
        bar = new TitleBarUI(&window);
        bar->setGeometry(0, 0, 900, 40);
    }
    NyLoginWnd* panel() const { return bar->nyLoginWnd(); }
    MainWindowBase window;
    TitleBarUI* bar = nullptr;
};

void fillForm(NyLoginWnd* panel, const QString& user, const QString& password)
{
    panel->userEdit()->setText(user);
    panel->passwordEdit()->setText(password);
}

// Paints the picture widget onto a transparent image. The flags leave out the window background,
// so a pixel the widget does not paint keeps alpha 0 and the shape can be read from the alpha
// values. The panel must contain a LoginUserPage, as the search result is used at once.
QImage renderedPicture(NyLoginWnd* panel)
{
    auto* picture = panel->findChild<LoginUserPage*>();
    QImage image(picture->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    picture->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// PNG is lossless, so the colour can be compared exactly after it has been decoded again.
QByteArray squarePng(const QColor& colour)
{
    QImage square(66, 66, QImage::Format_ARGB32);
    square.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    return png;
}

// The value is written to the file before the function returns. Call it before building the Shell
// that should see it.
void setIniValue(const QString& key, const QVariant& value)
{
    QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

class TestCloudPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginOutcome_data();
    void loginOutcome();
    void loginLeavesTheGuiRunning();
    void incompleteFormIsRefused();
    void checkBoxesCoupleAndAreSaved();
    void savedRecordLogsInAtNextTitleBar_data();
    void savedRecordLogsInAtNextTitleBar();
    void logoutRestoresDefaultPicture();
    void pictureIsRound();
    void cloudButtonShowsPanelUnderIt();

private:
    QString uniqueUser();

    // Created once in initTestCase and kept to the end, so a user registered by one test still
    // exists for the later ones.
    std::unique_ptr<ServiceFixture> m_service;
    int m_userCount = 0;
};

void TestCloudPanel::initTestCase()
{
    m_service = std::make_unique<ServiceFixture>();
    // A failure here makes Qt Test skip the test functions instead of letting each run into its
    // timeout.
    QVERIFY(m_service->isRunning());
}

void TestCloudPanel::init()
{
    // A record left with automatic login on would start a login in the next test's Shell. A
    // missing file is fine, since the result of the removal is ignored.
    QFile::remove(UserLoginRecord::defaultFilePath());
    // One row of savedRecordLogsInAtNextTitleBar turns this off, so it has to be turned on again.
    setIniValue(QStringLiteral("ui/isShowP2PBtn"), true);
}

void TestCloudPanel::cleanup()
{
    // Tests search all shown notices, so one left open could satisfy the check of a later row.
    CornerNotices::closeAll();
}

QString TestCloudPanel::uniqueUser()
{
    // The service registers a cloud user at its first login; every test has its own.
    return QStringLiteral("viewer%1@example.com").arg(++m_userCount);
}

void TestCloudPanel::loginOutcome_data()
{
    QTest::addColumn<QString>("registeredPassword"); // empty: the user does not exist yet
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("first login registers") << QString() << true;
    QTest::newRow("same password again") << kPassword << true;
    QTest::newRow("wrong password") << QStringLiteral("Other#Pass1") << false;
}

void TestCloudPanel::loginOutcome()
{
    QFETCH(QString, registeredPassword);
    QFETCH(bool, succeeds);
    const QString user = uniqueUser();
    // Registers the user directly, without the panel. In the row with an empty password this is
    // skipped, and the panel's own login is the first for that name.
    if (!registeredPassword.isEmpty()) {
        const QJsonObject answer = m_service->post(
            QStringLiteral("/api/cloud/login"),
            {{QStringLiteral("user"), user}, {QStringLiteral("password"), registeredPassword}});
        // Without this registration the "wrong password" row would be a first login, and would
        // succeed.
        QVERIFY(answer.contains(QStringLiteral("userId")));
    }
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    QCOMPARE(shell.bar->nyLoginButton()->text(), notLoggedInText());
    QSignalSpy success(panel, &NyLoginWnd::sig_nyLoginSuccess);
    QSignalSpy logout(panel, &NyLoginWnd::sig_nyLogout);

    fillForm(panel, user, kPassword);
    panel->loginButton()->click();
    // Checked before the event loop runs again, so the click itself must have switched the page.
    QCOMPARE(panel->currentPage(), int(NyLoginWnd::WaitingPage));
    // Either signal ends the wait, so an unexpected outcome fails at the checks below instead of
    // using up the whole timeout.
    QTRY_VERIFY_WITH_TIMEOUT(success.count() + logout.count() > 0, kLoginWaitMs);

    if (succeeds) {
        QCOMPARE(success.count(), 1);
        QCOMPARE(panel->currentPage(), int(NyLoginWnd::AccountPage));
        QCOMPARE(panel->nameLabel()->text(), user.section(QLatin1Char('@'), 0, 0));
        QVERIFY(!panel->accountLabel()->text().isEmpty());
        QVERIFY(panel->accountLabel()->text() != QStringLiteral("Account"));
        QCOMPARE(shell.bar->nyLoginButton()->text(), loggedInText());
    } else {
        // A refused login is reported through the logout signal too. The form keeps what was
        // typed.
        QCOMPARE(logout.count(), 1);
        QCOMPARE(panel->currentPage(), int(NyLoginWnd::LoginPage));
        QCOMPARE(panel->userEdit()->text(), user);
        QCOMPARE(panel->passwordEdit()->text(), kPassword);
        QCOMPARE(shell.bar->nyLoginButton()->text(), notLoggedInText());
        const QStringList notice = CornerNotices::shownTexts();
        QVERIFY2(notice.contains(QStringLiteral("Wrong account or password")) &&
                     notice.contains(QStringLiteral("Note")),
                 qPrintable(notice.join(QLatin1Char('|'))));
        QVERIFY(!panel->nyLogin()->isLoggedIn());
    }
}

void TestCloudPanel::loginLeavesTheGuiRunning()
{
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    int ticks = 0;
    // -1 means no answer yet. 0 would mean the answer came before a single tick, as when the login
    // blocks the event loop; the wait below accepts 0 so that the last check can report it.
    int ticksAtAnswer = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    connect(panel, &NyLoginWnd::sig_nyLoginSuccess, this, [&] { ticksAtAnswer = ticks; });
    ticker.start();

    fillForm(panel, uniqueUser(), kPassword);
    panel->loginButton()->click();
    // The click returned before the answer: the request runs while the event loop does.
    QCOMPARE(ticksAtAnswer, -1);
    QTRY_VERIFY_WITH_TIMEOUT(ticksAtAnswer >= 0, kLoginWaitMs);
    QVERIFY2(ticksAtAnswer > 0, "the timer did not fire while the login ran");
}

void TestCloudPanel::incompleteFormIsRefused()
{
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    QSignalSpy loginStarted(panel->nyLogin(), &NyLoginImplement::nyLoginSuccess);

    fillForm(panel, QString(), kPassword);
    panel->loginButton()->click();
    QCOMPARE(panel->errorLabel()->text(), QStringLiteral("Please enter the user name."));
    QCOMPARE(panel->currentPage(), int(NyLoginWnd::LoginPage));
    // One character is enough to clear the error. setText emits textChanged but not textEdited.
    panel->userEdit()->setText(QStringLiteral("v"));
    QCOMPARE(panel->errorLabel()->text(), QString());

    // A missing password is reported by a corner notice, unlike the missing name, which uses the
    // error label.
    fillForm(panel, uniqueUser(), QString());
    panel->loginButton()->click();
    QCOMPARE(panel->currentPage(), int(NyLoginWnd::LoginPage));
    const QStringList notice = CornerNotices::shownTexts();
    QVERIFY2(notice.contains(QStringLiteral("Password is Invalid")) &&
                 notice.contains(QStringLiteral("Note")),
             qPrintable(notice.join(QLatin1Char('|'))));
    // A request sent in spite of the refusal would be answered later, so the test keeps the event
    // loop running. When it passes, this line takes the full 300 ms.
    QVERIFY(!loginStarted.wait(300));
}

void TestCloudPanel::checkBoxesCoupleAndAreSaved()
{
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    QVERIFY(!panel->rememberBox()->isChecked());
    QVERIFY(!panel->autoLoginBox()->isChecked());
    // Loads the record into fresh, unchecked boxes, so the pair (remember, automatic login) comes
    // from what was saved and not from the panel.
    auto savedBoxes = [] {
        QLineEdit user;
        QLineEdit password;
        QCheckBox remember;
        QCheckBox autoLogin;
        UserLoginRecord().LoadUser(&user, &password, &remember, &autoLogin);
        return qMakePair(remember.isChecked(), autoLogin.isChecked());
    };

    // Nobody logs in here: changing a box is enough to save both. Automatic login switches
    // remembering on, and switching remembering off takes automatic login with it.
    panel->autoLoginBox()->setChecked(true);
    QVERIFY(panel->rememberBox()->isChecked());
    QCOMPARE(savedBoxes(), qMakePair(true, true));

    panel->rememberBox()->setChecked(false);
    QVERIFY(!panel->autoLoginBox()->isChecked());
    QCOMPARE(savedBoxes(), qMakePair(false, false));
}

void TestCloudPanel::savedRecordLogsInAtNextTitleBar_data()
{
    QTest::addColumn<bool>("showCloudButton");
    QTest::newRow("cloud button shown") << true;
    QTest::newRow("cloud button hidden") << false;
}

void TestCloudPanel::savedRecordLogsInAtNextTitleBar()
{
    QFETCH(bool, showCloudButton);
    const QString user = uniqueUser();
    {
        // This shell is gone before the next one is built, so the login can only carry over
        // through what was saved.
        Shell first;
        NyLoginWnd* panel = first.panel();
        fillForm(panel, user, kPassword);
        panel->autoLoginBox()->setChecked(true);
        QSignalSpy success(panel, &NyLoginWnd::sig_nyLoginSuccess);
        panel->loginButton()->click();
        QVERIFY(success.wait(kLoginWaitMs));
    }
    QFile record(UserLoginRecord::defaultFilePath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray saved = record.readAll();
    // Finding the user name shows that the record was really written; an empty file would pass the
    // password check below.
    QVERIFY(saved.contains(user.toUtf8()));
    QVERIFY2(!saved.contains(kPassword.toUtf8()), "the password is saved in clear");
    // The mask keeps only the two read bits for group and others, and neither may be set. A file
    // that only its owner can read and write gives no flags.
    QCOMPARE(record.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    setIniValue(QStringLiteral("ui/isShowP2PBtn"), showCloudButton);
    Shell next;
    QCOMPARE(next.panel()->userEdit()->text(), user);
    QCOMPARE(next.panel()->passwordEdit()->text(), kPassword);
    // No event loop has run since the title bar was built, so the login was started during
    // construction, even with the button hidden.
    QCOMPARE(next.panel()->currentPage(), int(NyLoginWnd::WaitingPage));
    QTRY_COMPARE_WITH_TIMEOUT(next.bar->nyLoginButton()->text(), loggedInText(), kLoginWaitMs);
    // The window is never shown here, so isVisible would be false in both rows. isVisibleTo tells
    // whether the button would appear with its window.
    QCOMPARE(next.bar->nyLoginButton()->isVisibleTo(&next.window), showCloudButton);
}

void TestCloudPanel::logoutRestoresDefaultPicture()
{
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    const QImage defaultPicture = NyLoginWnd::defaultHeadPixmap().toImage();
    // Two null images compare equal, so without this check the comparisons with the default
    // picture could pass with no picture at all.
    QVERIFY(!defaultPicture.isNull());
    QCOMPARE(panel->headPixmap()->toImage(), defaultPicture);
    QSignalSpy head(panel->nyLogin(), &NyLoginImplement::nyHeadDownloaded);

    fillForm(panel, uniqueUser(), kPassword);
    panel->loginButton()->click();
    QVERIFY(head.wait(kLoginWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(panel->headPixmap()->toImage() != defaultPicture, 1000);
    QCOMPARE(panel->headPixmap()->size(), QSize(64, 64)); // the service's picture

    QSignalSpy logout(panel, &NyLoginWnd::sig_nyLogout);
    panel->logoutButton()->click();
    // The logout takes effect within the click, so nothing here waits.
    QCOMPARE(logout.count(), 1);
    QCOMPARE(panel->currentPage(), int(NyLoginWnd::LoginPage));
    QCOMPARE(panel->headPixmap()->toImage(), defaultPicture);
    QCOMPARE(shell.bar->nyLoginButton()->text(), notLoggedInText());
    QVERIFY(!panel->nyLogin()->isLoggedIn());
}

void TestCloudPanel::pictureIsRound()
{
    Shell shell;
    NyLoginWnd* panel = shell.panel();
    // A square, fully opaque picture: only the painting makes it round.
    emit panel->nyLogin()->nyHeadDownloaded(squarePng(Qt::red));
    const QImage image = renderedPicture(panel);
    QCOMPARE(image.size(), QSize(LoginUserPage::kSide, LoginUserPage::kSide));
    // These points lie about 44 to 45 pixels from (33, 33), while (33, 2) below is 31 away. A
    // circle around that middle with a radius of 33 leaves the corners clear and covers the upper
    // point.
    for (const QPoint corner : {QPoint(1, 1), QPoint(64, 1), QPoint(1, 64), QPoint(64, 64)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    QCOMPARE(image.pixelColor(33, 33), QColor(Qt::red));
    QCOMPARE(image.pixelColor(33, 2), QColor(Qt::red)); // the circle reaches the edges
}

void TestCloudPanel::cloudButtonShowsPanelUnderIt()
{
    Shell shell;
    shell.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    NyLoginWnd* panel = shell.panel();
    QCOMPARE(panel->objectName(), QStringLiteral("NyLoginWnd"));
    QCOMPARE(panel->size(), QSize(401, 334));
    QVERIFY(panel->windowFlags().testFlag(Qt::Popup));
    QVERIFY(!panel->isVisible());

    QPushButton* cloud = shell.bar->nyLoginButton();
    QTest::mouseClick(cloud, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 2000);
    const int span = cloud->width() - 400;
    // Integer division rounds toward zero, so a negative odd span needs the extra -1. A button 125
    // wide gives a span of -275 and x = -276 / 2 = -138, where plain division would give -137.
    const int x = span >= 0 ? span / 2 : (span - 1) / 2; // rounded down
    QCOMPARE(panel->pos(), cloud->mapToGlobal(QPoint(x, cloud->height() + 10)));

    fillForm(panel, QStringLiteral("typed"), QString());
    panel->closeButton()->click();
    QVERIFY(!panel->isVisible());
    // Calls the slot directly, so the second opening does not depend on a mouse click.
    shell.bar->onNyLoginClicked();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 2000);
    QCOMPARE(panel->userEdit()->text(), QStringLiteral("typed")); // hiding keeps the form
    panel->hide();
}

KV_TEST_MAIN(TestCloudPanel)
#include "tst_cloudpanel.moc"
