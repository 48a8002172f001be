/*
 * Runs kvservice as a child process and talks to it over HTTP on the loopback address. The port is
 * known only once start() has read it from the service's output, so requests make sense only after
 * start() returned true. They take one path, from url() through post() to a JSON object whose
 * fields decide success. Failures of start() and createAdministrator() leave their reason in
 * m_error.
 */
#include "ServiceProcess.h"

#include "JsonReply.h"

#include "BenchEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start(const QString& dataDir, int timeoutMs, const QStringList& extraArguments)
{
    QDir().mkpath(dataDir);
    // Port 0 lets the system pick a free port, so the real number has to come from the line the
    // service prints.
    if (!m_program.start(BenchEnvironment::programPath(QStringLiteral("kvservice")),
                         QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                     QStringLiteral("--data-dir"), dataDir, QStringLiteral("--activity"),
                                     QStringLiteral("off")} +
                             extraArguments,
                         BenchEnvironment::childEnvironment(dataDir + QStringLiteral("/home")))) {
        m_error = QStringLiteral("kvservice did not start");
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(m_program.waitForLine(listening, timeoutMs));
    if (match.hasMatch()) {
        m_port = quint16(match.captured(1).toUInt());
        return true;
    }
    // The output is read before stop(), while the child that wrote it is still there to explain
    // the failure.
    m_error = QStringLiteral("kvservice did not listen: ") + m_program.pendingOutput();
    stop();
    return false;
}

void ServiceProcess::stop()
{
    m_program.stop();
}

QUrl ServiceProcess::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QJsonObject ServiceProcess::post(const QString& path, const QJsonObject& body, const QString& token,
                                 int timeoutMs)
{
    return KvTest::postJson(url(path), body, token, timeoutMs);
}

QString ServiceProcess::login(const QString& userName, const QString& password)
{
    // A reply without a token yields an empty string, which callers take as a failed login.
    return post(QStringLiteral("/api/login"),
                {{QStringLiteral("userName"), userName}, {QStringLiteral("password"), password}})
        .value(QStringLiteral("token"))
        .toString();
}

bool ServiceProcess::createAdministrator(const QString& userName, const QString& password)
{
    const QJsonObject created =
        post(QStringLiteral("/api/superuser"),
             {{QStringLiteral("userName"), userName}, {QStringLiteral("password"), password}});
    // The default of -1 makes a missing code, as in an empty reply, count as failure; a plain
    // toInt() would give 0, which means success.
    if (created.value(QStringLiteral("code")).toInt(-1) != 0) {
        m_error =
            QStringLiteral("the administrator was not created: ") +
            (created.isEmpty() ? QStringLiteral("no answer")
                               : QString::fromUtf8(QJsonDocument(created).toJson(QJsonDocument::Compact)));
        return false;
    }
    const QString token = login(userName, password);
    QJsonArray items;
    for (int id = 1; id <= 3; ++id)
        items.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("answer"), QStringLiteral("answer %1").arg(id)}});
    // Setting the answers needs a session, so without a token nothing is posted, and a failed
    // login ends in the same error as refused answers.
    const bool answered =
        !token.isEmpty() && post(QStringLiteral("/api/security"), {{QStringLiteral("items"), items}}, token)
                                    .value(QStringLiteral("code"))
                                    .toInt(-1) == 0;
    if (!answered)
        m_error = QStringLiteral("the security questions were not set");
    return answered;
}
