#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// Session tokens and password reset tickets. Open sessions outlive a restart of the
// service, so a client that stays open keeps its login and its SDK link comes back by
// itself: they are kept as SHA-256 digests of the tokens (never the tokens themselves)
// through the persist callback. Reset tickets live in memory only.
class ServiceSessions
{
public:
    using Persist = std::function<void(const QJsonObject& digests)>;

    // Sessions saved by an earlier run ({"<digest>": "<user>"}); persist is called with the
    // new set after every change.
    void restore(const QJsonObject& digests, Persist persist);

    QString open(const QString& userName);
    void close(const QString& token);
    // The user of a token, or empty.
    QString userOf(const QString& token) const;
    // The tokens of a user that were opened or presented since the service started.
    QStringList tokensOf(const QString& userName) const;
    // Ends every session of the user but the one of keepToken (none when empty).
    void closeAllOf(const QString& userName, const QString& keepToken = {});

    // A single-use reset ticket valid for ten minutes.
    QString issueTicket(const QString& userName);
    // True (and the ticket is spent) when the ticket belongs to userName and is still valid.
    bool redeemTicket(const QString& userName, const QString& ticket);

private:
    static QString digestOf(const QString& token);
    void persist();

    struct Ticket
    {
        QString userName;
        QDateTime expires;
    };
    QHash<QString, QString> m_users;          // token digest -> user name
    mutable QHash<QString, QString> m_tokens; // token -> user name, as seen in this run
    QHash<QString, Ticket> m_tickets;
    Persist m_persist;
};
