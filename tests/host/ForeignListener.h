#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A program of another user that listens on 127.0.0.1, as one that got to the service
// port first: a child process that drops to the user "nobody" (65534), listens on a port
// of 127.0.0.1 that the system picks, answers every request as the service would ("200"
// with an empty object), and reports each connection and every byte it receives. Making
// it needs root; it ends with the object, or with the test process.
class ForeignListener
{
public:
    static constexpr uid_t kUid = 65534;

    explicit ForeignListener(quint16 port = 0);
    ~ForeignListener();
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Why it does not listen.
    QString failure() const { return m_failure; }

    // What the listener received so far: "connection\n" for each connection it accepted,
    // followed by the bytes received. Asked through a connection of its own whose report
    // comes after everything that reached the listener before it; empty with failure()
    // set when that report does not come within 5 s.
    QByteArray received();

private:
    pid_t m_pid = -1;
    int m_report = -1;
    quint16 m_port = 0;
    QByteArray m_reported;
    QString m_failure;
};
