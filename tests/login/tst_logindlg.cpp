/*
 * Drives the login dialog as a user would, with keys, clicks and texts, and checks the result in
 * its widgets, at the service and in what is stored on disk. init() gives each test and each table
 * row its own service, English texts and no stored login; cleanup() takes the session and the
 * service down again. A test usually calls withSuperUser() to get past the first-run page, then
 * showDialog(), and reaches the widgets through Screen. Message boxes open inside the click that
 * causes them, so whatever answers a box is armed before that click.
 */
#include "AppdataPath.h"
#include "CornerNotices.h"
#include "KvMessageBox.h"
#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"
#include "login/LoginDlg.h"
#include "login/RunLogin.h"
#include "login/SavedLogins.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperator = QStringLiteral("operator1");
const QString kOperatorPassword = QStringLiteral("Oper@1234");
// Used both as the code that ParamsMgr holds and as the item data by which the language box is
// searched.
const QString kZh = QStringLiteral("zh_CN");

// What a user sees after the dialog's change to Simplified Chinese, whatever the compiled
// translations hold: every text of the dialog's context marked and made longer.
class MarkingTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would call itself empty. Qt sends no
    // language change when an empty translator is installed.
    bool isEmpty() const override { return false; }
    // The current language is asked on each call, so one installed object serves English and
    // Chinese in turn. With zh_CN current, "Login" becomes "[zh] Login (zh)".
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        // A null string sends Qt on to the next translator, so other contexts and other languages
        // keep their normal texts.
        if (qstrcmp(context, "LoginDlg") != 0 || ParamsMgr::currentLanCode() != kZh)
            return {};
        return QStringLiteral("[zh] %1 (zh)").arg(QString::fromUtf8(sourceText));
    }
};

// Keeps the marking translator the first one asked, also when the language manager
// installs its own translators after it.
class TranslatorOnTop : public QObject
{
public:
    // The translator is not owned and must outlive this object, whose destructor still removes it
    // from the application. The tests therefore declare the translator first.
    explicit TranslatorOnTop(QTranslator* translator) : m_translator(translator)
    {
        qApp->installTranslator(m_translator);
        qApp->installEventFilter(this);
    }
    ~TranslatorOnTop() override
    {
        qApp->removeEventFilter(this);
        qApp->removeTranslator(m_translator);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of widgets as well. Only the event
        // sent to the application itself tells of an installed or removed translator.
        if (watched == qApp && event->type() == QEvent::LanguageChange && !m_reinstalling) {
            // Qt asks the translator installed last first, so removing and installing puts this
            // one back in front. Both calls send a language change that arrives here again; the
            // flag keeps that from recursing without end.
            m_reinstalling = true;
            qApp->removeTranslator(m_translator);
            qApp->installTranslator(m_translator);
            m_reinstalling = false;
        }
        // The event is passed on, otherwise the change of language would stop here and the dialog
        // would not retranslate itself.
        return false;
    }

private:
    QTranslator* m_translator;
    bool m_reinstalling = false;
};

// An HTTP server that is not the local service: it answers every request with 503.
class ForeignPeer : public QTcpServer
{
public:
    // Listens as soon as it is built, on a free port of the local host that the caller reads with
    // serverPort().
    ForeignPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is read and dropped without a look at it, so the first bytes
                    // that arrive already bring the answer.
                    socket->readAll();
                    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 4\r\nConnection: close\r\n\r\nbusy");
                    // Closes only after the pending bytes are written, so the answer arrives
                    // whole.
                    socket->disconnectFromHost();
                });
                // The socket would otherwise stay a child of the server until the server itself is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
};

// Lets the system choose a free port and gives it back at once. A connection to it is refused
// straight away, so the test does not have to sit through a timeout.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // nobody listens once probe is gone
}

// Types like a keyboard: one key event per character.
void typeText(QWidget* widget, const QString& text)
{
    // setText() goes past a line edit's validator, key events do not. A refused character is
    // dropped by itself and the next ones still get in. The events go straight to the widget, so
    // it need not have the focus.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

template <typename T> T* childAt(QWidget* parent, const QRect& geometry)
{
    // Only direct children count, because geometry is relative to the parent and a nested widget
    // could have the same numbers by chance. A widget that was moved or resized is not found, and
    // the caller gets a null pointer.
    const QList<T*> children = parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    for (T* child : children) {
        if (child->geometry() == geometry)
            return child;
    }
    return nullptr;
}

template <typename T> QList<T*> directChildren(QWidget* parent)
{
    // The list follows the parent's child order, normally the order of creation. Screen picks
    // widgets by their place in it, so a widget added in between, or a call of raise() or lower(),
    // shifts the numbers.
    return parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// The dialog as a user finds it on screen.
struct Screen
{
    explicit Screen(LoginDlg* d) : dlg(d) {}

    // Not owned. A Screen is a set of lookups done anew on each call, so it stays right when the
    // dialog changes pages, but it must not be used after the dialog is gone.
    LoginDlg* dlg;
    // The first three line edits are user name, password and confirmation. value() returns a null
    // pointer for a missing index, where operator[] would go out of bounds.
    QLineEdit* userEdit() const { return directChildren<QLineEdit>(dlg).value(0); }
    QLineEdit* passwordEdit() const { return directChildren<QLineEdit>(dlg).value(1); }
    QLineEdit* confirmEdit() const { return directChildren<QLineEdit>(dlg).value(2); }
    QPushButton* loginBtn() const { return directChildren<QPushButton>(dlg).value(0); }
    QLabel* userError() const { return childAt<QLabel>(dlg, QRect(574, 166, 240, 30)); }
    QLabel* mismatchLabel() const { return childAt<QLabel>(dlg, QRect(574, 281, 240, 30)); }
    QCheckBox* rememberBox() const
    {
        // Both check boxes carry the same object name, so the order tells them apart: 0 is
        // "Remember Password", 1 is "Auto Login".
        return dlg->findChildren<QCheckBox*>(QStringLiteral("rememberCheckBox")).value(0);
    }
    QCheckBox* autoLoginBox() const
    {
        return dlg->findChildren<QCheckBox*>(QStringLiteral("rememberCheckBox")).value(1);
    }
    QComboBox* languageBox() const { return dlg->findChild<QComboBox*>(QStringLiteral("languageComboBox")); }
    QPushButton* closeBtn() const { return dlg->findChild<QPushButton*>(QStringLiteral("closeBtn")); }
    QList<QLabel*> strengthBars() const
    {
        QList<QLabel*> bars;
        for (QLabel* label : dlg->findChildren<QLabel*>()) {
            // The bars are known by their size alone. isVisibleTo() leaves out the ones that would
            // stay hidden even with the dialog on screen.
            if (label->size() == QSize(65, 4) && label->isVisibleTo(dlg))
                bars << label;
        }
        return bars;
    }

    QWidget* securityPage() const { return childAt<QWidget>(dlg, LoginDlg::kSecurityPageArea); }
    QList<QComboBox*> questionBoxes() const
    {
        return securityPage()->findChildren<QComboBox*>(QStringLiteral("securityQuestion"));
    }
    QList<QLineEdit*> answerEdits() const { return directChildren<QLineEdit>(securityPage()); }
    // The first label of the page is not an error line, so the message for answer k is label k +
    // 1: label 1 for the first answer, label 3 for the last.
    QLabel* answerError(int k) const { return directChildren<QLabel>(securityPage()).value(k + 1); }
    // Button 0 of the page leads back, button 1 confirms the answers.
    QPushButton* securityBtn() const { return directChildren<QPushButton>(securityPage()).value(1); }
    QPushButton* securityBackBtn() const { return directChildren<QPushButton>(securityPage()).value(0); }

    QPushButton* forgetBtn() const { return childAt<QPushButton>(dlg, QRect(575, 408, 240, 25)); }
    QWidget* forgetWidget() const { return dlg->findChild<QWidget*>(QStringLiteral("forgetWidget")); }
    QWidget* resetPage(int k) const
    {
        QList<QWidget*> pages;
        for (QWidget* w : directChildren<QWidget>(forgetWidget())) {
            // Both steps of the reset cover the same rectangle, so childAt() would find just the
            // first. Collected in order, 0 is the step with the answers and 1 the step with the
            // new password.
            if (w->geometry() == QRect(1, 152, 858, 256))
                pages << w;
        }
        return pages.value(k);
    }
    QList<QLineEdit*> storedQuestions() const
    {
        QList<QLineEdit*> list;
        // Questions and answers are both line edits on one page. The stored questions are disabled
        // and the answers can be edited, which is how this list and the next are told apart.
        for (QLineEdit* e : directChildren<QLineEdit>(resetPage(0)))
            if (!e->isEnabled())
                list << e;
        return list;
    }
    QList<QLineEdit*> resetAnswers() const
    {
        QList<QLineEdit*> list;
        for (QLineEdit* e : directChildren<QLineEdit>(resetPage(0)))
            if (e->isEnabled())
                list << e;
        return list;
    }
    QLabel* resetError(int k) const { return directChildren<QLabel>(resetPage(0)).value(k); }
    // Counting starts at 1 here: the line edit at index 0 is neither the new password nor its
    // confirmation.
    QLineEdit* newPasswordEdit() const { return directChildren<QLineEdit>(resetPage(1)).value(1); }
    QLineEdit* newConfirmEdit() const { return directChildren<QLineEdit>(resetPage(1)).value(2); }
    // The button belongs to the overlay and not to a step, so the same one confirms both steps.
    QPushButton* okBtn() const { return childAt<QPushButton>(forgetWidget(), QRect(490, 418, 110, 32)); }
};

// Every text the dialog shows a user, page by page, in widget order (the language names
// and the fixed user name "admin" excepted).
QStringList shownTexts(LoginDlg* dlg)
{
    // Two calls on one dialog visit the widgets in the same order, so the lists can be compared
    // entry by entry. A text that appears or vanishes in between shows up as a different length.
    QStringList texts;
    const QWidget* language = dlg->findChild<QComboBox*>(QStringLiteral("languageComboBox"));
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty() && text != kAdmin)
            texts << text;
    };
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // isAncestorOf() also leaves out what the language box is made of, such as its popup list.
        if (w == language || language->isAncestorOf(w))
            continue;
        // Tool tips count too, since a shortened text has its full wording there.
        add(w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(edit->placeholderText());
            // The text of a disabled field comes from the dialog, for example a stored question.
            // What stands in an enabled field is the user's input and is not translated.
            if (!edit->isEnabled())
                add(edit->text());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Takes the unselected entries as well, so a question that is not on display must be
            // translated too.
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        }
    }
    return texts;
}

} // namespace

class TestLoginDlg : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for table-driven
    // tests around each row, so rows do not see each other's data.
    void init();
    void cleanup();

    void passwordValidator_data();
    void passwordValidator();
    void connectOutcomes_data();
    void connectOutcomes();
    void enterAnswersTheRefusal_data();
    void enterAnswersTheRefusal();
    void rememberAndAutoLoginAreCoupled();
    void securityPrompt_data();
    void securityPrompt();
    void firstRunCreatesTheSuperAdministrator();
    void securityPageCoversThePanelBesideTheIllustration();
    void firstRunRefuses_data();
    void firstRunRefuses();
    void strengthMeter_data();
    void strengthMeter();
    void resetWizard();
    void closingAfterAResetOpensCleanNextTime_data();
    void closingAfterAResetOpensCleanNextTime();
    void tooManyLoginsShowTheWait();
    void tooManyAnswerChecksShowTheWait();
    void automaticLogin_data();
    void automaticLogin();
    void lastPasswordIsStoredOnlyWhenRemembered_data();
    void lastPasswordIsStoredOnlyWhenRemembered();
    void languageSwitchRetranslatesEveryPage_data();
    void languageSwitchRetranslatesEveryPage();
    void checkBoxesElidedAtConstruction();
    void englishSpellsTheConfirmationRight_data();
    void englishSpellsTheConfirmationRight();
    void closing_data();
    void closing();
    void dragging_data();
    void dragging();

private:
    // The caller owns the dialog. It has to go before cleanup() takes the service away, which the
    // local pointer in each test ensures.
    std::unique_ptr<LoginDlg> showDialog(LoginType type = StartupLogin, bool allowCancel = true);
    void withSuperUser(bool questions);
    void setLanguage(const QString& code);
    bool loginThroughDialog(LoginType type, const QString& user, const QString& password, bool autoLogin);

    std::unique_ptr<ServiceFixture> m_service;
};

void TestLoginDlg::init()
{
    // The service starts without an administrator. The first-run tests build on that; the others
    // create one with withSuperUser().
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    // The flags are reset before the file is removed, because a change of "Remember Password" can
    // write the last login to login.db again.
    ParamsMgr::setRememberPsw(false);
    ParamsMgr::setAutoLogin(false);
    setLanguage(QStringLiteral("en"));
    // A login leaves traces in three places: login.db, the "normal" group of the settings and, for
    // the running process, RunLogin. All three are emptied, or one test's login would fill in the
    // next one's form.
    QFile::remove(AppdataPath::GetPath() + QStringLiteral("/login.db"));
    QSettings().remove(QStringLiteral("normal"));
    RunLogin::clear();
}

void TestLoginDlg::cleanup()
{
    CornerNotices::closeAll();
    // Logs out while the service can still answer, and only then drops it.
    kvLibWebCommMgr()->logout();
    m_service.reset();
    // Some tests point the client at another port, and this takes it back.
    ParamsMgr::setG5rServerPort(0);
}

void TestLoginDlg::setLanguage(const QString& code)
{
    // The code is set first, because init() is handed the application alone and no language.
    ParamsMgr::setCurrentLanCode(code);
    LanguageMgr::init(qApp);
}

std::unique_ptr<LoginDlg> TestLoginDlg::showDialog(LoginType type, bool allowCancel)
{
    auto dlg = std::make_unique<LoginDlg>(type, qApp, allowCancel);
    dlg->show();
    // Focus and clicks need a window that is really on screen. A failure is just a warning, since
    // QVERIFY leaves by a plain return and cannot stand in a function that returns a value.
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        qWarning("the login dialog was not exposed");
    return dlg;
}

void TestLoginDlg::withSuperUser(bool questions)
{
    // With an administrator in place the dialog opens as a login form instead of the first-run
    // page. The operator is a second account for tests that should not meet the prompt for
    // security questions.
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
    QVERIFY(m_service->createUser(kOperator, kOperatorPassword));
    if (!questions)
        return;
    // Storing the questions needs a session, so the administrator logs in here at the service,
    // past the dialog and its stored logins.
    const QString token = m_service->login(kAdmin, kAdminPassword);
    QVERIFY(!token.isEmpty());
    // The order 5, 2, 7 matters: the reset page shows the questions as they are stored, and
    // resetWizard() expects travel, star and number in that order.
    const QJsonArray items{
        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("answer"), QStringLiteral("Paris")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("answer"), QStringLiteral("Star")}},
        QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("answer"), QStringLiteral("7")}}};
    // A reply without a code counts as -1, so an answer that never came cannot pass for the 0 of
    // success.
    QCOMPARE(
        m_service->post(QStringLiteral("/api/security"), QJsonObject{{QStringLiteral("items"), items}}, token)
            .value(QStringLiteral("code"))
            .toInt(-1),
        0);
}

bool TestLoginDlg::loginThroughDialog(LoginType type, const QString& user, const QString& password,
                                      bool autoLogin)
{
    auto dlg = showDialog(type);
    Screen screen(dlg.get());
    screen.userEdit()->setText(user);
    screen.passwordEdit()->setText(password);
    // Checking "Auto Login" checks "Remember Password" along with it. So true leaves both flags
    // and a password behind, false leaves neither flag.
    screen.autoLoginBox()->setChecked(autoLogin);
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    // Ends the session but not what was stored, so the next dialog has to find its way with the
    // stored login.
    kvLibWebCommMgr()->logout();
    // The signal is counted right after the click, with no waiting, so the login must be finished
    // when the click returns.
    return accepted.count() == 1;
}

// ---- Password field ----------------------------------------------------------------

void TestLoginDlg::passwordValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("16 characters") << QStringLiteral("Abcdefgh12345678")
                                   << QStringLiteral("Abcdefgh12345678");
    // 17 characters are typed and the field holds 16, so the final 9 is dropped and the rest
    // stays.
    QTest::newRow("17th refused") << QStringLiteral("Abcdefgh123456789")
                                  << QStringLiteral("Abcdefgh12345678");
    // The permitted signs are 31 in number and the field takes 16, so they are split into one row
    // of 16 and one of 15.
    QTest::newRow("punctuation 1") << QStringLiteral(R"(~!@#$%^&*()-_=+\)")
                                   << QStringLiteral(R"(~!@#$%^&*()-_=+\)");
    QTest::newRow("punctuation 2") << QStringLiteral(R"(|{}[];:'",<.>/?)")
                                   << QStringLiteral(R"(|{}[];:'",<.>/?)");
    QTest::newRow("space refused") << QStringLiteral("ab cd") << QStringLiteral("abcd");
    QTest::newRow("backtick refused") << QStringLiteral("ab`cd") << QStringLiteral("abcd");
    // The literal is cut in two after the escape, because the letters c and d are hexadecimal
    // digits and would be read as part of it.
    QTest::newRow("non-ASCII letter refused") << QString::fromUtf8("ab\xc3\xa9"
                                                                   "cd")
                                              << QStringLiteral("abcd");
}

void TestLoginDlg::passwordValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    withSuperUser(false);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    screen.passwordEdit()->setFocus();
    typeText(screen.passwordEdit(), typed);
    QCOMPARE(screen.passwordEdit()->text(), shown);
    QCOMPARE(screen.passwordEdit()->echoMode(), QLineEdit::Password);
}

// ---- Connect flow ------------------------------------------------------------------

enum Peer
{
    // No port is set for this value, so the client keeps the one of the service that init()
    // started.
    TheService,
    NobodyListening,
    NotTheService
};

void TestLoginDlg::connectOutcomes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // The enum travels as an int, a type that test columns know without any registration.
    QTest::addColumn<int>("peer");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("errorLine");
    QTest::addColumn<bool>("accepted");
    // An empty boxText means that no message box may open, and errorLine is the text below the
    // user name. In the last row the dialog refuses by itself, with that line and without a box.
    QTest::newRow("1 success") << kOperator << kOperatorPassword << int(TheService) << QString() << QString()
                               << true;
    QTest::newRow("2 wrong password")
        << kOperator << QStringLiteral("Wrong@123") << int(TheService)
        << QStringLiteral("Authenticate Failed,Please Check the User or Password") << QString() << false;
    QTest::newRow("4 nobody listening") << kOperator << kOperatorPassword << int(NobodyListening)
                                        << QStringLiteral("Connection failed") << QString() << false;
    QTest::newRow("other: not the service") << kOperator << kOperatorPassword << int(NotTheService)
                                            << QStringLiteral("Error!") << QString() << false;
    QTest::newRow("empty user name") << QString() << kOperatorPassword << int(TheService) << QString()
                                     << QStringLiteral("Please enter the user name.") << false;
}

void TestLoginDlg::connectOutcomes()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, peer);
    QFETCH(QString, boxText);
    QFETCH(QString, errorLine);
    QFETCH(bool, accepted);
    withSuperUser(true);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    ForeignPeer foreign;
    // The port is changed after the dialog was built against the real service. So it is a normal
    // login form, and only the login itself meets the wrong peer.
    if (peer == NobodyListening)
        ParamsMgr::setG5rServerPort(closedPort());
    else if (peer == NotTheService)
        ParamsMgr::setG5rServerPort(foreign.serverPort());

    screen.userEdit()->setText(user);
    screen.passwordEdit()->setText(password);
    QSignalSpy acceptedSpy(dlg.get(), &QDialog::accepted);
    ModalAnswerer answerer;
    // Armed before the click, which does not return while the box is open. With no box expected
    // nothing is armed, and pressed() has to stay false.
    if (!boxText.isEmpty())
        answerer.pressWhenShown(QStringLiteral("okBtn"));
    if (peer == NobodyListening)
        QTest::ignoreMessage(QtWarningMsg, "POST /api/login not answered: Connection refused");
    // The whole attempt runs inside this call, including a box and its answer, so the checks below
    // need no waiting.
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);

    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    QCOMPARE(answerer.pressed(), !boxText.isEmpty());
    if (!boxText.isEmpty()) {
        QVERIFY2(answerer.shownTexts().contains(boxText),
                 qPrintable(answerer.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(answerer.shownTexts().contains(QStringLiteral("Information")));
    }
    QCOMPARE(screen.userError()->text(), errorLine);
    // After a refusal the form must be usable again at once.
    QVERIFY(screen.loginBtn()->isEnabled());
    QCOMPARE(kvLibWebCommMgr()->isLoggedIn(), accepted);
    // Only a successful login is stored.
    QSettings settings;
    QCOMPARE(settings.value("normal/last_user").toString(), accepted ? user : QString());
    // The history is a list in which a semicolon follows each name, so a first login as operator1
    // gives "operator1;".
    QCOMPARE(settings.value("normal/history_users").toString(),
             accepted ? user + QLatin1Char(';') : QString());
}

void TestLoginDlg::enterAnswersTheRefusal_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
}

// The keyboard alone: Enter logs in, the refusal shows, the next Enter closes it and the
// dialog is ready for another try.
void TestLoginDlg::enterAnswersTheRefusal()
{
    QFETCH(int, key);
    withSuperUser(false);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    screen.userEdit()->setText(kOperator);
    screen.passwordEdit()->setText(QStringLiteral("Wrong@123"));
    screen.passwordEdit()->setFocus();

    // Does two jobs: it keeps the text for the check below, and once filled it tells the timer
    // that the box was seen and the key sent.
    QString shownText;
    bool closedByEnter = false;
    bool forced = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // The key press that logs in waits inside the box's own event loop, so the second press has to
    // come from a timer that fires in that loop.
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Null when no window is modal and also when the modal one is some other dialog, so just
        // the expected kind of box gets the key.
        auto* box = qobject_cast<KvMessageBox*>(QApplication::activeModalWidget());
        if (box && shownText.isEmpty()) {
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("text")))
                shownText = text->text();
            // The key goes where a keyboard would send it, to the widget with the focus, and to
            // the box itself if none has it.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(target, Qt::Key(key));
            // Read at once after the key: a box that answered it is already hidden. One that stays
            // open is left to the time limit below.
            closedByEnter = box->isHidden();
            return;
        }
        // The box was seen and is gone, which is the normal end.
        if (!box && !shownText.isEmpty()) {
            poll.stop();
        } else if (clock.elapsed() > 5000) {
            // Bounded: a box that ignored the key is closed so that the test goes on.
            poll.stop();
            if (box) {
                forced = true;
                static_cast<QDialog*>(box)->reject();
            }
        }
    });
    poll.start();
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    QTest::keyClick(screen.passwordEdit(), Qt::Key(key));
    // 6 s is more than the 5 s after which the timer closes a stubborn box, so that path ends
    // first and the reason shows in the checks below.
    QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 6000);

    QCOMPARE(shownText, QStringLiteral("Authenticate Failed,Please Check the User or Password"));
    QVERIFY2(closedByEnter && !forced, "the refusal did not answer Enter");
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dlg->isVisible());
    QVERIFY(screen.loginBtn()->isEnabled());
}

void TestLoginDlg::rememberAndAutoLoginAreCoupled()
{
    withSuperUser(false);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    QVERIFY(!screen.rememberBox()->isChecked());
    // The click goes near the left edge, onto the indicator, because a check box need not react to
    // a click beyond its text.
    QTest::mouseClick(screen.autoLoginBox(), Qt::LeftButton, {}, QPoint(4, 8));
    QVERIFY(screen.autoLoginBox()->isChecked());
    QVERIFY(screen.rememberBox()->isChecked());
    // The coupling works the other way too: a login cannot be automatic without a remembered
    // password, so dropping one drops both.
    QTest::mouseClick(screen.rememberBox(), Qt::LeftButton, {}, QPoint(4, 8));
    QVERIFY(!screen.rememberBox()->isChecked());
    QVERIFY(!screen.autoLoginBox()->isChecked());
    // Nothing is stored before a successful login.
    QVERIFY(!ParamsMgr::isAutoLogin());
}

// ---- Security questions ------------------------------------------------------------

void TestLoginDlg::securityPrompt_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Yes shows the question page") << QStringLiteral("yesBtn");
    QTest::newRow("No logs in") << QStringLiteral("noBtn");
}

void TestLoginDlg::securityPrompt()
{
    QFETCH(QString, button);
    // The administrator exists but has no security questions, the state in which a login brings up
    // the prompt.
    withSuperUser(false);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    QVERIFY(screen.forgetBtn()->isHidden()); // no questions yet: no way to reset
    screen.userEdit()->setText(kAdmin);
    screen.passwordEdit()->setText(kAdminPassword);
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    ModalAnswerer answerer;
    answerer.pressWhenShown(button);
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    QVERIFY(answerer.pressed());
    QVERIFY(answerer.shownTexts().contains(QStringLiteral("Note")));
    QVERIFY(answerer.shownTexts().contains(
        QStringLiteral("To protect your account security, please set security questions to "
                       "retrieve your account if you forget your password")));
    // "No" finishes the login at once; what follows is about "Yes" alone.
    if (button == QStringLiteral("noBtn")) {
        QCOMPARE(accepted.count(), 1);
        return;
    }
    // With "Yes" the password was right, yet the dialog is not accepted until the questions are
    // stored.
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dlg->isVisible());
    QVERIFY(screen.securityPage()->isVisible());
    QVERIFY(screen.loginBtn()->isEnabled());

    // The three boxes never show one question twice: question 2 in box 3 moves box 2 on.
    const QList<QComboBox*> boxes = screen.questionBoxes();
    QCOMPARE(boxes.size(), 3);
    // Indexes count from 0, so this picks question 2, which box 2 showed. Box 2 moves on to index
    // 2, the one box 3 has just left, and the choices become 0, 2, 1.
    boxes[2]->setCurrentIndex(1);
    QCOMPARE(boxes[0]->currentIndex(), 0);
    QCOMPARE(boxes[1]->currentIndex(), 2);

    // An empty answer is named under its field; then the answers are stored.
    const QList<QLineEdit*> answers = screen.answerEdits();
    answers[0]->setText(QStringLiteral("Dune"));
    // Just the first answer is filled in, so the complaint belongs under the second.
    QTest::mouseClick(screen.securityBtn(), Qt::LeftButton);
    QCOMPARE(screen.answerError(1)->text(), QStringLiteral("The answer cannot be empty"));
    QCOMPARE(accepted.count(), 0);
    answers[1]->setText(QStringLiteral("Chess"));
    // Text in the field takes its message away at once, not at the next press of the button.
    QVERIFY(screen.answerError(1)->text().isEmpty());
    answers[2]->setText(QStringLiteral("Star"));
    QTest::mouseClick(screen.securityBtn(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    const QJsonObject security = m_service->get(QStringLiteral("/api/security"));
    QVERIFY(security.value(QStringLiteral("isSet")).toBool());
    // A stored id is the index in the box plus one, so 0, 2 and 1 arrive as 1, 3 and 2.
    QCOMPARE(security.value(QStringLiteral("questionIds")).toArray(), (QJsonArray{1, 3, 2}));
}

// ---- First run ---------------------------------------------------------------------

void TestLoginDlg::securityPageCoversThePanelBesideTheIllustration()
{
    // No administrator was created, so this is the first run, where a valid password leads
    // straight to the question page.
    auto dlg = showDialog();
    Screen screen(dlg.get());
    typeText(screen.passwordEdit(), kAdminPassword);
    typeText(screen.confirmEdit(), kAdminPassword);
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    QWidget* page = screen.securityPage();
    QVERIFY(page && page->isVisible());

    // Right of the 540-pixel illustration, down to the dialog's bottom edge.
    const QRect area = page->geometry();
    QVERIFY2(area.left() >= 540, qPrintable(QString::number(area.left())));
    // QRect counts its right and bottom edge as the last pixel inside, one less than left plus
    // width. Hence the 1 taken off the dialog's size.
    QCOMPARE(area.right(), dlg->width() - 1);
    QCOMPARE(area.bottom(), dlg->height() - 1);
    for (const QWidget* field : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden children are passed over, since their place on the page does not show.
        if (field->isVisibleTo(page))
            QVERIFY2(page->rect().contains(field->geometry()), field->metaObject()->className());
    }

    // No light line: the dialog's bottom row is the skin's border colour from edge to edge.
    const QImage shot = dlg->grab().toImage();
    const int bottom = shot.height() / int(dlg->devicePixelRatio()) - 1;
    const QColor border(SkinMgr::dlgBorderColor());
    // The samples take in both ends of the row and the two pixels 539 and 540, where illustration
    // and page meet and a gap would show first.
    for (int x : {0, 100, 539, 540, 700, dlg->width() - 1})
        QCOMPARE(shot.pixelColor(x, bottom), border);
}

void TestLoginDlg::firstRunCreatesTheSuperAdministrator()
{
    // Makes sure the service really is without an administrator, since the rest describes the page
    // shown in that state alone.
    QVERIFY(!m_service->get(QStringLiteral("/api/status")).value(QStringLiteral("superUser")).toBool());
    auto dlg = showDialog();
    Screen screen(dlg.get());
    // The first account has a fixed name, so the field is filled in and locked.
    QCOMPARE(screen.userEdit()->text(), kAdmin);
    QVERIFY(!screen.userEdit()->isEnabled());
    QCOMPARE(screen.loginBtn()->text(), QStringLiteral("Next"));
    QCOMPARE(screen.loginBtn()->geometry(), QRect(575, 418, 240, 32));
    QVERIFY(screen.confirmEdit()->isVisible());
    // There is no login to remember yet, so neither check box is on offer.
    QVERIFY(!screen.rememberBox()->isVisible());
    QVERIFY(!screen.autoLoginBox()->isVisible());

    typeText(screen.passwordEdit(), kAdminPassword);
    typeText(screen.confirmEdit(), kAdminPassword);
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    QVERIFY(screen.securityPage()->isVisible());
    // The button's text follows the step: "Login" while the question page is up, "Next" again
    // after going back.
    QCOMPARE(screen.loginBtn()->text(), QStringLiteral("Login"));

    // Back returns to the first-run page, "Next" leads forward again.
    QTest::mouseClick(screen.securityBackBtn(), Qt::LeftButton);
    QVERIFY(!screen.securityPage()->isVisible());
    QCOMPARE(screen.loginBtn()->text(), QStringLiteral("Next"));
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    QVERIFY(screen.securityPage()->isVisible());

    screen.questionBoxes()[0]->setCurrentIndex(3);
    const QList<QLineEdit*> answers = screen.answerEdits();
    answers[0]->setText(QStringLiteral("Rose"));
    answers[1]->setText(QStringLiteral("Star"));
    answers[2]->setText(QStringLiteral("   ")); // the service refuses a blank answer
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    // The warning is part of the test: Qt Test fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "the security questions were not stored");
    QTest::mouseClick(screen.securityBtn(), Qt::LeftButton);
    // A refused answer keeps the dialog open on the question page, although the administrator was
    // already created by this press.
    QCOMPARE(accepted.count(), 0);
    QVERIFY(screen.securityPage()->isVisible());
    QVERIFY(!m_service->get(QStringLiteral("/api/security")).value(QStringLiteral("isSet")).toBool());

    // The administrator exists now; the second press stores the answers and logs in.
    answers[2]->setText(QStringLiteral("Chess"));
    // This press must not stumble over the account made by the first one, but store the answers
    // with it.
    QTest::mouseClick(screen.securityBtn(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);

    QVERIFY(m_service->get(QStringLiteral("/api/status")).value(QStringLiteral("superUser")).toBool());
    const QJsonObject security = m_service->get(QStringLiteral("/api/security"));
    QVERIFY(security.value(QStringLiteral("isSet")).toBool());
    // Only the first box was moved, to index 3; the others kept 1 and 2. Plus one, that gives 4, 2
    // and 3.
    QCOMPARE(security.value(QStringLiteral("questionIds")).toArray(), (QJsonArray{4, 2, 3}));
    QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
    QCOMPARE(kvLibWebCommMgr()->currentUserName(), kAdmin);

    // The login is stored as the last one, with nothing remembered: no password on disk.
    SavedLogins saved;
    QVERIFY(loadSavedLogins(AppdataPath::GetPath() + QStringLiteral("/login.db"), &saved));
    QCOMPARE(saved.lastUser, kAdmin);
    QCOMPARE(saved.lastPassword, QString());
    QVERIFY(saved.passwords.isEmpty());
    QFile file(AppdataPath::GetPath() + QStringLiteral("/login.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains(kAdminPassword.toUtf8()));
    // QString holds UTF-16, so the password is searched in that form as well: 9 characters make 18
    // bytes. The length is passed along because those bytes contain zeros, at which a plain C
    // string would end.
    QVERIFY(!bytes.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(kAdminPassword.utf16()),
                                                    kAdminPassword.size() * 2)));
}

void TestLoginDlg::firstRunRefuses_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    // Tells how the refusal shows: true for a line beside the confirmation, false for a message
    // box with the password rule.
    QTest::addColumn<bool>("mismatch");
    QTest::newRow("confirmation differs") << kAdminPassword << QStringLiteral("Admin@124") << true;
    // This row and the next have eight characters, enough in length, so they are refused for their
    // mix.
    QTest::newRow("letters of both cases only")
        << QStringLiteral("AbcdEfgh") << QStringLiteral("AbcdEfgh") << false;
    QTest::newRow("digits and punctuation only")
        << QStringLiteral("1234567!") << QStringLiteral("1234567!") << false;
    // The mix is good here, so it is the missing eighth character that counts.
    QTest::newRow("seven characters") << QStringLiteral("Abc@123") << QStringLiteral("Abc@123") << false;
    // Two empty fields match each other, so this is refused by the password rule and not as a
    // mismatch.
    QTest::newRow("both empty") << QString() << QString() << false;
}

void TestLoginDlg::firstRunRefuses()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(bool, mismatch);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    typeText(screen.passwordEdit(), password);
    typeText(screen.confirmEdit(), confirm);
    ModalAnswerer answerer;
    // A mismatch must not open a box, so nothing is armed for it.
    if (!mismatch)
        answerer.pressWhenShown(QStringLiteral("okBtn"));
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);

    QVERIFY(!screen.securityPage()->isVisible());
    QCOMPARE(answerer.pressed(), !mismatch);
    if (mismatch) {
        QCOMPARE(screen.mismatchLabel()->text(), QStringLiteral("Password is not matched!"));
        // The cursor waits in the field that has to be typed again.
        QVERIFY(screen.confirmEdit()->hasFocus());
    } else {
        QVERIFY(answerer.shownTexts().contains(QStringLiteral(
            "The length of the password is 8-16 digits, and only two or more combinations of numbers, "
            "lowercase "
            "letters, uppercase letters, and special characters (~!@#$%^&*-_+=|;:,./?) can be used.")));
    }
    // A refused password must not have reached the service: there is still no administrator.
    QVERIFY(!m_service->get(QStringLiteral("/api/status")).value(QStringLiteral("superUser")).toBool());
}

void TestLoginDlg::strengthMeter_data()
{
    QTest::addColumn<QString>("password");
    // How many of the three bars take the row's colour. The ticks are judged apart from it, one
    // for the length and one for the mix.
    QTest::addColumn<int>("coloured");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("lengthTick");
    QTest::addColumn<bool>("mixTick");
    QTest::newRow("empty") << QStringLiteral("") << 0 << QStringLiteral("") << false << false;
    QTest::newRow("eight lower case")
        << QStringLiteral("abcdefgh") << 1 << QStringLiteral("#E3192B") << true << false;
    // One digit among lower case letters makes two kinds of characters, which gives the second bar
    // and the mix tick.
    QTest::newRow("lower case and a digit")
        << QStringLiteral("abcdefg1") << 2 << QStringLiteral("#FF9D0A") << true << true;
    QTest::newRow("three classes") << QStringLiteral("Abcdefg1") << 3 << QStringLiteral("#24BA4A") << true
                                   << true;
    // Four kinds of characters, but one too few in number: the mix is ticked, the length is not,
    // and the meter stays at one red bar.
    QTest::newRow("seven characters")
        << QStringLiteral("Abc@12!") << 1 << QStringLiteral("#E3192B") << false << true;
}

void TestLoginDlg::strengthMeter()
{
    QFETCH(QString, password);
    QFETCH(int, coloured);
    QFETCH(QString, colour);
    QFETCH(bool, lengthTick);
    QFETCH(bool, mixTick);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    typeText(screen.passwordEdit(), QStringLiteral("Zz9!zzzzz")); // something shown before
    // The bars have to follow the field back to empty, so what the first text coloured must not
    // show in the result.
    screen.passwordEdit()->clear();
    typeText(screen.passwordEdit(), password);

    const QList<QLabel*> bars = screen.strengthBars();
    QCOMPARE(bars.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // With two coloured bars, bars 0 and 1 show the row's colour and bar 2 keeps the skin's
        // neutral one.
        const QString shown = i < coloured ? colour : SkinMgr::pssawordStrengthColor();
        QVERIFY2(bars[i]->styleSheet().contains(shown), qPrintable(bars[i]->styleSheet()));
    }
    const QList<QCheckBox*> ticks = [&] {
        QList<QCheckBox*> boxes;
        // The two ticks are check boxes the user cannot change. Being disabled sets them apart
        // from "Remember Password" and "Auto Login".
        for (QCheckBox* box : directChildren<QCheckBox>(dlg.get()))
            if (!box->isEnabled())
                boxes << box;
        return boxes;
    }();
    QCOMPARE(ticks.size(), 2);
    QCOMPARE(ticks[0]->isChecked(), lengthTick);
    QCOMPARE(ticks[1]->isChecked(), mixTick);
}

// ---- Password reset ----------------------------------------------------------------

void TestLoginDlg::resetWizard()
{
    // The way to reset a password is offered only once security questions are stored, so they are
    // set here.
    withSuperUser(true);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    QVERIFY(screen.forgetBtn()->isVisible());
    const QList<QLineEdit*> questions = screen.storedQuestions();
    QCOMPARE(questions.size(), 3);
    // These are questions 5, 2 and 7, in the order in which withSuperUser() stored them.
    QCOMPARE(questions[0]->text(), QStringLiteral("Where is your favorite place to travel?"));
    QCOMPARE(questions[1]->text(), QStringLiteral("Who is your favorite star?"));
    QCOMPARE(questions[2]->text(), QStringLiteral("What is your lucky number?"));

    QTest::mouseClick(screen.forgetBtn(), Qt::LeftButton);
    QVERIFY(screen.forgetWidget()->isVisible());
    // As the default button it also answers Enter from the fields.
    QVERIFY(screen.okBtn()->isDefault());
    const QList<QLineEdit*> answers = screen.resetAnswers();
    QCOMPARE(answers.size(), 3);

    // Two answers are left empty, and the message has to stand under the second, the first of the
    // gaps.
    answers[0]->setText(QStringLiteral("Paris"));
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    QCOMPARE(screen.resetError(1)->text(), QStringLiteral("The answer cannot be empty"));

    answers[1]->setText(QStringLiteral("Moon"));
    answers[2]->setText(QStringLiteral("7"));
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    // The wrong answer is named by its place, so the right ones beside it stay unmarked and need
    // not be typed again.
    QCOMPARE(screen.resetError(0)->text(), QString());
    QCOMPARE(screen.resetError(1)->text(), QStringLiteral("wrong answer!"));
    QVERIFY(answers[1]->hasFocus());
    QVERIFY(screen.resetPage(0)->isVisible());
    QVERIFY(!screen.resetPage(1)->isVisible());

    answers[1]->setText(QStringLiteral("star")); // answers are compared without letter case
    // The message goes as soon as the answer is edited, before it is checked again.
    QVERIFY(screen.resetError(1)->text().isEmpty());
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    QVERIFY(!screen.resetPage(0)->isVisible());
    QVERIFY(screen.resetPage(1)->isVisible());

    const QString newPassword = QStringLiteral("NewPass#42");
    typeText(screen.newPasswordEdit(), newPassword);
    typeText(screen.newConfirmEdit(), newPassword);
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    // The overlay does not close at once but about half a second after the success, so the test
    // polls for it.
    QTRY_VERIFY_WITH_TIMEOUT(!screen.forgetWidget()->isVisible(), 3000);
    // isHidden() asks for a page's own state. isVisible() would be false for both pages, because
    // the overlay around them is closed. The wizard must stand at its first step again.
    QVERIFY(!screen.resetPage(0)->isHidden());
    QVERIFY(screen.resetPage(1)->isHidden());
    QVERIFY(screen.resetAnswers()[0]->text().isEmpty());
    QVERIFY(screen.loginBtn()->hasFocus());

    // Asked at the service itself: the old password must have stopped working before the new one
    // is tried in the dialog.
    QVERIFY(m_service->login(kAdmin, kAdminPassword).isEmpty());
    screen.userEdit()->setText(kAdmin);
    screen.passwordEdit()->setText(newPassword);
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
}

// Within the half second after a successful reset, the overlay is closed by hand; the
// next "Forget password" opens at the first step with nothing shown in red.
void TestLoginDlg::closingAfterAResetOpensCleanNextTime_data()
{
    // The two ways to close the overlay by hand while it still waits to close itself.
    QTest::addColumn<bool>("back");
    QTest::newRow("OK pressed again") << false;
    QTest::newRow("Back") << true;
}

void TestLoginDlg::closingAfterAResetOpensCleanNextTime()
{
    QFETCH(bool, back);
    withSuperUser(true);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    // The first reset is done with right answers throughout, so any red text found later must come
    // from the way the overlay was closed.
    QTest::mouseClick(screen.forgetBtn(), Qt::LeftButton);
    const QList<QLineEdit*> answers = screen.resetAnswers();
    QCOMPARE(answers.size(), 3);
    answers[0]->setText(QStringLiteral("Paris"));
    answers[1]->setText(QStringLiteral("Star"));
    answers[2]->setText(QStringLiteral("7"));
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    QVERIFY(screen.resetPage(1)->isVisible());
    const QString newPassword = QStringLiteral("NewPass#42");
    typeText(screen.newPasswordEdit(), newPassword);
    typeText(screen.newConfirmEdit(), newPassword);
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    // Started after the click has returned, thus after the reset. The half second runs from about
    // here.
    QElapsedTimer sinceReset;
    sinceReset.start();
    QVERIFY(screen.forgetWidget()->isVisible());
    QPushButton* backBtn = childAt<QPushButton>(screen.forgetWidget(), QRect(16, 18, 24, 24));
    QVERIFY(backBtn);
    QTest::mouseClick(back ? backBtn : screen.okBtn(), Qt::LeftButton);
    // Guards the premise of the test: on a machine so slow that the overlay had closed by itself,
    // the closing by hand would prove nothing.
    QVERIFY2(sinceReset.elapsed() < 500, "closed within the half second");
    QVERIFY(!screen.forgetWidget()->isVisible());
    // The early closing must not undo the reset, so the new password is tried at the service.
    QVERIFY(!m_service->login(kAdmin, newPassword).isEmpty());

    // Nothing tells of a timer that no longer runs: its half second is let pass.
    QTest::qWait(qMax<qint64>(0, 800 - sinceReset.elapsed()));
    // At least 800 ms have now passed since the reset, 300 more than the overlay's delay, so a
    // timer left running would have fired by now and shown its effect.
    QVERIFY(!screen.forgetWidget()->isVisible());
    QTest::mouseClick(screen.forgetBtn(), Qt::LeftButton);
    QVERIFY(screen.forgetWidget()->isVisible());
    QVERIFY(screen.resetPage(0)->isVisible());
    QVERIFY(!screen.resetPage(1)->isVisible());
    for (int k = 0; k < 3; ++k) {
        // Neither old answers nor messages may be left from the first pass.
        QCOMPARE(screen.resetError(k)->text(), QString());
        QCOMPARE(screen.resetAnswers()[k]->text(), QString());
    }
    // The first step works as on a first opening.
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);
    // Empty answers are refused again, which shows that the button is back to checking the first
    // step and not the new password.
    QCOMPARE(screen.resetError(0)->text(), QStringLiteral("The answer cannot be empty"));
}

// The service's lockout after five failures, as the dialog shows it.
namespace {

// Tied to the start and end of the text, so a longer message that merely contains the sentence
// does not match. The group holds the seconds.
const QRegularExpression kWaitText(QStringLiteral("^Too many attempts\\. Try again in ([0-9]+) seconds\\.$"));

// The seconds named by the one text of the box that tells the wait, or -1.
int shownWait(const QStringList& texts)
{
    for (const QString& text : texts) {
        const QRegularExpressionMatch match = kWaitText.match(text);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    // -1 lies outside the range of 1 to 30 that the callers accept, so a missing message fails
    // their check.
    return -1;
}

} // namespace

void TestLoginDlg::tooManyLoginsShowTheWait()
{
    withSuperUser(false);
    // The failures are sent to the service directly, without five message boxes. Each must still
    // be answered with code 2, so the lockout does not begin before the fifth is through.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_service
                     ->post(QStringLiteral("/api/login"),
                            {{QStringLiteral("userName"), kOperator},
                             {QStringLiteral("password"), QStringLiteral("Wrong@123")}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 2);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    screen.userEdit()->setText(kOperator);
    // This password is right. A refusal can therefore come from the lockout alone, and a dialog
    // that reported a wrong password would be telling the user something false.
    screen.passwordEdit()->setText(kOperatorPassword);
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    ModalAnswerer answerer;
    answerer.pressWhenShown(QStringLiteral("okBtn"));
    QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);

    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    const int wait = shownWait(answerer.shownTexts());
    // The seconds run down while the test works, so a range is checked and not an exact number.
    QVERIFY2(wait >= 1 && wait <= 30, qPrintable(answerer.shownTexts().join(QLatin1Char('|'))));
    QVERIFY(answerer.shownTexts().contains(QStringLiteral("Information")));
    QVERIFY(!answerer.shownTexts().contains(
        QStringLiteral("Authenticate Failed,Please Check the User or Password")));
    QCOMPARE(accepted.count(), 0);
    QVERIFY(screen.loginBtn()->isEnabled());
    QVERIFY(!kvLibWebCommMgr()->isLoggedIn());
}

void TestLoginDlg::tooManyAnswerChecksShowTheWait()
{
    withSuperUser(true);
    // Only the second answer is wrong, which is enough to make the whole check count as failed.
    const QJsonArray wrong{
        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("answer"), QStringLiteral("Paris")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("answer"), QStringLiteral("Moon")}},
        QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("answer"), QStringLiteral("7")}}};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_service
                     ->post(QStringLiteral("/api/security/check"),
                            {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("items"), wrong}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 7);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    QTest::mouseClick(screen.forgetBtn(), Qt::LeftButton);
    const QList<QLineEdit*> answers = screen.resetAnswers();
    QCOMPARE(answers.size(), 3);
    answers[0]->setText(QStringLiteral("Paris"));
    // All three answers are right this time, so the wizard would move on if it were not for the
    // lockout.
    answers[1]->setText(QStringLiteral("Star"));
    answers[2]->setText(QStringLiteral("7"));
    ModalAnswerer answerer;
    answerer.pressWhenShown(QStringLiteral("okBtn"));
    QTest::mouseClick(screen.okBtn(), Qt::LeftButton);

    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    const int wait = shownWait(answerer.shownTexts());
    QVERIFY2(wait >= 1 && wait <= 30, qPrintable(answerer.shownTexts().join(QLatin1Char('|'))));
    QVERIFY(!answerer.shownTexts().contains(QStringLiteral("wrong answer!")));
    // No answer is marked wrong and the wizard stays at its first step.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(screen.resetError(k)->text(), QString());
    // A locked check says nothing about the answers, so the user can press the button again later
    // without typing them anew.
    QVERIFY(screen.resetPage(0)->isVisible());
    QVERIFY(!screen.resetPage(1)->isVisible());
}

// ---- Automatic login ---------------------------------------------------------------

void TestLoginDlg::automaticLogin_data()
{
    // submits tells whether the form sends itself, loggedIn whether that succeeds. They differ in
    // one row, where an empty form is sent and refused.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("storedLogin");
    QTest::addColumn<bool>("autoLoginChecked");
    QTest::addColumn<bool>("newRun");
    QTest::addColumn<bool>("submits");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("shownUser");
    QTest::newRow("startup with Auto Login")
        << int(StartupLogin) << true << true << true << true << true << kOperator;
    QTest::newRow("startup without Auto Login")
        << int(StartupLogin) << true << false << true << false << false << QString();
    QTest::newRow("relogin with the remembered login")
        << int(AutoRelogin) << true << true << true << true << true << kOperator;
    // Nothing is remembered on disk, but RunLogin still holds the login of this run, and that is
    // enough to log in again.
    QTest::newRow("relogin in the same run, nothing remembered")
        << int(AutoRelogin) << true << false << false << true << true << kOperator;
    // After a restart the name is still known, but the password is not. The form shows the name
    // and waits.
    QTest::newRow("relogin of a new run, nothing remembered")
        << int(AutoRelogin) << true << false << true << false << false << kOperator;
    // There is no name to send, so the attempt ends with the line that asks for one.
    QTest::newRow("relogin without a stored login")
        << int(AutoRelogin) << false << false << true << true << false << QString();
    // The stored login is the same as in the first row, so it is the type alone that keeps the
    // form from sending itself.
    QTest::newRow("another type") << 1 << true << true << true << false << false << QString();
}

void TestLoginDlg::automaticLogin()
{
    QFETCH(int, type);
    QFETCH(bool, storedLogin);
    QFETCH(bool, autoLoginChecked);
    QFETCH(bool, newRun);
    QFETCH(bool, submits);
    QFETCH(bool, loggedIn);
    QFETCH(QString, shownUser);
    withSuperUser(true);
    if (storedLogin) {
        // The login is made through the dialog, so the test starts from what a real login leaves
        // behind and not from hand-made files.
        QVERIFY(loginThroughDialog(StartupLogin, kOperator, kOperatorPassword, autoLoginChecked));
        QCOMPARE(ParamsMgr::isAutoLogin(), autoLoginChecked);
        QCOMPARE(ParamsMgr::isRememberPsw(), autoLoginChecked);
    }
    // A new start of the client knows only what is on disk.
    if (newRun)
        RunLogin::clear();

    // Checked before the event loop runs, so before the automatic login could start.
    auto dlg = std::make_unique<LoginDlg>(static_cast<LoginType>(type), qApp, true);
    Screen screen(dlg.get());
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    // The button is locked from construction on when an automatic login is due, so a user cannot
    // send the form a second time in the meantime.
    QCOMPARE(screen.loginBtn()->isEnabled(), !submits);
    ModalAnswerer answerer;
    answerer.pressWhenShown(QStringLiteral("okBtn"), 1500);
    dlg->show();
    if (loggedIn) {
        QVERIFY(accepted.wait(5000));
        QCOMPARE(screen.userEdit()->text(), shownUser);
        QCOMPARE(kvLibWebCommMgr()->currentUserName(), kOperator);
        return;
    }
    // Waits a full second for a login that must not come, long enough for an automatic attempt to
    // have started.
    QVERIFY(!accepted.wait(1000));
    QVERIFY(screen.loginBtn()->isEnabled());
    QVERIFY(!kvLibWebCommMgr()->isLoggedIn());
    // An attempt with an empty form leaves its error line; a form that was not sent shows none.
    QCOMPARE(screen.userError()->text(), submits ? QStringLiteral("Please enter the user name.") : QString());
    // No refusal of an empty password either: the form waits for the user.
    QVERIFY2(!answerer.pressed(), qPrintable(answerer.shownTexts().join(QLatin1Char('|'))));
    // After a relogin that did not go through, the known name stays in the form, but the password
    // field must be empty.
    if (type == AutoRelogin) {
        QCOMPARE(screen.userEdit()->text(), shownUser);
        QCOMPARE(screen.passwordEdit()->text(), QString());
    }
}

// The last password reaches "login.db" only with "Remember Password"; a later change of
// the flag (the title bar's "Auto Login") follows it into the file.
void TestLoginDlg::lastPasswordIsStoredOnlyWhenRemembered_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("Remember Password checked") << true;
    QTest::newRow("Remember Password unchecked") << false;
}

void TestLoginDlg::lastPasswordIsStoredOnlyWhenRemembered()
{
    QFETCH(bool, remember);
    withSuperUser(false);
    const QString path = AppdataPath::GetPath() + QStringLiteral("/login.db");
    // Reads the file twice: once through loadSavedLogins() for its meaning, and on request as raw
    // bytes, to see whether the password stands there in clear UTF-16.
    const auto stored = [&path](bool* containsClearText = nullptr) {
        SavedLogins saved;
        loadSavedLogins(path, &saved);
        QFile file(path);
        // A file that cannot be read counts as empty. The checks of the last user would then fail,
        // so a missing file does not go unnoticed.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (containsClearText)
            *containsClearText = bytes.contains(QByteArray::fromRawData(
                reinterpret_cast<const char*>(kOperatorPassword.utf16()), kOperatorPassword.size() * 2));
        return saved;
    };
    {
        // The block closes the dialog, so the file is read as it stands after the login is over.
        auto dlg = showDialog();
        Screen screen(dlg.get());
        screen.userEdit()->setText(kOperator);
        screen.passwordEdit()->setText(kOperatorPassword);
        screen.rememberBox()->setChecked(remember);
        QSignalSpy accepted(dlg.get(), &QDialog::accepted);
        QTest::mouseClick(screen.loginBtn(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
    }
    // Starts as true, so the check below passes only if the lambda really looked and found
    // nothing.
    bool clearText = true;
    SavedLogins saved = stored(&clearText);
    QCOMPARE(saved.lastUser, kOperator);
    QCOMPARE(saved.lastPassword, remember ? kOperatorPassword : QString());
    QCOMPARE(saved.passwords.contains(kOperator), remember);
    // Holds for both rows: even a remembered password, which loadSavedLogins() gives back, must
    // not be readable in the file.
    QVERIFY(!clearText);

    // Turns the flag the other way without a new login. Switched off, the password must leave the
    // file; switched on, it must get there from the login of this run, as the file did not have
    // it.
    ParamsMgr::setRememberPsw(!remember);
    saved = stored();
    QCOMPARE(saved.lastUser, kOperator);
    QCOMPARE(saved.lastPassword, !remember ? kOperatorPassword : QString());
    QCOMPARE(saved.passwords.value(kOperator), !remember ? kOperatorPassword : QString());

    // A new start with the flag set logs in by itself with what the file holds now.
    ParamsMgr::setAutoLogin(!remember);
    kvLibWebCommMgr()->logout();
    // Forgets the login held in memory, so the password in the next dialog can have come from the
    // file alone.
    RunLogin::clear();
    auto dlg = std::make_unique<LoginDlg>(StartupLogin, qApp, true);
    Screen screen(dlg.get());
    // The dialog is not shown and no event loop has run, so the field still holds what the
    // constructor put there.
    QCOMPARE(screen.passwordEdit()->text(), !remember ? kOperatorPassword : QString());
}

// ---- Language ----------------------------------------------------------------------

void TestLoginDlg::languageSwitchRetranslatesEveryPage_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("login, question and reset pages") << false;
    QTest::newRow("first-run and question pages") << true;
}

void TestLoginDlg::languageSwitchRetranslatesEveryPage()
{
    QFETCH(bool, firstRun);
    // Whether an administrator exists decides which pages the dialog has, so the two rows together
    // reach the first-run page and the reset overlay.
    if (!firstRun)
        withSuperUser(true);
    MarkingTranslator translator;
    TranslatorOnTop onTop(&translator);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    const QStringList english = shownTexts(dlg.get());
    // Proves that the list takes in the page this row is about; without it the comparison below
    // could pass while leaving that page out.
    QVERIFY(english.contains(firstRun ? QStringLiteral("Create Super Administrator")
                                      : QStringLiteral("Reset Password")));
    QVERIFY(english.contains(QStringLiteral("What is your lucky number?")));

    const int zh = screen.languageBox()->findData(kZh);
    QVERIFY2(zh >= 0, "Simplified Chinese is not among the languages");
    screen.languageBox()->setCurrentIndex(zh);
    QCOMPARE(LanguageMgr::curCode(), kZh);
    QCOMPARE(ParamsMgr::currentLanCode(), kZh);
    const QStringList chinese = shownTexts(dlg.get());
    // Equal length is needed for the comparison by index that follows, and shows that no text was
    // lost in the change.
    QCOMPARE(chinese.size(), english.size());
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(chinese[i] != english[i], qPrintable(english[i]));
    QCOMPARE(screen.loginBtn()->text(), QString::fromLatin1(firstRun ? "[zh] Next (zh)" : "[zh] Login (zh)"));

    // The longer texts no longer fit the row: elided to 100 pixels, full in the tool tip.
    for (QCheckBox* box : {screen.rememberBox(), screen.autoLoginBox()}) {
        QVERIFY2(box->text().endsWith(QChar(0x2026)), qPrintable(box->text()));
        // The width is measured with the box's own font, since the same text can be wider or
        // narrower in another.
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= 100);
        QVERIFY(box->toolTip().startsWith(QStringLiteral("[zh]")));
        QVERIFY(!box->toolTip().contains(QChar(0x2026)));
    }

    screen.languageBox()->setCurrentIndex(screen.languageBox()->findData(QStringLiteral("en")));
    // The way back must restore the very same list. A text that stayed shortened, or was marked
    // twice, would show here.
    QCOMPARE(shownTexts(dlg.get()), english);
}

void TestLoginDlg::checkBoxesElidedAtConstruction()
{
    withSuperUser(false);
    MarkingTranslator translator;
    TranslatorOnTop onTop(&translator);
    // The language is set before the dialog exists, so the long texts meet the constructor and not
    // a later language change.
    setLanguage(kZh);
    auto dlg = showDialog();
    Screen screen(dlg.get());
    QCOMPARE(screen.languageBox()->currentData().toString(), kZh);
    // The full wording is kept in the tool tip, since the box itself has no room for it.
    QCOMPARE(screen.rememberBox()->toolTip(), QStringLiteral("[zh] Remember Password (zh)"));
    QVERIFY(screen.rememberBox()->text().endsWith(QChar(0x2026)));
    QVERIFY(screen.autoLoginBox()->text().endsWith(QChar(0x2026)));
    setLanguage(QStringLiteral("en"));
}

// The source text is the translation key and keeps its spelling; English shows it right.
void TestLoginDlg::englishSpellsTheConfirmationRight_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("first-run page") << true;
    QTest::newRow("reset overlay") << false;
}

void TestLoginDlg::englishSpellsTheConfirmationRight()
{
    QFETCH(bool, firstRun);
    // The confirmation on the reset overlay belongs to a dialog with stored questions, the one on
    // the first-run page to a service without an administrator.
    if (!firstRun)
        withSuperUser(true);
    QCOMPARE(LanguageMgr::curCode(), QStringLiteral("en"));
    auto dlg = showDialog();
    Screen screen(dlg.get());
    // The pointer is kept across the language changes below, so the field must be retranslated in
    // place and not built anew.
    QLineEdit* confirm = firstRun ? screen.confirmEdit() : screen.newConfirmEdit();
    QVERIFY(confirm);
    QCOMPARE(confirm->placeholderText(), QStringLiteral("Please confirm the password"));
    // Again after a change of language back to English.
    screen.languageBox()->setCurrentIndex(screen.languageBox()->findData(kZh));
    // A separate check from the first, because the text is set once at construction and again on
    // each change of language.
    screen.languageBox()->setCurrentIndex(screen.languageBox()->findData(QStringLiteral("en")));
    QCOMPARE(confirm->placeholderText(), QStringLiteral("Please confirm the password"));
}

// ---- Window handling ---------------------------------------------------------------

void TestLoginDlg::closing_data()
{
    // allowCancel is handed to the dialog's constructor; escape chooses between the key and the
    // close button. Both ways out must obey the same permission.
    QTest::addColumn<bool>("allowCancel");
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button, allowed") << true << false;
    QTest::newRow("Escape, allowed") << true << true;
    QTest::newRow("close button, refused") << false << false;
    QTest::newRow("Escape, refused") << false << true;
}

void TestLoginDlg::closing()
{
    QFETCH(bool, allowCancel);
    QFETCH(bool, escape);
    withSuperUser(false);
    auto dlg = showDialog(StartupLogin, allowCancel);
    Screen screen(dlg.get());
    QSignalSpy rejected(dlg.get(), &QDialog::rejected);
    if (escape)
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(screen.closeBtn(), Qt::LeftButton);

    // A refused close must not send the signal at all, since a caller would take it for a
    // cancelled login.
    QCOMPARE(rejected.count(), allowCancel ? 1 : 0);
    QCOMPARE(dlg->isVisible(), !allowCancel);
    const QStringList notices = CornerNotices::shownTexts();
    // The refusal is told in a corner notice with the title "Note", not in a box that would have
    // to be closed. An allowed close shows neither text.
    QCOMPARE(notices.contains(QStringLiteral("No permission")), !allowCancel);
    QCOMPARE(notices.contains(QStringLiteral("Note")), !allowCancel);
}

void TestLoginDlg::dragging_data()
{
    QTest::addColumn<int>("pressX");
    // 827 is the last pixel that moves the dialog and 828 the first of the strip. 830 lies inside
    // it, so a press there leaves the dialog where it is.
    QTest::addColumn<bool>("moves");
    QTest::newRow("inside the dialog") << 300 << true;
    QTest::newRow("last pixel before the strip") << 827 << true;
    QTest::newRow("in the rightmost 32 pixels") << 830 << false;
}

void TestLoginDlg::dragging()
{
    QFETCH(int, pressX);
    QFETCH(bool, moves);
    withSuperUser(false);
    auto dlg = showDialog();
    dlg->move(100, 100);
    // A window system may carry out a move later, so the start position is awaited; otherwise the
    // first move could be mistaken for the drag.
    QTRY_COMPARE_WITH_TIMEOUT(dlg->pos(), QPoint(100, 100), 2000);
    const QPoint press(pressX, 250);
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, press);
    const QPoint to = press + QPoint(40, 25);
    // The event names the left button as held, which is what makes it a drag and not a mere
    // passing of the mouse. It also carries the global position, worked out before the dialog
    // moves.
    QMouseEvent move(QEvent::MouseMove, to, dlg->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &move);
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, to);
    // The mouse went 40 to the right and 25 down, so the dialog goes from 100, 100 to 140, 125, or
    // stays if the press was in the strip.
    QTRY_COMPARE_WITH_TIMEOUT(dlg->pos(), moves ? QPoint(140, 125) : QPoint(100, 100), 2000);
}

KV_TEST_MAIN(TestLoginDlg)
#include "tst_logindlg.moc"
