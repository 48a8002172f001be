/*
 * Forks a child that gives up root, listens on the loopback address and writes what it sees into a
 * pipe read by the parent. The pipe carries two bytes of port number, then one stream of
 * connection lines and received bytes. The constructor waits for the port; received() sends a
 * marker through the listener itself and reads the pipe up to it, keeping what lies beyond for the
 * next call.
 */
#include "ForeignListener.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kMarker = QByteArrayLiteral("end of the report\n");
constexpr int kLifetimeMs = 300000;
constexpr int kMaxClients = 32;

void writeAll(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    // A write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped.
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        // _exit skips the exit handlers and stdio buffers that the child copied from the test
        // process.
        if (written <= 0)
            ::_exit(3);
        at += written;
        size -= static_cast<size_t>(written);
    }
}

// The child: only system calls from here on. Reports the port (two bytes, 0 on failure),
// then what it receives.
[[noreturn]] void runChild(int report, quint16 wanted)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const quint16 none = 0;
    const gid_t gid = ForeignListener::kUid;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(ForeignListener::kUid) != 0) {
        writeAll(report, &none, sizeof none);
        ::_exit(1);
    }
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wanted);
    // A port that a server just left may still hold its closed connections.
    const int reuse = 1;
    if (server >= 0)
        ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof address;
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 16) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        writeAll(report, &none, sizeof none);
        ::_exit(1);
    }
    // With wanted 0 the system picks the port, and getsockname has put the real one into address.
    const quint16 port = ntohs(address.sin_port);
    writeAll(report, &port, sizeof port);

    static const char answer[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    // Slot 0 is the listening socket and clients use 1 to 32. A client that arrives when count is
    // 33 is closed and not reported.
    pollfd fds[kMaxClients + 1];
    int count = 1;
    fds[0] = {server, POLLIN, 0};
    for (int waited = 0; waited < kLifetimeMs; waited += 100) {
        if (::poll(fds, static_cast<nfds_t>(count), 100) <= 0)
            continue;
        // Connections in the order they arrived, before the data of any later one.
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(server, nullptr, nullptr);
            if (client >= 0 && count <= kMaxClients) {
                // revents starts at 0, so the loop below skips this entry until the next poll has
                // looked at it.
                fds[count++] = {client, POLLIN, 0};
                writeAll(report, "connection\n", 11);
            } else if (client >= 0) {
                ::close(client);
            }
        }
        for (int i = 1; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                writeAll(report, buffer, static_cast<size_t>(got));
                if (::memmem(buffer, static_cast<size_t>(got), "\r\n\r\n", 4))
                    writeAll(fds[i].fd, answer, sizeof answer - 1);
            } else {
                ::close(fds[i].fd);
                // The last entry fills the gap, and stepping i back makes the loop look at it too.
                // With count 4 and i 1, entry 3 moves to 1, count becomes 3 and slot 1 is visited
                // again.
                fds[i] = fds[--count];
                --i;
            }
        }
    }
    ::_exit(0);
}

// Reads what is there within the deadline; false on end or time-out.
bool readSome(int fd, QByteArray* into, const QDeadlineTimer& deadline)
{
    pollfd pfd{fd, POLLIN, 0};
    // poll takes a negative timeout as waiting forever, hence the floor of 0.
    const int ready = ::poll(&pfd, 1, static_cast<int>(qMax<qint64>(0, deadline.remainingTime())));
    if (ready <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    into->append(buffer, got);
    return true;
}

} // namespace

ForeignListener::ForeignListener(quint16 port)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(pipeFds[0]);
        runChild(pipeFds[1], port);
    }
    ::close(pipeFds[1]);
    // The parent's copy of the write end is closed by now, so the pipe can report its end when the
    // child dies.
    m_report = pipeFds[0];
    if (m_pid < 0) {
        m_failure = QStringLiteral("no child process: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QDeadlineTimer deadline(5000);
    QByteArray first;
    while (first.size() < 2 && readSome(m_report, &first, deadline)) {
    }
    quint16 value = 0;
    if (first.size() >= 2)
        std::memcpy(&value, first.constData(), sizeof value);
    // One read can bring more than the port: of 13 bytes, the last 11 may already be a connection
    // line and belong to the report.
    m_reported = first.mid(2);
    m_port = value;
    if (m_port == 0)
        m_failure = QStringLiteral("the child of user %1 could not listen").arg(kUid);
}

ForeignListener::~ForeignListener()
{
    // kill with -1 would signal every process it may reach, so the pid has to be that of a real
    // child. waitpid then clears the dead child from the process table.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_report >= 0)
        ::close(m_report);
}

QByteArray ForeignListener::received()
{
    if (!isListening())
        return QByteArray();
    QTcpSocket marker;
    marker.connectToHost(QHostAddress::LocalHost, m_port);
    if (!marker.waitForConnected(5000)) {
        m_failure = QStringLiteral("the listener did not take a connection");
        return QByteArray();
    }
    marker.write(kMarker);
    marker.waitForBytesWritten(5000);
    const QDeadlineTimer deadline(5000);
    while (!m_reported.contains(kMarker) && readSome(m_report, &m_reported, deadline)) {
    }
    const qsizetype at = m_reported.indexOf(kMarker);
    if (at < 0) {
        m_failure = QStringLiteral("the listener did not report in time");
        return QByteArray();
    }
    // The marker's own connection is the last one accepted before its bytes.
    QByteArray before = m_reported.left(at);
    // If one client sent "abc", 11 + 3 + 11 bytes precede the marker: own is 14, and removing 11
    // bytes there leaves that client's 14.
    const qsizetype own = before.lastIndexOf(QByteArrayLiteral("connection\n"));
    if (own >= 0)
        before.remove(own, 11);
    m_reported = m_reported.mid(at + kMarker.size());
    return before;
}
