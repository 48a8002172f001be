/*
 * Runs recording exports as rows of a list model. createExportTasks checks a request, appends a
 * Waiting task and signals its row; startCurDownload then posts it to the service. onStarted
 * stores the service's task id, and a single timer polls the running tasks until onPolled sees
 * them done or failed and finishTask reports it. Replies arrive later, when rows may have shifted,
 * so they find their task by its key and not by its row. The task list has no lock: use the model
 * from its own thread only.
 */
#include "ExportModel.h"

#include "ClientData.h"
#include "LibWebCommMgr.h"
#include "LogMgr.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcExport, "kv.logic.export")

namespace {

// Reads the body, which can be done only once per reply. A body that isn't a JSON object gives an
// empty object; callers then read "code" with default -1 and treat it as a failure.
QJsonObject replyObject(QNetworkReply* reply)
{
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Each run of characters other than ASCII letters, digits, "_", "." and "-" becomes a single "_":
// "Gate  #2" turns into "Gate_2". The fallback name is used only for empty text.
QString fileNamePart(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"));
    QString name = text;
    name.replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("channel") : name;
}

} // namespace

ExportModel::ExportModel(QObject* parent)
    : QAbstractListModel(parent), m_network(new QNetworkAccessManager(this)), m_pollTimer(new QTimer(this))
{
    // Requests go straight to the service, past any proxy set for the application.
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_network->setTransferTimeout(LibWebCommMgr::requestTimeoutMs());
    m_pollTimer->setInterval(pollIntervalMs());
    // The timer isn't started here; onStarted starts it once there is a task to follow.
    connect(m_pollTimer, &QTimer::timeout, this, &ExportModel::poll);
}

ExportModel::~ExportModel() = default;

// Turns what the user typed into a full file path, or returns empty text when it is blank or
// relative. A folder gets a generated name: "/video/" with channel "Gate 1", start 100 and end 160
// gives "/video/Gate_1_100_160.avi". Other paths are taken as the file itself.
QString ExportModel::resolveSavePath(const QString& savePath, const QString& channelName, uint32_t start,
                                     uint32_t end)
{
    QString path = savePath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return {};
    // Must be decided before cleanPath, which strips the trailing slash that marks a folder not
    // yet created.
    const bool folder = path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir();
    path = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(path))
        return {};
    if (folder)
        path += QStringLiteral("/%1_%2_%3.avi").arg(fileNamePart(channelName)).arg(start).arg(end);
    return QDir::toNativeSeparators(path);
}

// On success savePath is replaced by the resolved file path; on a refusal it keeps the caller's
// text. The new task only waits: the download begins when startCurDownload is called for the row
// sent with the signal. The checks run from cheap to costly, and the folder is created on the way.
int ExportModel::createExportTasks(const std::string& channel, uint32_t start, uint32_t end,
                                   QString& savePath)
{
    ClientData::Channel record;
    if (channel.empty() || !kvClientData()->findChannel(channel, &record))
        return CREATE_NO_CHANNEL;
    if (end <= start)
        return CREATE_BAD_PERIOD;
    const QString filePath = resolveSavePath(savePath, record.name, start, end);
    if (filePath.isEmpty())
        return CREATE_BAD_PATH;
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return CREATE_BAD_FOLDER;
    // Two active exports must not write the same file. Paused, finished and failed tasks don't
    // block the path, so a failed export can be requested again.
    for (const Task& task : std::as_const(m_tasks)) {
        if (task.filePath == filePath && (task.state == Waiting || task.state == Running))
            return CREATE_DUPLICATE;
    }

    Task task;
    task.channelGuid = QByteArray::fromStdString(channel);
    task.channelName = record.name;
    task.start = start;
    task.end = end;
    task.filePath = filePath;
    // Keys aren't reused while the model lives, unlike rows, which shift when an earlier task is
    // removed.
    task.key = m_nextKey++;
    const int row = int(m_tasks.size());
    beginInsertRows(QModelIndex(), row, row);
    m_tasks.append(task);
    endInsertRows();
    savePath = filePath;
    LogMgr::logInfo(QStringLiteral("export task created: channel %1, %2..%3, %4")
                        .arg(task.channelName)
                        .arg(start)
                        .arg(end)
                        .arg(filePath));
    // The QByteArray of the stored task keeps the text alive while the host handles it.
    emit sig_p2pDownLoad(m_tasks[row].channelGuid.data(), row);
    return CREATE_OK;
}

// Starts a Waiting, Paused or Failed task; Running and Done ones are ignored. There is no
// resuming: progress and the old task id are cleared and a new export is requested.
void ExportModel::startCurDownload(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    Task& task = m_tasks[row];
    if (task.state == Running || task.state == Done)
        return;
    // Set before the request goes out, because onStarted drops the reply of a task that isn't
    // Running.
    task.state = Running;
    task.progress = 0;
    task.taskId.clear();
    task.error.clear();
    emitRowChanged(row);
    updateDownloadState();

    // Times are widened to qint64 because QJsonValue has no unsigned constructor and an int would
    // turn values above 2147483647 negative.
    const QJsonObject body{{QStringLiteral("channelId"), QString::fromUtf8(task.channelGuid)},
                           {QStringLiteral("start"), qint64(task.start)},
                           {QStringLiteral("end"), qint64(task.end)},
                           {QStringLiteral("savePath"), QDir::fromNativeSeparators(task.filePath)}};
    QNetworkReply* reply = m_network->post(kvLibWebCommMgr()->serviceRequest(QStringLiteral("/api/export")),
                                           QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The lambda captures the key and looks the row up again on arrival, since other rows may be
    // removed while the request is under way.
    const quint64 key = task.key;
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { onStarted(key, reply); });
}

void ExportModel::onStarted(quint64 key, QNetworkReply* reply)
{
    reply->deleteLater();
    const int row = rowOfKey(key);
    if (row < 0 || m_tasks[row].state != Running)
        return; // paused or removed meanwhile
    const QJsonObject answer = replyObject(reply);
    const QString taskId = answer.value(QStringLiteral("taskId")).toString();
    // Success needs both code 0 and a task id, for without the id there is nothing to poll.
    if (answer.value(QStringLiteral("code")).toInt(-1) != 0 || taskId.isEmpty()) {
        // A message from the service is preferred, even on an HTTP error; the network error text
        // is used when the answer has none, and a general text when both are empty.
        const QString error =
            reply->error() == QNetworkReply::NoError || answer.contains(QStringLiteral("message"))
                ? answer.value(QStringLiteral("message")).toString()
                : reply->errorString();
        finishTask(row, Failed, error.isEmpty() ? tr("The export was refused") : error);
        return;
    }
    m_tasks[row].taskId = taskId;
    if (!m_pollTimer->isActive())
        m_pollTimer->start();
}

// Sends at most one status request at a time for each running task, so a slow service doesn't pile
// up requests. The timer stops itself on the first tick that finds no running task.
void ExportModel::poll()
{
    bool following = false;
    for (const Task& task : std::as_const(m_tasks)) {
        if (task.state != Running)
            continue;
        // Set before the id check, so a task still waiting for its start reply keeps the timer
        // going.
        following = true;
        if (task.taskId.isEmpty() || m_pollsInFlight.contains(task.key))
            continue;
        m_pollsInFlight.insert(task.key);
        QNetworkReply* reply =
            m_network->get(kvLibWebCommMgr()->serviceRequest(QStringLiteral("/api/export/") + task.taskId));
        const quint64 key = task.key;
        // The id is captured with the key, so that an answer about an earlier run of a restarted
        // task can be told apart and dropped.
        const QString taskId = task.taskId;
        connect(reply, &QNetworkReply::finished, this,
                [this, key, taskId, reply] { onPolled(key, taskId, reply); });
    }
    if (!following)
        m_pollTimer->stop();
}

void ExportModel::onPolled(quint64 key, const QString& taskId, QNetworkReply* reply)
{
    reply->deleteLater();
    // Must come before the early returns: a key left in the set would keep poll from asking about
    // this task again.
    m_pollsInFlight.remove(key);
    const int row = rowOfKey(key);
    if (row < 0 || m_tasks[row].state != Running || m_tasks[row].taskId != taskId)
        return;
    // Ends the task here only when no HTTP status arrived, such as on a refused connection or a
    // timeout. An HTTP error still has a body, whose code and message are handled below.
    if (reply->error() != QNetworkReply::NoError &&
        !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        finishTask(row, Failed, reply->errorString());
        return;
    }
    const QJsonObject answer = replyObject(reply);
    if (answer.value(QStringLiteral("code")).toInt(-1) != 0) {
        finishTask(row, Failed, answer.value(QStringLiteral("message")).toString());
        return;
    }
    Task& task = m_tasks[row];
    // Keeps the percentage in range: 137 becomes 100, and a missing value becomes 0.
    task.progress = qBound(0, answer.value(QStringLiteral("progress")).toInt(), 100);
    const QString state = answer.value(QStringLiteral("state")).toString();
    const QString filePath = answer.value(QStringLiteral("filePath")).toString();
    // The service may report another file than the one requested; from then on the row and the
    // final messages show that one.
    if (!filePath.isEmpty())
        task.filePath = QDir::toNativeSeparators(filePath);
    if (state == QLatin1String("done")) {
        // A finished export shows 100 even if the last reported progress was lower.
        task.progress = 100;
        finishTask(row, Done);
    } else if (state == QLatin1String("failed")) {
        finishTask(row, Failed, tr("The export failed"));
    } else {
        emitRowChanged(row);
    }
}

// The row must be valid. The task is updated and its row announced before the result signals go
// out, so slots that read the model already see the final state and error.
void ExportModel::finishTask(int row, TaskState state, const QString& error)
{
    Task& task = m_tasks[row];
    task.state = state;
    task.error = error;
    emitRowChanged(row);
    updateDownloadState();
    if (state == Done) {
        LogMgr::logInfo(QStringLiteral("export done: %1").arg(task.filePath));
        emit sig_downLoadTip(task.filePath);
    } else if (state == Failed) {
        LogMgr::logErr(QStringLiteral("export failed: %1 (%2)").arg(task.filePath, error));
        emit sig_taskFailed(row, error);
    }
}

// Works on the local task only and sends nothing to the service. Replies still under way are
// dropped while the state is Paused, and clearing the id makes later answers for the old run fail
// the comparison in onPolled.
void ExportModel::pauseDownload(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    Task& task = m_tasks[row];
    if (task.state != Waiting && task.state != Running)
        return;
    task.state = Paused;
    task.taskId.clear();
    emitRowChanged(row);
    updateDownloadState();
}

// A running task is refused and has to be paused first. Rows below the removed one move up by one,
// so row numbers kept by callers go stale.
bool ExportModel::removeTask(int row)
{
    if (row < 0 || row >= m_tasks.size() || m_tasks[row].state == Running)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_tasks.removeAt(row);
    endRemoveRows();
    updateDownloadState();
    return true;
}

// A row out of range gives a default-constructed task instead of failing.
ExportModel::Task ExportModel::task(int row) const
{
    return row >= 0 && row < m_tasks.size() ? m_tasks[row] : Task();
}

int ExportModel::runningCount() const
{
    return int(
        std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const Task& t) { return t.state == Running; }));
}

// Failed tasks count too, so the display stays up until they are started again or removed;
// waiting, paused and finished ones don't hold it open.
bool ExportModel::hasTasksToShow() const
{
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(),
                       [](const Task& t) { return t.state == Running || t.state == Failed; });
}

// Emits only when the answer flips. With two tasks running, the first to finish changes nothing,
// and the second emits false.
void ExportModel::updateDownloadState()
{
    const bool downloading = hasTasksToShow();
    if (downloading == m_lastDownloading)
        return;
    m_lastDownloading = downloading;
    emit sig_downLoadState(downloading);
}

// Returns -1 when the task has been removed, which reply handlers take as a sign to drop the
// answer.
int ExportModel::rowOfKey(quint64 key) const
{
    for (int row = 0; row < m_tasks.size(); ++row) {
        if (m_tasks[row].key == key)
            return row;
    }
    return -1;
}

void ExportModel::emitRowChanged(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

// The list is flat, so items have no children: a valid parent must give 0, or tree views would
// repeat the list under each row.
int ExportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QString ExportModel::stateText(TaskState state)
{
    switch (state) {
    case Waiting:
        return tr("Waiting");
    case Running:
        return tr("Downloading");
    case Paused:
        return tr("Paused");
    case Done:
        return tr("Completed");
    case Failed:
        return tr("Failed");
    }
    // Reached only for a value outside the enum. The switch has no default, so compilers can warn
    // when a new state lacks a text.
    return {};
}

// Gives the user's text for a createExportTasks result; success has an empty one, and unknown
// codes fall back to a general refusal.
QString ExportModel::createResultText(int result)
{
    switch (result) {
    case CREATE_OK:
        return {};
    case CREATE_NO_CHANNEL:
        return tr("The channel does not exist");
    case CREATE_BAD_PERIOD:
        return tr("The end time must be after the start time");
    case CREATE_BAD_PATH:
        return tr("The save folder must be a full path");
    case CREATE_DUPLICATE:
        return tr("This file is already being downloaded");
    case CREATE_BAD_FOLDER:
        return tr("The save folder cannot be created or written");
    default:
        return tr("The download was refused");
    }
}

QVariant ExportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const Task& task = m_tasks[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Reads like "Gate 1  45%"; the last "%" has no digit after it, so arg() leaves it as
        // plain text.
        return QStringLiteral("%1  %2%").arg(task.channelName).arg(task.progress);
    case Qt::ToolTipRole:
        return task.error.isEmpty() ? task.filePath : task.filePath + QLatin1Char('\n') + task.error;
    case ChannelGuidRole:
        return QString::fromUtf8(task.channelGuid);
    case ChannelNameRole:
        return task.channelName;
    case StartTimeRole:
        return quint32(task.start);
    case EndTimeRole:
        return quint32(task.end);
    case SavePathRole:
        return task.filePath;
    case ProgressRole:
        return task.progress;
    case StateRole:
        return int(task.state);
    case StateTextRole:
        return stateText(task.state);
    case ErrorRole:
        return task.error;
    default:
        return {};
    }
}

QHash<int, QByteArray> ExportModel::roleNames() const
{
    // Starts from the base class names so that the standard roles, such as "display", stay
    // available to QML beside the added ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ChannelGuidRole, "channelGuid");
    names.insert(ChannelNameRole, "channelName");
    names.insert(StartTimeRole, "startTime");
    names.insert(EndTimeRole, "endTime");
    names.insert(SavePathRole, "savePath");
    names.insert(ProgressRole, "progress");
    names.insert(StateRole, "state");
    names.insert(StateTextRole, "stateText");
    names.insert(ErrorRole, "error");
    return names;
}

// Created on the first call and bound to the calling thread, which needs a running event loop for
// the timer and the network replies.
ExportModel* kvExportModel()
{
    static ExportModel model;
    return &model;
}
