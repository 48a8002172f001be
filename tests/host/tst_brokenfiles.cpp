// The client's own files when they are damaged or cannot be written: an empty, cut-off or
// corrupted "login.db" and a corrupted parameter file still give a client that starts and
// waits at the login dialog, and the next login writes good files again. A "login.db"
// that cannot be replaced (its folder is read-only) stays as it was.
#include "AppdataPath.h"
#include "ClientDriver.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "host/ClientHost.h"
#include "login/LoginDlg.h"
#include "login/SavedLogins.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace ClientDriver;

const QString kOperator = QStringLiteral("operator");
const QString kOperatorPassword = QStringLiteral("Oper@1234");
// How long the dialog must wait for the user before the test types: longer than the
// half second after which an automatic login would start.
constexpr int kQuietMs = 1000;

QString loginDbPath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(kSavedLoginsFileName));
}

// A sound "login.db" with two remembered users, the administrator last.
QByteArray goodLoginDb()
{
    SavedLogins logins;
    logins.passwords = {{kAdmin, kAdminPassword}, {kOperator, kOperatorPassword}};
    logins.lastUser = kAdmin;
    logins.lastPassword = kAdminPassword;
    QByteArray bytes;
    return encodeSavedLogins(logins, &bytes) ? bytes : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types a login with "Remember Password" on and "Auto Login" off, and presses "Login";
// false when a widget is missing.
bool submitRememberedLogin(QWidget* dialog, const QString& user, const QString& password)
{
    return submitLogin(dialog, user, password, false, RememberPassword::Checked);
}

// Takes the file-permission overrides (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER)
// out of the calling thread's effective set, so that mode bits bind root too, and puts
// them back when it goes. Capabilities belong to a thread: only this thread is affected.
class WithoutPermissionOverrides
{
public:
    WithoutPermissionOverrides()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(reduced, m_saved, sizeof(reduced));
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverrides()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverrides(const WithoutPermissionOverrides&) = delete;
    WithoutPermissionOverrides& operator=(const WithoutPermissionOverrides&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3]{};
    bool m_active = false;
};

QByteArray randomBytes(int size)
{
    QRandomGenerator generator(20261222);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// One damaged file: which one, and its bytes made from a sound "login.db".
struct Damage
{
    QString fileName;
    std::function<QByteArray(const QByteArray& goodDb)> bytes;
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestBrokenFiles : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetClientState(); }

    void theClientStartsOverADamagedFile_data();
    void theClientStartsOverADamagedFile();
    void aFailedWriteKeepsThePreviousLogins();
};

void TestBrokenFiles::theClientStartsOverADamagedFile_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QStringList>("warnings"); // what the client reports of the damage
    // The saved logins are read for the dialog and again before the login writes them.
    const QString damagedDb = QStringLiteral("saved logins file is damaged; read what it holds");
    const QStringList damagedTwice{damagedDb, damagedDb};
    const QString db = QString::fromLatin1(kSavedLoginsFileName);
    const QString ini = QFileInfo(ParamsMgr::iniFilePath()).fileName();
    QTest::newRow("empty login.db") << Damage{db, [](const QByteArray&) { return QByteArray(); }}
                                    << damagedTwice;
    QTest::newRow("login.db cut in the middle")
        << Damage{db, [](const QByteArray& good) { return good.left(good.size() / 2); }} << damagedTwice;
    QTest::newRow("login.db cut in the last login")
        << Damage{db, [](const QByteArray& good) { return good.chopped(3); }} << damagedTwice;
    QTest::newRow("login.db with a broken length")
        << Damage{db,
                  [](const QByteArray& good) {
                      QByteArray bytes = good;
                      for (int i = 4; i < 12 && i < bytes.size(); ++i)
                          bytes[i] = char(bytes[i] ^ 0x5a);
                      return bytes;
                  }}
        << damagedTwice;
    QTest::newRow("login.db of random bytes")
        << Damage{db, [](const QByteArray&) { return randomBytes(700); }} << damagedTwice;
    QTest::newRow("kvclient.ini of random bytes")
        << Damage{ini, [](const QByteArray&) { return randomBytes(300); }} << QStringList();
    QTest::newRow("kvclient.ini with an open section")
        << Damage{ini,
                  [](const QByteArray&) {
                      return QByteArray("[login\nrememberPassword=true\n[service]\nport=");
                  }}
        << QStringList();
    // Values that are no flags: none of them may switch on an automatic login.
    QTest::newRow("kvclient.ini with damaged flags")
        << Damage{ini,
                  [](const QByteArray&) {
                      return QByteArray("[login]\nrememberPassword=@ByteArray(\nautoLogin=\x01yes\\\n");
                  }}
        << QStringList{QStringLiteral("parameter login/rememberPassword holds no flag; its default applies"),
                       QStringLiteral("parameter login/autoLogin holds no flag; its default applies")};
}

void TestBrokenFiles::theClientStartsOverADamagedFile()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, warnings);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    AppdataPath::setOverridePath(tmp.path());
    const QByteArray goodDb = goodLoginDb();
    QVERIFY(!goodDb.isEmpty());
    // A user who let the client remember the password, then the damage.
    ParamsMgr::setRememberPsw(true);
    QVERIFY(writeFile(loginDbPath(tmp.path()), goodDb));
    QVERIFY(writeFile(QDir(tmp.path()).filePath(damage.fileName), damage.bytes(goodDb)));
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(createAdministrator(service));

    for (const QString& warning : std::as_const(warnings))
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    ClientHost host;
    QElapsedTimer shownFor;
    QString shownUser = QStringLiteral("(not seen)");
    QString shownPassword;
    bool autoLoginShown = true;
    ModalAnswerer answerer;
    Script script({
                      [&] {
                          // The dialog waits for the user, however the files were damaged.
                          QDialog* dialog = shownLoginDialog();
                          if (!dialog)
                              return false;
                          if (!shownFor.isValid())
                              shownFor.start();
                          if (shownFor.elapsed() < kQuietMs)
                              return false;
                          QLineEdit* userEdit = editShowing(dialog, QStringLiteral("User Name"));
                          QLineEdit* passwordEdit = editShowing(dialog, QStringLiteral("Password"));
                          if (!userEdit || !passwordEdit)
                              return false;
                          shownUser = userEdit->text();
                          shownPassword = passwordEdit->text();
                          auto* autoLogin =
                              qobject_cast<QCheckBox*>(buttonShowing(dialog, QStringLiteral("Auto Login")));
                          autoLoginShown = autoLogin && autoLogin->isChecked();
                          return submitRememberedLogin(dialog, kAdmin, kAdminPassword);
                      },
                      [&] { return quitShownMainWindow(answerer); },
                  },
                  30000);
    const int code = host.run();
    QVERIFY(!script.timedOut());
    QCOMPARE(script.done(), 2);
    QCOMPARE(code, 0);
    // No automatic login out of a damaged file, and nothing made up in the fields: what
    // is shown is empty or what the user stored.
    QVERIFY(!autoLoginShown);
    QVERIFY2(shownUser.isEmpty() || shownUser == kAdmin, qPrintable(shownUser));
    QVERIFY2(shownPassword.isEmpty() || shownPassword == kAdminPassword, "a made-up password was filled in");

    // The login wrote a whole file again, with the user and the remembered password.
    bool complete = false;
    const SavedLogins saved = readSavedLogins(readFile(loginDbPath(tmp.path())), &complete);
    QVERIFY(complete);
    QCOMPARE(saved.lastUser, kAdmin);
    QCOMPARE(saved.lastPassword, kAdminPassword);
    QCOMPARE(saved.passwords.value(kAdmin), kAdminPassword);
    // And parameters that read back as they were set.
    QSettings params(ParamsMgr::iniFilePath(), QSettings::IniFormat);
    QCOMPARE(params.status(), QSettings::NoError);
    QVERIFY(ParamsMgr::isRememberPsw());
    QVERIFY(!ParamsMgr::isAutoLogin());
}

void TestBrokenFiles::aFailedWriteKeepsThePreviousLogins()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    AppdataPath::setOverridePath(tmp.path());
    const auto writable = qScopeGuard([&tmp] {
        QFile::setPermissions(tmp.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(createAdministrator(service));
    QVERIFY(service.createUser(kOperator, kOperatorPassword));

    // The administrator's login, remembered through the dialog.
    {
        LoginDlg dialog(StartupLogin, qApp, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(submitRememberedLogin(&dialog, kAdmin, kAdminPassword));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 5000);
    }
    const QByteArray before = readFile(loginDbPath(tmp.path()));
    QVERIFY(!before.isEmpty());
    kvLibWebCommMgr()->logout();

    // The operator logs in with "Remember Password" while the folder is read-only.
    LoginDlg dialog(StartupLogin, qApp, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("saved logins could not be written")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^cannot write the saved logins: ")));
    {
        const WithoutPermissionOverrides bound;
        // The folder really refuses files now (also to root).
        QFile probe(QDir(tmp.path()).filePath(QStringLiteral("probe")));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        QVERIFY(submitRememberedLogin(&dialog, kOperator, kOperatorPassword));
    }
    // The login itself succeeded, and nothing claimed that the password was stored.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 5000);
    QCOMPARE(kvLibWebCommMgr()->currentUserName(), kOperator);
    QVERIFY(!QApplication::activeModalWidget());

    // The previous file is whole: the same bytes, read back as before.
    QCOMPARE(readFile(loginDbPath(tmp.path())), before);
    SavedLogins saved;
    QVERIFY(loadSavedLogins(loginDbPath(tmp.path()), &saved));
    QCOMPARE(saved.lastUser, kAdmin);
    QCOMPARE(saved.passwords.value(kAdmin), kAdminPassword);
    QVERIFY(!saved.passwords.contains(kOperator));
    // No half-written copy was left beside it.
    QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("login.db*")}, QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(kSavedLoginsFileName)});
    kvLibWebCommMgr()->logout();
}

KV_TEST_MAIN(TestBrokenFiles)
#include "tst_brokenfiles.moc"
