#include "KvTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

#include <unistd.h>

namespace {

// A message from another thread, held until the GUI thread passes it to the test log.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler g_testLog = nullptr;
Qt::HANDLE g_guiThread = nullptr;
QMutex g_heldMutex;
QList<HeldMessage> g_held;
bool g_passOnQueued = false;

const char* orNull(const QByteArray& text)
{
    return text.isNull() ? nullptr : text.constData();
}

bool isProjectCategory(const char* category)
{
    return category && std::strncmp(category, "kv.", 3) == 0;
}

// Passes a message to the test log. A warning of one of the project's own categories
// ("kv.mainframe", "kv.assert", ...) fails the current test unless the test declared it
// with QTest::ignoreMessage: the test log matches declared messages first and only then
// the warnings that are to fail, so the message is added to those just before it is
// passed on. Qt's own warnings are logged as they are.
void toTestLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && isProjectCategory(context.category))
        QTest::failOnWarning(text.toUtf8().constData());
    g_testLog(type, context, text);
}

void passOnHeldMessages()
{
    QList<HeldMessage> batch;
    {
        const QMutexLocker lock(&g_heldMutex);
        batch.swap(g_held);
        g_passOnQueued = false;
    }
    if (!g_testLog)
        return;
    for (const HeldMessage& held : batch) {
        const QMessageLogContext context(orNull(held.file), held.line, orNull(held.function),
                                         orNull(held.category));
        toTestLog(held.type, context, held.text);
    }
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QMutexLocker lock(&g_heldMutex);
    g_held.append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                   QByteArray(context.category), text});
    if (!g_passOnQueued) {
        g_passOnQueued = true;
        QMetaObject::invokeMethod(qApp, &passOnHeldMessages, Qt::QueuedConnection);
    }
}

void guiThreadMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // A fatal message ends the process, so it is written at once from any thread.
    if (type != QtFatalMsg && QThread::currentThreadId() != g_guiThread) {
        holdMessage(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        g_testLog(type, context, text);
        return;
    }
    passOnHeldMessages();
    toTestLog(type, context, text);
}

} // namespace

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
    QDir().mkpath(QString::fromUtf8(tmp) + QStringLiteral("/home"));
    qputenv("HOME", tmp + "/home");
    qputenv("XDG_RUNTIME_DIR", tmp + "/home");
    QFile::setPermissions(QString::fromUtf8(tmp) + QStringLiteral("/home"),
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

void expectBrokenInvariant(const QString& condition)
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^assertion failed: ") +
                                            QRegularExpression::escape(condition) + QStringLiteral(" \\(")));
}

bool drainPostedEvents(int timeoutMs)
{
    QObject marker;
    bool delivered = false;
    QMetaObject::invokeMethod(
        &marker, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&delivered] { return delivered; }, timeoutMs);
}

int runTests(QObject* testObject, int argc, char** argv)
{
    QTest::qInit(testObject, argc, argv);
    g_guiThread = QThread::currentThreadId();
    g_testLog = qInstallMessageHandler(&guiThreadMessages);
    const int result = QTest::qRun();
    qInstallMessageHandler(g_testLog);
    passOnHeldMessages();
    QTest::qCleanup();
    // Threads that end with the application (the SDK link) may still write; the test log
    // is closed by now, so their lines go to the standard error stream.
    qInstallMessageHandler(nullptr);
    g_testLog = nullptr;
    return result;
}

} // namespace KvTest
