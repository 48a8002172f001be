#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A program the benchmark starts and watches: the time from its start to a line it
// prints, its process id for the /proc figures, and an end that takes the processes it
// started (the web engine's) with it. Every wait is bounded.
class ChildProgram
{
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Starts the program; input (when not empty) is written to its standard input, which
    // is then closed. False when it did not start.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QByteArray& input = {});

    // Waits for a line of standard output or standard error that matches; the line, or
    // an empty string on a time-out or when the program ended. *elapsedMs (when given)
    // is the time from start() to the moment the line was read.
    QString waitForLine(const QRegularExpression& pattern, int timeoutMs, double* elapsedMs = nullptr);

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What the program printed so far that nobody waited for (for error reports).
    QString pendingOutput() const { return QString::fromLocal8Bit(m_buffer); }

    // Ends the program (terminate, then kill) and any of its descendants that outlive it.
    void stop();

private:
    bool takeLine(const QRegularExpression& pattern, QString* line);

    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_buffer;
};
