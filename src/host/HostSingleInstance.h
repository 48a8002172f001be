#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One client per data folder and user: the first client holds a lock file in the folder
// and listens on a local socket whose name is made from the user and the folder. A second
// client on the same folder cannot take the lock; it asks the first one over that socket
// to come to the front and ends, so that two clients never share the saved logins.
class HostSingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAlreadyRunningExitCode = 3;
    static constexpr int kConnectMs = 1000;

    explicit HostSingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~HostSingleInstance() override;

    // True when this process is now the folder's only client. False when another client
    // holds the folder; that one has been asked to come to the front.
    bool claim();

    // The local socket's name for a folder: the same for every path of the folder, and
    // different for every user.
    static QString serverNameFor(const QString& dataDir);

    // Shows the client's windows again and puts the one the user must answer in front.
    static void bringToFront();

signals:
    // Another client on the same folder asked this one to come to the front.
    void activationRequested();

private:
    void listen();
    void askRunningClient() const;

    const QString m_dataDir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
