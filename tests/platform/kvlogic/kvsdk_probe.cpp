// Logs in to the local service on the port given, waits until the process-wide SDK link is
// up, and returns from main with the link still open, as the client does when it quits.
//   kvsdk_probe <port> <user> <password>
// Exit code 0 when the link came up, 1 otherwise; the caller times how long the exit takes.

#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "LibWebCommMgr.h"
#include "ParamsMgr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    ParamsMgr::setG5rServerPort(args.at(1).toInt());
    QString message;
    if (kvLibWebCommMgr()->userLogin(args.at(2), args.at(3), message) != LibWebCommMgr::LOGIN_SUCCESS)
        return 1;
    const QDeadlineTimer deadline(5000);
    while (!KvLogic::m_ClientSdk->isConnected() && !deadline.hasExpired())
        QThread::msleep(10);
    return KvLogic::m_ClientSdk->isConnected() ? 0 : 1;
}
