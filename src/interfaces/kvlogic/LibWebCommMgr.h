#pragma once

#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

class CTreeNodeInfo;
class QNetworkAccessManager;

// The session with the local service: login, the user's type, token and rights, the
// super administrator and its security questions, the service's settings and the
// client's reports (load, system log).
//
// Every call asks the service (HTTP on 127.0.0.1, the port of ParamsMgr::g5rServerPort)
// and blocks its caller until the answer or a time-out of requestTimeoutMs(), as the
// client expects; it may be called from any thread (each call runs its own network
// manager and event loop on the calling thread). The session state is guarded by one
// mutex. The password is kept in memory for the session only and cleared by logout().
// Nothing secret (password, token, answers) is ever written to a log.
class KVLOGIC_EXPORT LibWebCommMgr : public QObject
{
    Q_OBJECT
public:
    // Result codes of userLogin.
    enum LoginResult
    {
        LOGIN_SUCCESS = 1,
        LOGIN_WRONG_USER_OR_PASSWORD = 2,
        LOGIN_BAD_REQUEST = 3,
        LOGIN_UNREACHABLE = 4, // connection refused or no answer in time
        LOGIN_OTHER_ERROR = 5, // any other answer of the service
        // The service refuses logins for a while after too many failed ones (HTTP 429,
        // code 8); the seconds to wait come with it (see retryAfterSeconds).
        LOGIN_TOO_MANY_ATTEMPTS = 6,
    };
    // retryAfterSeconds of a reply that is no refusal for too many attempts.
    static constexpr int kNotLocked = -1;
    // The longest wait taken from the service; a larger number is shown as this.
    static constexpr int kMaxRetryAfterSeconds = 24 * 60 * 60;
    // Values of getServerStatus.
    enum ServerStatus
    {
        SERVER_UNREACHABLE = 0,
        SERVER_NOT_READY = 1, // something answers, but not the service
        SERVER_RUNNING = 2,
    };

    // Ordered list of (question number 1..7, answer as UTF-8).
    using SecurityAnswerList = QList<QPair<qint32, QByteArray>>;
    // Ordered list of (question number, answer right), one per answer in the same order.
    using SecurityCheckResults = QList<QPair<qint32, bool>>;

    // The super administrator's security questions, as the service last reported them.
    // Refreshed by isSetSecurity(), securityRecord(), setUserSecurity() and
    // resetSurperUserPassword(). Read on the GUI thread.
    struct SecurityRecord
    {
        bool isSet = false;
        QList<qint32> questionIds; // in the order they were set
    };

    explicit LibWebCommMgr(QObject* parent = nullptr);
    ~LibWebCommMgr() override;

    static int requestTimeoutMs() { return 5000; }

    // Logs in. 1 success, 2 wrong user or password, 4 service unreachable, 6 too many
    // failed attempts, other values other errors; message gets the service's text. On
    // success the session is kept and the client SDK link is started with the token.
    // retryAfter (when given) gets retryAfterSeconds of the answer.
    int userLogin(const QString& user, const QString& password, QString& message, int* retryAfter = nullptr);
    // Ends the session on the service and here (token, password, rights) and stops the
    // SDK link.
    void logout();
    bool isLoggedIn() const;

    QString currentUserName() const;
    QString currentPassWord() const;
    QString getUserToken() const;
    int getUserType() const; // a KV::UserType: USER_TYPE_NONE without session
    bool getUserFunctionRights(KV::RightOperation right) const;
    QSet<int> userRights() const;
    // Refreshes type and rights from the service (GET /api/user/info); false on failure,
    // in which case the previous values stay.
    bool getGetUserInfo();

    // 1 when a super administrator exists, 0 when not (first run), -1 when the service
    // cannot be asked.
    int isHaveSuperUser();
    bool addSuperUser(const QString& user, const QString& password);
    // Name of the super administrator the security questions belong to ("admin").
    QString superUserName() const;

    bool isSetSecurity();
    // Stores the answers for the logged-in super administrator.
    bool setUserSecurity(const SecurityAnswerList& answers);
    // True when every answer is right; results gets one entry per answer (in the same
    // order) telling which are right. A success also keeps the single-use ticket that
    // resetSurperUserPassword needs. retryAfter (when given) gets retryAfterSeconds of the
    // answer: kNotLocked, or the wait when the service refused the check for too many
    // failed attempts (every result is then false).
    bool checkUserSecurity(const SecurityAnswerList& answers, SecurityCheckResults& results,
                           int* retryAfter = nullptr);
    // Sets the super administrator's new password; needs a successful
    // checkUserSecurity within the ticket's lifetime (ten minutes). The ticket is used up.
    bool resetSurperUserPassword(const QString& password);
    // The record above, refreshed from the service (a failed refresh keeps the last).
    SecurityRecord* securityRecord();
    // Changes the logged-in user's own password after the old one (POST
    // /api/user/password). The service's answer code, -1 when it was not reached; on 0 the
    // session's password (the one the screen lock asks for) is the new one.
    int changeOwnPassword(const QString& oldPassword, const QString& newPassword);

    int getServerStatus();

    // Service settings (GET /api/settings). initSystemSetting reloads all of them;
    // updateSystemLanguage reloads the language only and emits sig_systemLanguageChanged
    // when it changed.
    bool initSystemSetting();
    bool updateSystemLanguage();
    QString systemLanguage() const; // "en" until the service says otherwise
    QString imageType() const;      // "jpg" or "bmp"

    // The local record disk check that the main window runs at start-up. Returns true
    // when the local record disk is SHORT of space (the service's recordDiskFree is below
    // its recordDiskNeeded), which is the state in which the client warns that the disk
    // is full; false when there is enough space or the service cannot tell.
    bool isLocalRecordDiskSpaceSufficient();

    // The client's processor and memory load (POST /api/cpu). Sent without waiting when
    // called on this object's thread (the bottom bar's timer), otherwise blocking.
    void setCpuAndMemory(int cpu, double memory);
    // One entry of the service's system log; node may be null. Blocking, so that the
    // entry is recorded even when the client quits right after.
    bool setSystemLog(JW_SYSTEMLOG_TYPE type, JW_LOGDESCRIPTION description,
                      std::shared_ptr<CTreeNodeInfo> node);

    // Blocking request to the service, used by the other parts of the library.
    // Returns the service's JSON answer; reached is false (and the body empty) when the
    // service could not be reached or gave no JSON in time. The token is sent when
    // authenticated is true.
    struct Reply
    {
        bool reached = false; // an HTTP answer arrived
        int httpStatus = 0;
        QJsonObject body;
        QByteArray raw;
        QByteArray retryAfterHeader; // the Retry-After header, as it came
        int code() const { return body.value(QStringLiteral("code")).toInt(-1); }
    };
    // For a refusal for too many failed attempts (HTTP 429 or code 8): the seconds to wait,
    // from the answer's "retryAfter" or else its Retry-After header (delay in seconds),
    // rounded up and at most kMaxRetryAfterSeconds; 0 when neither gives a positive
    // number. kNotLocked for any other reply.
    static int retryAfterSeconds(const Reply& reply);
    Reply request(const QByteArray& verb, const QString& path, const QJsonObject& body = {},
                  bool authenticated = true) const;
    QString serviceBaseUrl() const;
    // A JSON request to the service for pathAndQuery ("/api/..."), carrying the session's
    // token when there is one (and authenticated is true).
    QNetworkRequest serviceRequest(const QString& pathAndQuery, bool authenticated = true) const;

signals:
    void sig_systemLanguageChanged(const QString& language);
    void sig_loggedIn();
    void sig_loggedOut();

private:
    void applyUserInfo(const QJsonObject& info);
    void refreshSecurityRecord();

    mutable std::mutex m_mutex;
    QString m_userName;
    QString m_password;
    QString m_token;
    int m_userType = KV::USER_TYPE_NONE;
    QSet<int> m_rights;
    QString m_superUserName = QStringLiteral("admin");
    QString m_resetTicket;
    QString m_language = QStringLiteral("en");
    QString m_imageType = QStringLiteral("jpg");
    SecurityRecord m_securityRecord;
    QNetworkAccessManager* m_reportManager = nullptr; // for setCpuAndMemory on our thread
};

KVLOGIC_EXPORT LibWebCommMgr* kvLibWebCommMgr();
