#include "KvTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <unistd.h>

namespace KvTest {

void prepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu --disable-gpu-compositing --disable-background-networking";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");

    // A private HOME, so that nothing a test writes reaches a real user's folders.
    QByteArray tmp = qgetenv("KV_TEST_TMP");
    if (tmp.isEmpty())
        tmp = QDir::tempPath().toUtf8() + "/kv-test-" + QByteArray::number(getpid());
    QDir().mkpath(QString::fromUtf8(tmp) + "/home");
    qputenv("HOME", tmp + "/home");
    qputenv("XDG_RUNTIME_DIR", tmp + "/home");
    QFile::setPermissions(QString::fromUtf8(tmp) + "/home",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void prepareApplication(QApplication& app)
{
    app.setOrganizationName(QStringLiteral("KvTest"));
    app.setApplicationName(QStringLiteral("kvtest"));
}

} // namespace KvTest
