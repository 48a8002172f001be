#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// Session tokens and password reset tickets. Kept in memory only: a restarted service
// asks every client to log in again.
class ServiceSessions
{
public:
    QString open(const QString& userName);
    void close(const QString& token);
    // The user of a token, or empty.
    QString userOf(const QString& token) const;
    QStringList tokensOf(const QString& userName) const;
    void closeAllOf(const QString& userName);

    // A single-use reset ticket valid for ten minutes.
    QString issueTicket(const QString& userName);
    // True (and the ticket is spent) when the ticket belongs to userName and is still valid.
    bool redeemTicket(const QString& userName, const QString& ticket);

private:
    struct Ticket
    {
        QString userName;
        QDateTime expires;
    };
    QHash<QString, QString> m_tokens; // token -> user name
    QHash<QString, Ticket> m_tickets;
};
