#include "ExportManager.h"

#include "ExportTarget.h"
#include "ServiceCrypto.h"
#include "ServiceLog.h"
#include "ServiceState.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

struct ExportManager::Task
{
    std::unique_ptr<QFile> file;
    QTimer timer;
    QString filePath;
    int progress = 0;
    QString state = QStringLiteral("running");
};

ExportManager::ExportManager(QObject* parent) : QObject(parent) {}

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
    const QString defaultName = QStringLiteral("%1_%2_%3.kvr")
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
    task->filePath = task->file->fileName();
    const QByteArray header =
        QStringLiteral("KVREC1\nchannel=%1\ndevice=%2\nchannelNo=%3\nstart=%4\nend=%5\n\n")
            .arg(channel.channelGuid, channel.deviceGuid)
            .arg(channel.channelNo)
            .arg(startTime)
            .arg(endTime)
            .toUtf8();
    task->file->write(header);
    const QString taskId = ServiceCrypto::randomHex(8);
    m_tasks.insert(taskId, task);
    task->timer.setInterval(kStepMs);
    connect(&task->timer, &QTimer::timeout, this, [this, taskId] { step(taskId); });
    task->timer.start();
    emit progress(describe(taskId, *task));
    return taskId;
}

void ExportManager::step(const QString& taskId)
{
    const auto found = m_tasks.value(taskId);
    if (!found || found->state != QLatin1String("running"))
        return;
    Task& task = *found;
    // One generated "frame" of 4 KiB per step.
    QByteArray frame = QStringLiteral("FRAME %1\n").arg(task.progress / (100 / kSteps)).toUtf8();
    frame.append(4096 - frame.size(), static_cast<char>('a' + task.progress % 26));
    if (task.file->write(frame) != frame.size()) {
        finish(task, false);
    } else {
        task.progress = qMin(100, task.progress + 100 / kSteps);
        if (task.progress >= 100)
            finish(task, task.file->flush());
    }
    emit progress(describe(taskId, task));
}

void ExportManager::finish(Task& task, bool ok)
{
    task.timer.stop();
    task.state = ok ? QStringLiteral("done") : QStringLiteral("failed");
    if (ok) {
        task.file->close();
        task.file.reset();
    } else {
        qCWarning(lcService) << "export failed:" << task.filePath;
        discard(task);
    }
}

void ExportManager::discard(Task& task)
{
    // The file is this task's own (created new), so removing it takes nothing of anyone's.
    task.file->remove();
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
    info.remove(QStringLiteral("type"));
    return info;
}
