#include "host/HostSingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcInstance, "kv.host")

const char* const kLockFileName = "kvclient.lock";

QString canonicalFolder(const QString& dataDir)
{
    const QFileInfo info(dataDir);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist; the cleaned absolute path
    // then stands in, with symbolic links unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QByteArray userKey()
{
#ifdef Q_OS_UNIX
    return QByteArray::number(static_cast<qulonglong>(::getuid()));
#else
    return qgetenv("USERNAME");
#endif
}

} // namespace

HostSingleInstance::HostSingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), m_dataDir(dataDir)
{
}

// Defined here because the header only forward-declares QLockFile; destroying m_lock releases the
// lock.
HostSingleInstance::~HostSingleInstance() = default;

QString HostSingleInstance::serverNameFor(const QString& dataDir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(userKey());
    // The separator keeps user and folder apart: without it "ab" + "c" and "a" + "bc" would hash
    // alike.
    hash.addData(QByteArrayView("\n"));
    hash.addData(canonicalFolder(dataDir).toUtf8());
    // 32 hex digits keep 128 bits of the hash, so the name always has 9 + 32 = 41 characters,
    // however long the path is.
    return QStringLiteral("kvclient-") + QString::fromLatin1(hash.result().toHex().left(32));
}

bool HostSingleInstance::claim()
{
    QDir().mkpath(m_dataDir);
    m_lock = std::make_unique<QLockFile>(QDir(m_dataDir).filePath(QLatin1String(kLockFileName)));
    // Never stale by age: a lock is only taken over when its process has ended.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        qCWarning(lcInstance) << "another client runs with this data folder";
        askRunningClient();
        return false;
    }
    // A failure to listen is only logged: the lock alone decides the result.
    listen();
    return true;
}

void HostSingleInstance::listen()
{
    const QString name = serverNameFor(m_dataDir);
    // The lock is held: a socket of that name is left over from a client that ended.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Nothing it sends is read: a connection is the whole request.
            socket->disconnectFromServer();
            socket->deleteLater();
            emit activationRequested();
        }
    });
    if (!m_server->listen(name))
        qCWarning(lcInstance) << "a second client cannot reach this one:" << m_server->errorString();
}

void HostSingleInstance::askRunningClient() const
{
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(m_dataDir));
    if (!socket.waitForConnected(kConnectMs)) {
        qCWarning(lcInstance) << "the running client could not be asked to come to the front";
        return;
    }
    socket.write("activate\n");
    // Blocks because no event loop is needed here; with the connect wait, at most about 2 × 1000
    // ms.
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
}

void HostSingleInstance::bringToFront()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() && !window->isMinimized())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
    }
    // The window that waits for an answer (the login, a message box) goes last, on top.
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

#include "moc_HostSingleInstance.cpp"
