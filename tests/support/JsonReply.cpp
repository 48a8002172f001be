#include "JsonReply.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

namespace KvTest {

QJsonObject waitForJson(QNetworkReply* reply, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    QJsonObject answer;
    if (reply->isFinished())
        answer = QJsonDocument::fromJson(reply->readAll()).object();
    else
        reply->abort();
    reply->deleteLater();
    return answer;
}

} // namespace KvTest
