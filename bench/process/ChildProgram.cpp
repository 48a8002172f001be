#include "ChildProgram.h"

#include "ProcStats.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

ChildProgram::~ChildProgram()
{
    stop();
}

bool ChildProgram::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, const QByteArray& input)
{
    m_buffer.clear();
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A benchmark that crashes or is killed by its time-out takes its programs with it,
    // so no service is left running on the machine after it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_clock.start();
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        m_process.write(input);
    m_process.closeWriteChannel();
    return true;
}

bool ChildProgram::takeLine(const QRegularExpression& pattern, QString* line)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            return false;
        const QString text = QString::fromLocal8Bit(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        if (pattern.match(text).hasMatch()) {
            *line = text;
            return true;
        }
    }
}

QString ChildProgram::waitForLine(const QRegularExpression& pattern, int timeoutMs, double* elapsedMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString line;
    for (;;) {
        m_buffer += m_process.readAll();
        if (takeLine(pattern, &line)) {
            if (elapsedMs)
                *elapsedMs = double(m_clock.nsecsElapsed()) / 1e6;
            return line;
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return {};
        m_process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
}

void ChildProgram::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    const QList<qint64> descendants = ProcStats::descendantsOf(m_process.processId());
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The web engine's processes end with their browser process; any that linger are
    // ended too (they were started by this program, never anything else).
    QDeadlineTimer deadline(3000);
    for (qint64 pid : descendants) {
        while (ProcStats::pssKb(pid) >= 0 && !deadline.hasExpired())
            QThread::msleep(20);
        if (ProcStats::pssKb(pid) >= 0)
            ::kill(pid_t(pid), SIGKILL);
    }
}
