/*
 * Handles accounts, logins, password resets and rights. addTo registers the routes; the handlers
 * work on three shared parts of m_ctx: state holds the accounts, sessions the tokens and reset
 * tickets, throttle the failed attempts by user name. Handlers that test a secret of a local
 * account ask lockedOut first, then report failure or success to the throttle. A forgotten
 * password takes two calls: checkSecurity issues a ticket for three right answers, and
 * resetPassword redeems it. Changing a password or deleting a user also ends sessions, so old
 * tokens do not outlive the change.
 */
#include "service/UserRoutes.h"

#include "common/PasswordRules.h"
#include "service/LoginThrottle.h"
#include "service/SdkHub.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceSessions.h"
#include "service/ServiceState.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;
using ServiceHttp::text;

// Three {"id": 1..7, "answer": text} items with distinct ids and non-empty answers.
bool answersOf(const QJsonValue& value, ServiceState::Answers* answers)
{
    // A value that is no array gives an empty one here and fails the count.
    const QJsonArray items = value.toArray();
    if (items.size() != 3)
        return false;
    QList<int> seen;
    for (const QJsonValue& v : items) {
        // A missing or non-numeric id becomes 0 and falls below the range. Ids 1, 3, 7 pass; 1, 3,
        // 3 fail at the third item. By then the earlier answers are already in the output list, so
        // callers must drop it on false.
        const int id = v.toObject().value(QStringLiteral("id")).toInt();
        const QString answerText = v.toObject().value(QStringLiteral("answer")).toString();
        if (id < 1 || id > 7 || seen.contains(id) || answerText.trimmed().isEmpty())
            return false;
        seen.append(id);
        answers->append({id, answerText});
    }
    return true;
}

// A list of user rights: whole numbers of the known rights, each once.
bool rightsList(const QJsonValue& value, QList<int>* rights)
{
    if (!ServiceHttp::intList(value, rights))
        return false;
    // indexOf finds the first place of a value, so a repeat shows up as a differing index: in 2,
    // 3, 2 the last item has i = 2 but indexOf 0. An empty list passes.
    for (int i = 0; i < rights->size(); ++i) {
        if (rights->at(i) < kFirstRight || rights->at(i) > kLastRight || rights->indexOf(rights->at(i)) != i)
            return false;
    }
    return true;
}

// Draws a 64 x 64 PNG disc whose colour follows from the hash of the seed; an empty seed gives a
// picture too.
QByteArray headPicture(const QString& seed)
{
    // A round picture in a colour of the account, so that accounts look different.
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the corners outside the disc would show
    // them.
    image.fill(Qt::transparent);
    const uint hash = qHash(seed);
    // Each channel takes seven bits of the hash plus 64 and so lies in 64 to 191, neither near
    // black nor near white. A hash of 0 gives the grey 64, 64, 64.
    const QRgb colour = qRgb(64 + (hash & 0x7f), 64 + ((hash >> 8) & 0x7f), 64 + ((hash >> 16) & 0x7f));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            // Squared distances avoid a root. On the middle row dx = 30 gives 900 < 961 and is
            // painted, dx = 31 gives 961 and is not, so the disc spans x = 2 to 62.
            if (dx * dx + dy * dy < 31 * 31)
                image.setPixel(x, y, colour);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Why a new operator's or a changed password is refused.
const QString kPasswordRuleMessage = QStringLiteral(
    "the password must have 8 to 16 characters with a letter and a digit or special character");

// Shared by the three routes that take a userName with a password: first account, login and new
// operator.
const QList<TextBound> kAccountBounds{{"userName", TextBounds::kName}, {"password", TextBounds::kSecret}};

} // namespace

void UserRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    // The callables keep this, so the UserRoutes object has to outlive the table's use of them.
    auto bind = [this](QHttpServerResponse (UserRoutes::*handler)(const RouteCall&)) {
        return [this, handler](const RouteCall& call) { return (this->*handler)(call); };
    };
    table.add({Method::Post,
               QStringLiteral("/api/superuser"),
               A::Public,
               {},
               B::JsonObject,
               kAccountBounds,
               bind(&UserRoutes::createSuperUser)});
    table.add({Method::Post,
               QStringLiteral("/api/login"),
               A::Public,
               {},
               B::JsonObject,
               kAccountBounds,
               bind(&UserRoutes::login)});
    table.add({Method::Post,
               QStringLiteral("/api/logout"),
               A::Login,
               {},
               B::JsonObjectOrEmpty,
               {},
               bind(&UserRoutes::logout)});
    table.add({Method::Get,
               QStringLiteral("/api/user/info"),
               A::Login,
               {},
               B::None,
               {},
               [this](const RouteCall& call) { return answer(Ok, m_ctx.state->userInfo(call.user)); }});
    // Public like the check and reset routes below, since someone who forgot the password has no
    // session. Setting the questions takes the super administrator.
    table.add({Method::Get,
               QStringLiteral("/api/security"),
               A::Public,
               {},
               B::None,
               {},
               bind(&UserRoutes::securityQuestions)});
    table.add({Method::Post,
               QStringLiteral("/api/security"),
               A::SuperAdministrator,
               {},
               B::JsonObject,
               {{"answer", TextBounds::kSecret}},
               bind(&UserRoutes::setSecurity)});
    table.add({Method::Post,
               QStringLiteral("/api/security/check"),
               A::Public,
               {},
               B::JsonObject,
               {{"userName", TextBounds::kName}, {"answer", TextBounds::kSecret}},
               bind(&UserRoutes::checkSecurity)});
    table.add({Method::Post,
               QStringLiteral("/api/security/reset"),
               A::Public,
               {},
               B::JsonObject,
               {{"userName", TextBounds::kName},
                {"resetTicket", TextBounds::kDescription},
                {"newPassword", TextBounds::kSecret}},
               bind(&UserRoutes::resetPassword)});
    table.add({Method::Get,
               QStringLiteral("/api/users"),
               A::SuperAdministrator,
               {},
               B::None,
               {},
               [this](const RouteCall&) {
                   return answer(Ok, {{QStringLiteral("users"), m_ctx.state->users()}});
               }});
    table.add({Method::Post,
               QStringLiteral("/api/users"),
               A::SuperAdministrator,
               {},
               B::JsonObject,
               kAccountBounds,
               bind(&UserRoutes::createOperator)});
    table.add({Method::Post,
               QStringLiteral("/api/users/password"),
               A::SuperAdministrator,
               {},
               B::JsonObject,
               {{"userName", TextBounds::kName}, {"newPassword", TextBounds::kSecret}},
               bind(&UserRoutes::setOperatorPassword)});
    table.add({Method::Post,
               QStringLiteral("/api/user/password"),
               A::Login,
               {},
               B::JsonObject,
               {{"oldPassword", TextBounds::kSecret}, {"newPassword", TextBounds::kSecret}},
               bind(&UserRoutes::changeOwnPassword)});
    table.add({Method::Post,
               QStringLiteral("/api/users/delete"),
               A::SuperAdministrator,
               {},
               B::JsonObject,
               {{"userName", TextBounds::kName}},
               bind(&UserRoutes::deleteUser)});
    table.add({Method::Post,
               QStringLiteral("/api/users/rights"),
               A::SuperAdministrator,
               {},
               B::JsonObject,
               {{"userName", TextBounds::kName}},
               bind(&UserRoutes::setRights)});
    table.add({Method::Post,
               QStringLiteral("/api/cloud/login"),
               A::Public,
               {},
               B::JsonObject,
               {{"user", TextBounds::kCloudAccount}, {"password", TextBounds::kSecret}},
               bind(&UserRoutes::cloudLogin)});
    // The picture is built from the userId text alone, without looking up an account, so the
    // lambda needs no this.
    table.add({Method::Get,
               QStringLiteral("/api/cloud/head"),
               A::Public,
               {},
               B::None,
               {},
               [](const RouteCall& call) {
                   return QHttpServerResponse(
                       QByteArrayLiteral("image/png"),
                       headPicture(call.request.query().queryItemValue(QStringLiteral("userId"))));
               }});
}

// Callers run this before they look at the secret. During a lockout even the right password is
// therefore refused, and the refused try is not reported as a further failure.
std::optional<QHttpServerResponse> UserRoutes::lockedOut(const QString& userName) const
{
    const int seconds = m_ctx.throttle->retryAfter(userName);
    if (seconds <= 0)
        return std::nullopt;
    // The wait goes out twice, as retryAfter in the body and as the standard header: 30 seconds
    // left gives 30 in both.
    QHttpServerResponse refusal = answer(TooManyAttempts, {{QStringLiteral("retryAfter"), seconds}});
    refusal.setHeader("Retry-After", QByteArray::number(seconds));
    return refusal;
}

QHttpServerResponse UserRoutes::createSuperUser(const RouteCall& call)
{
    const QString user = text(call.body, "userName");
    if (user.isEmpty() || text(call.body, "password").isEmpty())
        return answer(BadRequest);
    // Being public, this route must work only until the first super administrator exists; every
    // later call ends here with Exists. No session is opened, so the new user still has to log in.
    if (m_ctx.state->hasSuperUser() || m_ctx.state->hasUser(user))
        return answer(Exists);
    m_ctx.state->putUser(user, text(call.body, "password"), int(UserType::SuperAdministrator), {});
    return answer(Ok);
}

QHttpServerResponse UserRoutes::login(const RouteCall& call)
{
    const QString user = text(call.body, "userName");
    // QHttpServerResponse can be moved but not copied, hence the std::move out of the optional.
    if (auto refusal = lockedOut(user))
        return std::move(*refusal);
    if (!m_ctx.state->checkPassword(user, text(call.body, "password"))) {
        m_ctx.throttle->failed(user);
        return answer(WrongLogin);
    }
    m_ctx.throttle->succeeded(user);
    QJsonObject info = m_ctx.state->userInfo(user);
    // The reply is the same user info that /api/user/info gives, plus the token that later
    // requests carry.
    info.insert(QStringLiteral("token"), m_ctx.sessions->open(user));
    return answer(Ok, info);
}

QHttpServerResponse UserRoutes::logout(const RouteCall& call)
{
    // The token is taken from the request itself, which is why the route accepts an empty body.
    m_ctx.sessions->close(ServiceHttp::tokenOf(call.request));
    return answer(Ok);
}

QHttpServerResponse UserRoutes::securityQuestions(const RouteCall& call)
{
    QString user = call.request.query().queryItemValue(QStringLiteral("userName"));
    // Without a userName in the query the question is about the super administrator. hasUser below
    // then also covers a system that has no such account yet.
    if (user.isEmpty())
        user = m_ctx.state->superUserName();
    if (!m_ctx.state->hasUser(user))
        return answer(NotFound);
    QJsonArray ids;
    for (int id : m_ctx.state->questionIds(user))
        ids.append(id);
    // Only the ids of the questions go out, never the answers.
    return answer(Ok, {{QStringLiteral("isSet"), m_ctx.state->securitySet(user)},
                       {QStringLiteral("questionIds"), ids}});
}

QHttpServerResponse UserRoutes::setSecurity(const RouteCall& call)
{
    ServiceState::Answers answers;
    if (!answersOf(call.body.value(QStringLiteral("items")), &answers))
        return answer(BadRequest);
    // The answers are stored for the caller; the body has no say in whose they are.
    m_ctx.state->setSecurity(call.user, answers);
    return answer(Ok);
}

QHttpServerResponse UserRoutes::checkSecurity(const RouteCall& call)
{
    ServiceState::Answers answers;
    // A malformed list is refused before the throttle is asked and does not count as a failed
    // attempt.
    if (!answersOf(call.body.value(QStringLiteral("items")), &answers))
        return answer(BadRequest);
    const QString user = text(call.body, "userName");
    if (auto refusal = lockedOut(user))
        return std::move(*refusal);
    if (!m_ctx.state->securitySet(user))
        return answer(NotFound);
    const QList<bool> flags = m_ctx.state->checkSecurity(user, answers);
    QJsonArray results;
    // flags is read by the index of answers, so the state must return one flag per answer in the
    // same order.
    for (int i = 0; i < answers.size(); ++i)
        results.append(
            QJsonObject{{QStringLiteral("id"), answers[i].first}, {QStringLiteral("ok"), flags[i]}});
    // One wrong answer fails the whole check and counts as a single failure, however many were
    // wrong. The caller still learns which ones from results, but gets a ticket only when all
    // three are right.
    if (flags.contains(false)) {
        m_ctx.throttle->failed(user);
        return answer(WrongAnswer, {{QStringLiteral("results"), results}});
    }
    return answer(Ok, {{QStringLiteral("results"), results},
                       {QStringLiteral("resetTicket"), m_ctx.sessions->issueTicket(user)}});
}

QHttpServerResponse UserRoutes::resetPassword(const RouteCall& call)
{
    // Tested before the ticket is redeemed, so a request without a new password does not touch the
    // ticket.
    if (text(call.body, "newPassword").isEmpty())
        return answer(BadRequest);
    const QString user = text(call.body, "userName");
    if (!m_ctx.sessions->redeemTicket(user, text(call.body, "resetTicket")))
        return answer(Forbidden, {}, QStringLiteral("reset ticket invalid, used or expired"));
    m_ctx.state->setPassword(user, text(call.body, "newPassword"));
    // Ends every session of the user, with no exception for the caller, who has proved the answers
    // and not a login.
    m_ctx.sessions->closeAllOf(user);
    // The answers proved who asks; the new password is tried afresh.
    m_ctx.throttle->succeeded(user);
    return answer(Ok);
}

QHttpServerResponse UserRoutes::createOperator(const RouteCall& call)
{
    QList<int> rights;
    const QString name = text(call.body, "userName");
    // The name is trimmed for this test only and stored as sent. rights may be left out, but a
    // list that is present has to be valid.
    if (name.trimmed().isEmpty() || text(call.body, "password").isEmpty() ||
        (call.body.contains(QStringLiteral("rights")) &&
         !rightsList(call.body.value(QStringLiteral("rights")), &rights)))
        return answer(BadRequest);
    // Kept apart from the check above so that the caller gets the rule as a message.
    if (!passwordMeetsRules(text(call.body, "password")))
        return answer(BadRequest, {}, kPasswordRuleMessage);
    if (m_ctx.state->hasUser(name))
        return answer(Exists);
    // Users made here are operators; an empty list of rights gives the operator defaults.
    m_ctx.state->putUser(name, text(call.body, "password"), int(UserType::Operator), rights);
    return answer(Ok, m_ctx.state->userInfo(name));
}

QHttpServerResponse UserRoutes::setOperatorPassword(const RouteCall& call)
{
    const QString name = text(call.body, "userName");
    if (name.isEmpty())
        return answer(BadRequest);
    if (!passwordMeetsRules(text(call.body, "newPassword")))
        return answer(BadRequest, {}, kPasswordRuleMessage);
    if (!m_ctx.state->hasUser(name))
        return answer(NotFound);
    // The super administrator changes its own password with the old one.
    if (m_ctx.state->userType(name) == int(UserType::SuperAdministrator))
        return answer(Forbidden, {}, QStringLiteral("the super administrator changes its own password"));
    // The order of effects matters to the operator: the new password is in place before the old
    // sessions end, and the cleared throttle lets the operator log in with it at once, even after
    // a lockout.
    m_ctx.state->setPassword(name, text(call.body, "newPassword"));
    m_ctx.sessions->closeAllOf(name);
    m_ctx.throttle->succeeded(name);
    return answer(Ok);
}

QHttpServerResponse UserRoutes::changeOwnPassword(const RouteCall& call)
{
    const QString user = call.user;
    // A session alone does not prove the old password, so guesses at it are throttled under the
    // same name as logins.
    if (auto refusal = lockedOut(user))
        return std::move(*refusal);
    if (!m_ctx.state->checkPassword(user, text(call.body, "oldPassword"))) {
        m_ctx.throttle->failed(user);
        return answer(WrongLogin);
    }
    m_ctx.throttle->succeeded(user);
    // Checked after the old password was accepted and reported as a success, so a poor new
    // password adds no failed attempt.
    if (!passwordMeetsRules(text(call.body, "newPassword")))
        return answer(BadRequest, {}, kPasswordRuleMessage);
    m_ctx.state->setPassword(user, text(call.body, "newPassword"));
    // Whoever knew the old password elsewhere is logged out; the caller stays in.
    m_ctx.sessions->closeAllOf(user, ServiceHttp::tokenOf(call.request));
    return answer(Ok);
}

QHttpServerResponse UserRoutes::deleteUser(const RouteCall& call)
{
    const QString name = text(call.body, "userName");
    if (name.isEmpty())
        return answer(BadRequest);
    if (!m_ctx.state->hasUser(name))
        return answer(NotFound);
    if (m_ctx.state->userType(name) == int(UserType::SuperAdministrator))
        return answer(Forbidden, {}, QStringLiteral("the super administrator cannot be deleted"));
    // Open clients of that user are told first, then their sessions end.
    for (const QString& token : m_ctx.sessions->tokensOf(name))
        m_ctx.sdk->notify(QStringLiteral("vms.notify.userstatus"), token);
    // The tokens had to be read before this call drops them. The account goes last, so no open
    // session is left for a user who no longer exists.
    m_ctx.sessions->closeAllOf(name);
    m_ctx.state->removeUser(name);
    return answer(Ok);
}

QHttpServerResponse UserRoutes::setRights(const RouteCall& call)
{
    QList<int> rights;
    // An empty list is valid and is handed on as it is.
    if (!rightsList(call.body.value(QStringLiteral("rights")), &rights))
        return answer(BadRequest);
    const QString name = text(call.body, "userName");
    if (!m_ctx.state->hasUser(name))
        return answer(NotFound);
    if (m_ctx.state->userType(name) == int(UserType::SuperAdministrator))
        return answer(Forbidden, {}, QStringLiteral("the super administrator keeps every right"));
    m_ctx.state->setRights(name, rights);
    // Read after the change, so the reply shows the rights as the state now holds them.
    return answer(Ok, m_ctx.state->userInfo(name));
}

QHttpServerResponse UserRoutes::cloudLogin(const RouteCall& call)
{
    if (text(call.body, "user").isEmpty() || text(call.body, "password").isEmpty())
        return answer(BadRequest);
    // The state fills account on success and it is returned unchanged. No local session is opened,
    // so this login gives no token from m_ctx.sessions.
    QJsonObject account;
    if (!m_ctx.state->cloudLogin(text(call.body, "user"), text(call.body, "password"), &account))
        return answer(WrongLogin);
    return answer(Ok, account);
}
