#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QFile;
struct ChannelRef;

// Record export tasks. Each task writes the period's recording as a playable video (an
// MJPEG AVI of the channel's test feed, RecordingVideo) into its target file, a slice of
// frames at a time between turns of the event loop, so that the service keeps answering
// and progress 0..100 can be followed. The file is created new (never one that was already
// there, never through a link) and owner-only; a task that fails or is still running when
// the service ends removes the file it made. Running tasks take turns on one timer, so
// however many run, the event loop is never held longer than one slice.
class ExportManager : public QObject
{
    Q_OBJECT
public:
    explicit ExportManager(QObject* parent = nullptr);
    ~ExportManager() override;

    // Starts a task; returns its id, or empty with *error set (bad savePath).
    QString start(const ChannelRef& channel, quint32 startTime, quint32 endTime, const QString& savePath,
                  QString* error);
    // {"taskId","progress","state","filePath"} (the file really written), or {} for an
    // unknown id.
    QJsonObject task(const QString& taskId) const;

    // A step writes frames of one task for at most kSliceMs, then gives the event loop
    // kStepMs.
    static constexpr int kSliceMs = 20;
    static constexpr int kStepMs = 10;

signals:
    // An "exportProgress" frame for the SDK link.
    void progress(const QJsonObject& frame);

private:
    struct Task;
    void stepNext();
    void step(const QString& taskId);
    static bool writeFrame(Task& task);
    void finish(Task& task, bool ok);
    static void discard(Task& task);
    QJsonObject describe(const QString& taskId, const Task& task) const;

    QHash<QString, std::shared_ptr<Task>> m_tasks;
    QStringList m_turns; // the running tasks, the next to step first
    QTimer m_timer;
};
