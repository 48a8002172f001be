#include "ServiceSessions.h"

#include "ServiceCrypto.h"

namespace {
constexpr int kTicketSeconds = 10 * 60;
}

QString ServiceSessions::open(const QString& userName)
{
    const QString token = ServiceCrypto::randomHex(32);
    m_tokens.insert(token, userName);
    return token;
}

void ServiceSessions::close(const QString& token)
{
    m_tokens.remove(token);
}

QString ServiceSessions::userOf(const QString& token) const
{
    return token.isEmpty() ? QString() : m_tokens.value(token);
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

void ServiceSessions::closeAllOf(const QString& userName)
{
    for (const QString& token : tokensOf(userName))
        m_tokens.remove(token);
}

QString ServiceSessions::issueTicket(const QString& userName)
{
    const QString ticket = ServiceCrypto::randomHex(32);
    m_tickets.insert(ticket, {userName, QDateTime::currentDateTimeUtc().addSecs(kTicketSeconds)});
    return ticket;
}

bool ServiceSessions::redeemTicket(const QString& userName, const QString& ticket)
{
    auto it = m_tickets.find(ticket);
    if (ticket.isEmpty() || it == m_tickets.end())
        return false;
    const bool valid = it->userName == userName && it->expires > QDateTime::currentDateTimeUtc();
    if (valid)
        m_tickets.erase(it);
    return valid;
}
