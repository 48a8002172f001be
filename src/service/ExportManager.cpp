/*
 * Runs record exports as tasks that share one timer. start() opens the target file, begins the AVI
 * and queues the task's id; every tick then lets stepNext() take the first id and step() write
 * frames until the slice is used up, after which a task still running goes to the back of the
 * queue. finish() settles how a task ended, and discard() removes the file of one that failed.
 * m_turns holds the ids waiting for a step, while m_tasks also keeps ended tasks, so that task()
 * can still report them.
 */
#include "service/ExportManager.h"

#include "MjpegAviWriter.h"
#include "service/ExportTarget.h"
#include "service/RecordingVideo.h"
#include "service/ServiceCrypto.h"
#include "service/ServiceLog.h"
#include "service/ServiceState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

// file is null once the task has ended, which the destructor goes by. writer works on the raw file
// pointer and is declared after file, so it is also destroyed before it.
struct ExportManager::Task
{
    std::unique_ptr<QFile> file;
    std::unique_ptr<MjpegAviWriter> writer;
    QString filePath;
    ChannelRef channel;
    quint32 startTime = 0;
    quint32 seconds = 0;
    RecordingVideo::Plan plan;
    int written = 0; // frames
    int progress = 0;
    QString state = QStringLiteral("running");
};

ExportManager::ExportManager(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &ExportManager::stepNext);
}

// A task that still has its file was cut off while running. Finished exports have let go of
// theirs, so their files stay on disk.
ExportManager::~ExportManager()
{
    for (const auto& task : std::as_const(m_tasks)) {
        if (task->file)
            discard(*task);
    }
}

QString ExportManager::start(const ChannelRef& channel, quint32 startTime, quint32 endTime,
                             const QString& savePath, QString* error)
{
    // Used when savePath names a folder. A channel "Front Door" from 100 to 160 gives
    // "Front_Door_100_160.avi"; replacing the slash keeps a channel name from adding a folder
    // level.
    const QString defaultName = QStringLiteral("%1_%2_%3.avi")
                                    .arg(channel.name.isEmpty() ? channel.channelGuid : channel.name)
                                    .arg(startTime)
                                    .arg(endTime)
                                    .replace(QLatin1Char(' '), QLatin1Char('_'))
                                    .replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString requested = requestedExportPath(savePath, defaultName, error);
    if (requested.isEmpty())
        return {};
    auto task = std::make_shared<Task>();
    task->file = std::make_unique<QFile>();
    if (!openExportFile(task->file.get(), requested, error))
        return {};
    // Read back from the file, since a taken name makes openExportFile() move on to "name (1).avi"
    // and so forth.
    task->filePath = task->file->fileName();
    task->channel = channel;
    task->startTime = startTime;
    // The comparison keeps the unsigned subtraction from wrapping round to a huge length when the
    // end is not after the start.
    task->seconds = endTime > startTime ? endTime - startTime : 0;
    task->plan = RecordingVideo::plan(task->seconds);
    task->writer = std::make_unique<MjpegAviWriter>(task->file.get());
    // Refusing a plan without frames also protects step(), which divides by plan.frames. The file
    // already exists by now, so this way out has to discard it.
    if (task->plan.frames == 0 ||
        !task->writer->begin(RecordingVideo::kFrameSize, task->plan.rate, task->plan.scale)) {
        qCWarning(lcService) << "export cannot be written:" << task->filePath;
        *error = QStringLiteral("the export file cannot be written");
        discard(*task);
        return {};
    }
    const QString taskId = ServiceCrypto::randomHex(8);
    m_tasks.insert(taskId, task);
    m_turns.append(taskId);
    m_timer.start();
    // Sent before the id is returned, so a directly connected receiver sees the task before the
    // caller of start() knows its id.
    emit progress(describe(taskId, *task));
    return taskId;
}

void ExportManager::stepNext()
{
    if (m_turns.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QString taskId = m_turns.takeFirst();
    step(taskId);
    const auto task = m_tasks.value(taskId);
    // Going to the back gives equal turns: with A and B running, the steps go A, B, A, B. An ended
    // task is not queued again, and the timer stops with the last one.
    if (task && task->state == QLatin1String("running"))
        m_turns.append(taskId);
    if (m_turns.isEmpty())
        m_timer.stop();
}

void ExportManager::step(const QString& taskId)
{
    const auto found = m_tasks.value(taskId);
    if (!found || found->state != QLatin1String("running"))
        return;
    Task& task = *found;
    QElapsedTimer slice;
    slice.start();
    bool ok = true;
    // The clock is read before each frame, not during it, so a slice can overrun kSliceMs by the
    // time one frame takes.
    while (ok && task.written < task.plan.frames && slice.elapsed() < kSliceMs)
        ok = writeFrame(task);
    // In the complete case the writer's finish() and the flush run before finish() releases the
    // writer and file. The flush brings out errors on buffered data, such as a full disk, while
    // the task can still become "failed".
    if (!ok)
        finish(task, false);
    else if (task.written >= task.plan.frames)
        finish(task, task.writer->finish() && task.file->flush());
    // 100 only once the file is complete.
    const int percent = task.state == QLatin1String("done")
                            ? 100
                            : qMin(99, int(qint64(task.written) * 100 / task.plan.frames));
    // Many steps leave the percentage as it was: 3 of 1000 frames is still 0, so nothing is sent.
    // The end of a task is always sent, even from 99 to a failure at 99.
    const bool changed = percent != task.progress || task.state != QLatin1String("running");
    task.progress = percent;
    if (changed)
        emit progress(describe(taskId, task));
}

bool ExportManager::writeFrame(Task& task)
{
    const ChannelRef& channel = task.channel;
    const qint64 timeMs = RecordingVideo::frameTimeMs(task.startTime, task.seconds, task.plan, task.written);
    const QByteArray jpeg = RecordingVideo::jpeg(
        RecordingVideo::frame(channel.channelGuid, channel.channelNo,
                              channel.name.isEmpty() ? channel.channelGuid : channel.name, timeMs));
    // written moves on only after the writer took the frame, so it is both the count of frames in
    // the file and the index of the next one to draw.
    if (!task.writer->addFrame(jpeg))
        return false;
    ++task.written;
    return true;
}

void ExportManager::finish(Task& task, bool ok)
{
    task.state = ok ? QStringLiteral("done") : QStringLiteral("failed");
    // The writer goes first because it writes through the file closed below.
    task.writer.reset();
    if (ok) {
        task.file->close();
        task.file.reset();
    } else {
        qCWarning(lcService) << "export failed:" << task.filePath;
        discard(task);
    }
}

// Needs task.file to be set. It leaves the state and the entry in m_tasks alone, so a failed
// export can still be asked for.
void ExportManager::discard(Task& task)
{
    // The file is this task's own (created new), so removing it takes nothing of anyone's.
    // By name after closing: QFile::remove() keeps the file when closing it fails, and
    // closing a file whose writes failed fails again on the data still buffered.
    task.writer.reset();
    const QString path = task.file->fileName();
    task.file->close();
    // A file that is gone already (its folder was removed under the export) is no failure.
    if (!QFile::remove(path) && QFile::exists(path))
        qCWarning(lcService) << "export file could not be removed:" << path;
    task.file.reset();
}

QJsonObject ExportManager::describe(const QString& taskId, const Task& task) const
{
    return {{QStringLiteral("type"), QStringLiteral("exportProgress")},
            {QStringLiteral("taskId"), taskId},
            {QStringLiteral("progress"), task.progress},
            {QStringLiteral("state"), task.state},
            {QStringLiteral("filePath"), task.filePath}};
}

QJsonObject ExportManager::task(const QString& taskId) const
{
    const auto found = m_tasks.value(taskId);
    if (!found)
        return {};
    QJsonObject info = describe(taskId, *found);
    // The type only marks the signal's frame; the HTTP answer goes without it.
    info.remove(QStringLiteral("type"));
    return info;
}

#include "moc_ExportManager.cpp"
