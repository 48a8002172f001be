#pragma once

#include <QJsonObject>

class QNetworkReply;

namespace KvTest {

// The JSON object of the reply, waiting at most timeoutMs in an event loop of its own;
// {} on a time-out (the request is aborted) or an answer that is no JSON object. The
// reply is deleted later.
QJsonObject waitForJson(QNetworkReply* reply, int timeoutMs = 5000);

} // namespace KvTest
