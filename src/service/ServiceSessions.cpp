/*
 * Opens, looks up and ends login sessions, and hands out password reset tickets. m_users holds the
 * digests of all open sessions and is what persist() saves; m_tokens holds the plain tokens seen
 * in this run and serves as a quick lookup and as the source of tokensOf(). Whatever ends a
 * session must remove it from both maps, since userOf() asks m_tokens first. restore() comes
 * before the first open(), because it empties both maps.
 */
#include "service/ServiceSessions.h"

#include "service/ServiceCrypto.h"

#include <QCryptographicHash>

namespace {
constexpr int kTicketSeconds = 10 * 60;
}

QString ServiceSessions::digestOf(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void ServiceSessions::restore(const QJsonObject& digests, Persist persist)
{
    m_users.clear();
    m_tokens.clear();
    for (auto it = digests.constBegin(); it != digests.constEnd(); ++it) {
        if (it.value().isString() && !it.value().toString().isEmpty())
            m_users.insert(it.key(), it.value().toString());
    }
    // Set last and not called here: loading the saved sessions does not write them back.
    m_persist = std::move(persist);
}

void ServiceSessions::persist()
{
    if (!m_persist)
        return;
    QJsonObject digests;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        digests.insert(it.key(), it.value());
    m_persist(digests);
}

QString ServiceSessions::open(const QString& userName)
{
    const QString token = ServiceCrypto::randomHex(32);
    m_users.insert(digestOf(token), userName);
    m_tokens.insert(token, userName);
    persist();
    return token;
}

void ServiceSessions::close(const QString& token)
{
    m_tokens.remove(token);
    // An unknown token removes nothing and so causes no save.
    if (m_users.remove(digestOf(token)))
        persist();
}

QString ServiceSessions::userOf(const QString& token) const
{
    if (token.isEmpty())
        return {};
    const auto seen = m_tokens.constFind(token);
    if (seen != m_tokens.cend())
        return seen.value();
    const QString user = m_users.value(digestOf(token));
    if (!user.isEmpty())
        m_tokens.insert(token, user); // a session of an earlier run, presented again
    return user;
}

QStringList ServiceSessions::tokensOf(const QString& userName) const
{
    QStringList tokens;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (it.value() == userName)
            tokens.append(it.key());
    }
    return tokens;
}

void ServiceSessions::closeAllOf(const QString& userName, const QString& keepToken)
{
    // tokensOf() returns a separate list, so removing from m_tokens inside the loop is sound.
    for (const QString& token : tokensOf(userName)) {
        if (token != keepToken)
            m_tokens.remove(token);
    }
    const QString keepDigest = keepToken.isEmpty() ? QString() : digestOf(keepToken);
    bool changed = false;
    // Goes through the digests as well, because sessions of an earlier run that were not presented
    // again are missing from m_tokens.
    for (auto it = m_users.begin(); it != m_users.end();) {
        if (it.value() == userName && it.key() != keepDigest) {
            it = m_users.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        persist();
}

QString ServiceSessions::issueTicket(const QString& userName)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired tickets are cleared whenever a new one is issued, so unused ones do not pile up.
    m_tickets.removeIf([&now](const auto& entry) { return entry.value().expires <= now; });
    const QString ticket = ServiceCrypto::randomHex(32);
    m_tickets.insert(ticket, {userName, now.addSecs(kTicketSeconds)});
    return ticket;
}

bool ServiceSessions::redeemTicket(const QString& userName, const QString& ticket)
{
    auto it = m_tickets.find(ticket);
    if (ticket.isEmpty() || it == m_tickets.end())
        return false;
    const bool valid = it->userName == userName && it->expires > QDateTime::currentDateTimeUtc();
    // Only a successful check spends the ticket; one presented with another user's name stays
    // until it is redeemed or cleared.
    if (valid)
        m_tickets.erase(it);
    return valid;
}
