#include "LibWebCommMgr.h"

#include "ListenerOwner.h"

#include "CTreeNodeInfo.h"
#include "ClientData.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "LogMgr.h"
#include "ParamsMgr.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSession, "kv.logic.session")

namespace {

// Gives setUserSecurity() and checkUserSecurity() the same item shape. The answers are UTF-8
// bytes: the pair (3, blue) becomes an object with id 3 and answer "blue".
QJsonArray answerItems(const LibWebCommMgr::SecurityAnswerList& answers)
{
    QJsonArray items;
    for (const auto& [id, answer] : answers)
        items.append(
            QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("answer"), QString::fromUtf8(answer)}});
    return items;
}

} // namespace

LibWebCommMgr::LibWebCommMgr(QObject* parent) : QObject(parent) {}

LibWebCommMgr::~LibWebCommMgr()
{
    // The SDK object has its own lifetime (it stops its link when destroyed); here only
    // the secrets are dropped.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_password.fill(QChar(0));
    m_password.clear();
    m_token.clear();
}

QString LibWebCommMgr::serviceBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(ParamsMgr::g5rServerPort());
}

// With authenticated set, getUserToken() takes m_mutex, so neither this nor request() may be
// called while the mutex is held.
QNetworkRequest LibWebCommMgr::serviceRequest(const QString& pathAndQuery, bool authenticated) const
{
    QNetworkRequest request(QUrl(serviceBaseUrl() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QString token = authenticated ? getUserToken() : QString();
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

// Blocks the calling thread until the reply finishes or requestTimeoutMs() has passed. Manager,
// loop and timer are local, so no network object of another thread is touched. User input is held
// back meanwhile, but other events are delivered, so slots and timers of this thread can run
// before it returns.
LibWebCommMgr::Reply LibWebCommMgr::request(const QByteArray& verb, const QString& path,
                                            const QJsonObject& body, bool authenticated) const
{
    Reply result;
    // Every request carries a password, an answer or the session token: none of them goes
    // to a listener that another user's program may have put on the port meanwhile.
    if (ListenerOwner::checkPort(quint16(ParamsMgr::g5rServerPort())) == ListenerOwner::Verdict::Refused) {
        // Only Refused stops the request. Nobody lets it go on, and it then ends as not reached
        // like any failed connection.
        qCWarning(lcSession).noquote()
            << verb << path << "not sent: the service port is held by another user";
        return result;
    }
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy); // the service is on the loopback address
    const QNetworkRequest request = serviceRequest(path, authenticated);
    QNetworkReply* reply =
        verb == "GET"
            ? network.get(request)
            : network.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished, so a timeout leaves the loop by the same path as an
    // answer.
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout.start(requestTimeoutMs());
    // quit() has no effect on a loop that is not running yet, so a reply that has already finished
    // must not enter exec().
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any HTTP status counts as reached, 4xx and 5xx included, because a refusal such as 429 can
    // carry its details in the body.
    result.reached = result.httpStatus > 0;
    if (result.reached) {
        result.retryAfterHeader = reply->rawHeader("Retry-After");
        result.raw = reply->readAll();
        const QJsonDocument document = QJsonDocument::fromJson(result.raw);
        // A body that is not a JSON object becomes an empty object, so callers see missing fields
        // and not a parse error.
        result.body = document.object();
    } else {
        qCWarning(lcSession).noquote() << verb << path << "not answered:" << reply->errorString();
    }
    delete reply;
    return result;
}

// Type and rights are replaced as a whole: a reply without them leaves type 0 and no rights. A
// missing userName, in contrast, keeps the stored name.
void LibWebCommMgr::applyUserInfo(const QJsonObject& info)
{
    QSet<int> rights;
    const QJsonArray list = info.value(QStringLiteral("rights")).toArray();
    for (const QJsonValue& right : list)
        rights.insert(right.toInt());
    std::lock_guard<std::mutex> lock(m_mutex);
    if (info.contains(QStringLiteral("userName")))
        m_userName = info.value(QStringLiteral("userName")).toString();
    m_userType = info.value(QStringLiteral("userType")).toInt();
    m_rights = rights;
}

// Returns kNotLocked unless the service refused for too many attempts, by HTTP status or by reply
// code. Otherwise the result is the wait in whole seconds, from the body or else from the
// Retry-After header; 0 means refused without a usable wait.
int LibWebCommMgr::retryAfterSeconds(const Reply& reply)
{
    constexpr int kTooManyAttemptsStatus = 429;
    constexpr int kTooManyAttemptsCode = 8;
    if (!reply.reached ||
        (reply.httpStatus != kTooManyAttemptsStatus && reply.code() != kTooManyAttemptsCode))
        return kNotLocked;
    double seconds = reply.body.value(QStringLiteral("retryAfter")).toDouble(0);
    if (!(seconds > 0)) { // also true for NaN
        // delay-seconds is digits only; a date or anything else names no usable wait.
        const QByteArray header = reply.retryAfterHeader.trimmed();
        const bool digits = !header.isEmpty() && std::all_of(header.begin(), header.end(),
                                                             [](char c) { return c >= '0' && c <= '9'; });
        if (digits)
            seconds = header.size() > 9 ? double(kMaxRetryAfterSeconds) : header.toDouble();
    }
    if (!(seconds > 0))
        return 0;
    // Rounding up keeps a caller from trying too early: 2.3 seconds become 3. The cap comes before
    // the cast, since converting a double too large for int is undefined.
    return int(std::min(std::ceil(seconds), double(kMaxRetryAfterSeconds)));
}

// The lockout is tested before the codes, so too many attempts are not reported as a wrong
// password. If retryAfter is given, it is written on every path, also when the service is not
// reached.
int LibWebCommMgr::userLogin(const QString& user, const QString& password, QString& message, int* retryAfter)
{
    const QJsonObject body{{QStringLiteral("userName"), user}, {QStringLiteral("password"), password}};
    const Reply reply = request("POST", QStringLiteral("/api/login"), body, false);
    const int wait = retryAfterSeconds(reply);
    if (retryAfter)
        *retryAfter = wait;
    if (!reply.reached) {
        message = tr("The service cannot be reached");
        return LOGIN_UNREACHABLE;
    }
    message = reply.body.value(QStringLiteral("message")).toString();
    if (wait != kNotLocked)
        return LOGIN_TOO_MANY_ATTEMPTS;
    const int code = reply.code();
    if (code == 2)
        return LOGIN_WRONG_USER_OR_PASSWORD;
    if (code == 1)
        return LOGIN_BAD_REQUEST;
    const QString token = reply.body.value(QStringLiteral("token")).toString();
    // Code 0 alone is not enough: with an empty token isLoggedIn() would stay false after a
    // reported success.
    if (code != 0 || token.isEmpty())
        return LOGIN_OTHER_ERROR;

    {
        // The block ends the lock before applyUserInfo(), which takes the same mutex and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_userName = user;
        m_password = password;
        m_token = token;
    }
    applyUserInfo(reply.body);
    LogMgr::logInfo(QStringLiteral("login: user %1, type %2").arg(user).arg(getUserType()));
    if (IPfClientSdk* sdk = KvLogic::m_ClientSdk)
        sdk->start(quint16(ParamsMgr::g5rServerPort()), token.toStdString());
    // Emitted after token and rights are stored and the SDK is started, with no lock held, so a
    // directly connected slot can call the getters.
    emit sig_loggedIn();
    return LOGIN_SUCCESS;
}

// The service's answer is not looked at, so the local session ends even when the service is
// unreachable. m_userName is kept, and currentUserName() still names the last user afterwards.
void LibWebCommMgr::logout()
{
    if (!isLoggedIn())
        return;
    // Must come before the token is cleared, since serviceRequest() reads it to identify the
    // session.
    request("POST", QStringLiteral("/api/logout"));
    if (IPfClientSdk* sdk = KvLogic::m_ClientSdk)
        sdk->stop();
    QString user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        user = m_userName;
        m_password.fill(QChar(0));
        m_password.clear();
        m_token.clear();
        m_userType = KV::USER_TYPE_NONE;
        m_rights.clear();
        m_resetTicket.clear();
    }
    kvClientData()->Clear();
    LogMgr::logInfo(QStringLiteral("logout: user %1").arg(user));
    emit sig_loggedOut();
}

bool LibWebCommMgr::isLoggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_token.isEmpty();
}

QString LibWebCommMgr::currentUserName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userName;
}

QString LibWebCommMgr::currentPassWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_password;
}

QString LibWebCommMgr::getUserToken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_token;
}

int LibWebCommMgr::getUserType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userType;
}

bool LibWebCommMgr::getUserFunctionRights(KV::RightOperation right) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_token.isEmpty())
        return false;
    // The super administrator holds every right.
    return m_userType == KV::USER_TYPE_SUPER_ADMINISTRATOR || m_rights.contains(int(right));
}

// Holds just the rights the service listed. For a super administrator that can be fewer than
// getUserFunctionRights() grants.
QSet<int> LibWebCommMgr::userRights() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rights;
}

bool LibWebCommMgr::getGetUserInfo()
{
    if (!isLoggedIn())
        return false;
    const Reply reply = request("GET", QStringLiteral("/api/user/info"));
    if (!reply.reached || reply.code() != 0)
        return false;
    applyUserInfo(reply.body);
    return true;
}

// 1 and 0 answer the question; -1 means it could not be answered. Used as a bool, -1 would read as
// yes.
int LibWebCommMgr::isHaveSuperUser()
{
    const Reply reply = request("GET", QStringLiteral("/api/status"), {}, false);
    if (!reply.reached || reply.code() != 0)
        return -1;
    return reply.body.value(QStringLiteral("superUser")).toBool() ? 1 : 0;
}

bool LibWebCommMgr::addSuperUser(const QString& user, const QString& password)
{
    const QJsonObject body{{QStringLiteral("userName"), user}, {QStringLiteral("password"), password}};
    const Reply reply = request("POST", QStringLiteral("/api/superuser"), body, false);
    if (!reply.reached || reply.code() != 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_superUserName = user;
    return true;
}

QString LibWebCommMgr::superUserName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_superUserName;
}

// On failure the previous record stays, so callers then see the last known state. A new record is
// built aside and replaces the old one in a single step under the lock.
void LibWebCommMgr::refreshSecurityRecord()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userName"), superUserName());
    const Reply reply =
        request("GET", QStringLiteral("/api/security?") + query.toString(QUrl::FullyEncoded), {}, false);
    if (!reply.reached || reply.code() != 0)
        return;
    SecurityRecord record;
    record.isSet = reply.body.value(QStringLiteral("isSet")).toBool();
    const QJsonArray ids = reply.body.value(QStringLiteral("questionIds")).toArray();
    for (const QJsonValue& id : ids)
        record.questionIds.append(id.toInt());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_securityRecord = record;
}

bool LibWebCommMgr::isSetSecurity()
{
    refreshSecurityRecord();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_securityRecord.isSet;
}

LibWebCommMgr::SecurityRecord* LibWebCommMgr::securityRecord()
{
    refreshSecurityRecord();
    return &m_securityRecord;
}

// The record is read again even after a failure, so the cached copy follows the service and not
// the submitted answers.
bool LibWebCommMgr::setUserSecurity(const SecurityAnswerList& answers)
{
    const QJsonObject body{{QStringLiteral("items"), answerItems(answers)}};
    const Reply reply = request("POST", QStringLiteral("/api/security"), body);
    const bool stored = reply.reached && reply.code() == 0;
    refreshSecurityRecord();
    return stored;
}

// results gets one entry for each answer, in the given order. A reported id takes its ok value, an
// unreported one the overall outcome. With answers 3 and 5, a non-zero code and a report of only
// id 5 as ok, the entries are (3, false) and (5, true).
bool LibWebCommMgr::checkUserSecurity(const SecurityAnswerList& answers, SecurityCheckResults& results,
                                      int* retryAfter)
{
    results.clear();
    const QJsonObject body{{QStringLiteral("userName"), superUserName()},
                           {QStringLiteral("items"), answerItems(answers)}};
    const Reply reply = request("POST", QStringLiteral("/api/security/check"), body, false);
    const int wait = retryAfterSeconds(reply);
    if (retryAfter)
        *retryAfter = wait;
    const bool allRight = reply.reached && reply.code() == 0;
    // A refusal for too many attempts judges no answer.
    const QJsonArray reported =
        wait == kNotLocked ? reply.body.value(QStringLiteral("results")).toArray() : QJsonArray();
    for (const auto& answer : answers) {
        bool ok = allRight;
        for (const QJsonValue& value : reported) {
            const QJsonObject item = value.toObject();
            if (item.value(QStringLiteral("id")).toInt() == answer.first)
                ok = item.value(QStringLiteral("ok")).toBool();
        }
        results.append({answer.first, ok});
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failed check also wipes the ticket of an earlier one. Success without a ticket returns
    // false, because no reset could follow it.
    m_resetTicket = allRight ? reply.body.value(QStringLiteral("resetTicket")).toString() : QString();
    return allRight && !m_resetTicket.isEmpty();
}

// The ticket is taken and cleared under one lock, so two calls cannot spend the same one. After a
// failed reset the questions must be checked again.
bool LibWebCommMgr::resetSurperUserPassword(const QString& password)
{
    QString ticket;
    QString user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ticket = m_resetTicket;
        m_resetTicket.clear(); // single use, whatever the answer
        user = m_superUserName;
    }
    if (ticket.isEmpty())
        return false;
    const QJsonObject body{{QStringLiteral("userName"), user},
                           {QStringLiteral("resetTicket"), ticket},
                           {QStringLiteral("newPassword"), password}};
    const Reply reply = request("POST", QStringLiteral("/api/security/reset"), body, false);
    if (!reply.reached || reply.code() != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The cached password follows only if the session belongs to the user whose password was
        // reset.
        if (!m_token.isEmpty() && m_userName == user)
            m_password = password;
    }
    LogMgr::logInfo(QStringLiteral("password reset for user %1").arg(user));
    return true;
}

// Returns 0 on success, the service's code on refusal and -1 when it is not reached. The cached
// password changes only on success.
int LibWebCommMgr::changeOwnPassword(const QString& oldPassword, const QString& newPassword)
{
    const QJsonObject body{{QStringLiteral("oldPassword"), oldPassword},
                           {QStringLiteral("newPassword"), newPassword}};
    const Reply reply = request("POST", QStringLiteral("/api/user/password"), body);
    const int code = reply.reached ? reply.code() : -1;
    if (code != 0)
        return code;
    QString user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_password = newPassword;
        user = m_userName;
    }
    LogMgr::logInfo(QStringLiteral("password changed by user %1").arg(user));
    return code;
}

int LibWebCommMgr::getServerStatus()
{
    const Reply reply = request("GET", QStringLiteral("/api/status"), {}, false);
    if (!reply.reached)
        return SERVER_UNREACHABLE;
    return reply.code() == 0 && reply.body.contains(QStringLiteral("service")) ? SERVER_RUNNING
                                                                               : SERVER_NOT_READY;
}

// Missing or empty fields keep their present values and do not make the call fail, unlike in
// updateSystemLanguage(), which returns false without a language.
bool LibWebCommMgr::initSystemSetting()
{
    const Reply reply = request("GET", QStringLiteral("/api/settings"));
    if (!reply.reached || reply.code() != 0)
        return false;
    QString language;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString type = reply.body.value(QStringLiteral("imageType")).toString();
        if (!type.isEmpty())
            m_imageType = type;
        language = reply.body.value(QStringLiteral("language")).toString();
        changed = !language.isEmpty() && language != m_language;
        if (changed)
            m_language = language;
    }
    // Sent outside the lock and only for a real change, so a directly connected slot may call
    // systemLanguage().
    if (changed)
        emit sig_systemLanguageChanged(language);
    return true;
}

bool LibWebCommMgr::updateSystemLanguage()
{
    const Reply reply = request("GET", QStringLiteral("/api/settings"));
    if (!reply.reached || reply.code() != 0)
        return false;
    const QString language = reply.body.value(QStringLiteral("language")).toString();
    if (language.isEmpty())
        return false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changed = language != m_language;
        m_language = language;
    }
    if (changed)
        emit sig_systemLanguageChanged(language);
    return true;
}

QString LibWebCommMgr::systemLanguage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_language;
}

QString LibWebCommMgr::imageType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_imageType;
}

bool LibWebCommMgr::isLocalRecordDiskSpaceSufficient()
{
    const Reply reply = request("GET", QStringLiteral("/api/settings"));
    if (!reply.reached || reply.code() != 0)
        return false;
    const QJsonValue free = reply.body.value(QStringLiteral("recordDiskFree"));
    const QJsonValue needed = reply.body.value(QStringLiteral("recordDiskNeeded"));
    if (!free.isDouble() || !needed.isDouble())
        return false;
    return free.toDouble() < needed.toDouble();
}

// On the object's own thread the report is posted without waiting and its outcome is not read.
// Other threads take the blocking request(), because m_reportManager may be used only from the
// thread it lives in.
void LibWebCommMgr::setCpuAndMemory(int cpu, double memory)
{
    const QJsonObject body{{QStringLiteral("cpu"), cpu}, {QStringLiteral("memory"), memory}};
    if (QThread::currentThread() != thread()) {
        request("POST", QStringLiteral("/api/cpu"), body);
        return;
    }
    if (!m_reportManager) {
        m_reportManager = new QNetworkAccessManager(this);
        m_reportManager->setProxy(QNetworkProxy::NoProxy);
        m_reportManager->setTransferTimeout(requestTimeoutMs());
    }
    QNetworkReply* reply = m_reportManager->post(serviceRequest(QStringLiteral("/api/cpu")),
                                                 QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

bool LibWebCommMgr::setSystemLog(JW_SYSTEMLOG_TYPE type, JW_LOGDESCRIPTION description,
                                 std::shared_ptr<CTreeNodeInfo> node)
{
    const QJsonObject body{
        {QStringLiteral("type"), int(type)},
        {QStringLiteral("description"), int(description)},
        {QStringLiteral("node"), node ? QString::fromStdString(node->GetNodeGuid()) : QString()}};
    const Reply reply = request("POST", QStringLiteral("/api/systemlog"), body);
    return reply.reached && reply.code() == 0;
}

// Created by the first call. The calling thread becomes the object's thread, which decides the
// branch taken in setCpuAndMemory().
LibWebCommMgr* kvLibWebCommMgr()
{
    static LibWebCommMgr manager;
    return &manager;
}
