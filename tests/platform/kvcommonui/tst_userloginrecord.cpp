#include "KvTestMain.h"
#include "UserLoginRecord.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

class TestUserLoginRecord : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void passwordIsNotStoredInClear();
    void withoutRememberNoPasswordIsKept();
    void tamperedPasswordLoadsEmpty_data();
    void tamperedPasswordLoadsEmpty();

private:
    // One directory serves the whole run and is removed with the test object; the tests keep apart
    // by using different file names in it.
    QTemporaryDir m_dir;
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static bool save(UserLoginRecord& record, const QString& user, const QString& password, bool remember,
                     bool autoLogin);
};

// Puts plain values into temporary widgets, because SaveUser() reads them from the form, and
// passes on its result.
bool TestUserLoginRecord::save(UserLoginRecord& record, const QString& user, const QString& password,
                               bool remember, bool autoLogin)
{
    QLineEdit userEdit(user), passwordEdit(password);
    QCheckBox rememberBox, autoBox;
    rememberBox.setChecked(remember);
    autoBox.setChecked(autoLogin);
    return record.SaveUser(&userEdit, &passwordEdit, &rememberBox, &autoBox);
}

void TestUserLoginRecord::roundTrip()
{
    UserLoginRecord record(file("a.ini"));
    QVERIFY(save(record, QStringLiteral("cloud.user"), QStringLiteral("S3cret!pw"), true, true));
    QLineEdit userEdit, passwordEdit;
    QCheckBox rememberBox, autoBox;
    // A second record on the same path, so the values can only have come from the file and not
    // from the memory of the one that saved them.
    UserLoginRecord(file("a.ini")).LoadUser(&userEdit, &passwordEdit, &rememberBox, &autoBox);
    QCOMPARE(userEdit.text(), QStringLiteral("cloud.user"));
    QCOMPARE(passwordEdit.text(), QStringLiteral("S3cret!pw"));
    QVERIFY(rememberBox.isChecked());
    QVERIFY(autoBox.isChecked());
    // Masks the permissions down to reading by group and others; neither bit may be left, since
    // the file holds a login.
    QCOMPARE(QFile::permissions(file("a.ini")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestUserLoginRecord::passwordIsNotStoredInClear()
{
    UserLoginRecord record(file("b.ini"));
    QVERIFY(save(record, QStringLiteral("u"), QStringLiteral("S3cret!pw"), true, false));
    QFile f(file("b.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    QVERIFY(!content.contains("S3cret!pw"));
    // Base64 is only an encoding that anyone can reverse, so it would count as clear text too.
    QVERIFY(!content.contains(QByteArray("S3cret!pw").toBase64()));
}

void TestUserLoginRecord::withoutRememberNoPasswordIsKept()
{
    UserLoginRecord record(file("c.ini"));
    QVERIFY(save(record, QStringLiteral("u"), QStringLiteral("S3cret!pw"), true, false));
    // The first save stored a password, so this one has to delete the existing key; merely not
    // writing it would leave the old value in place.
    QVERIFY(save(record, QStringLiteral("u"), QStringLiteral("S3cret!pw"), false, false));
    QSettings settings(file("c.ini"), QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("cloud/password")));
    // Filled beforehand to show that loading clears the field instead of leaving what was there.
    QLineEdit userEdit, passwordEdit(QStringLiteral("typed"));
    QCheckBox rememberBox, autoBox;
    record.LoadUser(&userEdit, &passwordEdit, &rememberBox, &autoBox);
    QCOMPARE(userEdit.text(), QStringLiteral("u"));
    QVERIFY(passwordEdit.text().isEmpty());
    QVERIFY(!rememberBox.isChecked());
}

void TestUserLoginRecord::tamperedPasswordLoadsEmpty_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("one character changed") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("plain text put in") << 2;
}

void TestUserLoginRecord::tamperedPasswordLoadsEmpty()
{
    QFETCH(int, how);
    const QString path = file("d.ini");
    UserLoginRecord record(path);
    QVERIFY(save(record, QStringLiteral("u"), QStringLiteral("S3cret!pw"), true, false));
    {
        QSettings settings(path, QSettings::IniFormat);
        QString stored = settings.value(QStringLiteral("cloud/password")).toString();
        QVERIFY(!stored.isEmpty());
        if (how == 0) {
            // Inside the text, where every bit of a base64 character counts.
            const int at = stored.size() / 2;
            stored[at] = stored[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } else if (how == 1) {
            stored.chop(8);
        } else {
            stored = QStringLiteral("S3cret!pw");
        }
        settings.setValue(QStringLiteral("cloud/password"), stored);
    }
    QLineEdit userEdit, passwordEdit(QStringLiteral("typed"));
    QCheckBox rememberBox, autoBox;
    QTest::ignoreMessage(QtWarningMsg, "saved cloud password does not decrypt for this user; left empty");
    UserLoginRecord(path).LoadUser(&userEdit, &passwordEdit, &rememberBox, &autoBox);
    QCOMPARE(userEdit.text(), QStringLiteral("u"));
    QVERIFY(passwordEdit.text().isEmpty());
}

KV_TEST_MAIN(TestUserLoginRecord)
#include "tst_userloginrecord.moc"
