#pragma once

#include "KvLogicGlobal.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The record export (download) tasks, one row each, shown by the download list.
//
// A task is created in state Waiting by createExportTasks, which emits sig_p2pDownLoad
// so that the host can ask the user before a watched channel is taken; the host then
// calls startCurDownload(row) or pauseDownload(row). A running task asks the service to
// export (POST /api/export) and follows its progress by polling GET /api/export/<id>
// every pollIntervalMs(). The service writes the file. Paused tasks start again from the
// beginning when started. The model lives on the GUI thread and is used there only.
class KVLOGIC_EXPORT ExportModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum TaskState
    {
        Waiting = 0,
        Running = 1,
        Paused = 2,
        Done = 3,
        Failed = 4
    };
    Q_ENUM(TaskState)

    enum Roles
    {
        ChannelGuidRole = Qt::UserRole + 1,
        ChannelNameRole,
        StartTimeRole, // seconds since the epoch, UTC
        EndTimeRole,
        SavePathRole, // the file the export writes (native separators)
        ProgressRole, // 0..100
        StateRole,    // TaskState
        StateTextRole,
        ErrorRole,
    };

    // Results of createExportTasks.
    enum CreateResult
    {
        CREATE_OK = 0,
        CREATE_NO_CHANNEL = 1, // empty or unknown channel
        CREATE_BAD_PERIOD = 2, // end not after start
        CREATE_BAD_PATH = 3,   // empty or relative save path
        CREATE_DUPLICATE = 4,  // the same file is already being exported
        CREATE_BAD_FOLDER = 5, // the folder cannot be made or written
    };

    struct Task
    {
        QByteArray channelGuid; // stays alive with the task (sig_p2pDownLoad points at it)
        QString channelName;
        uint32_t start = 0;
        uint32_t end = 0;
        QString filePath;
        int progress = 0;
        TaskState state = Waiting;
        QString taskId; // the service's, while running or done
        QString error;
        quint64 key = 0; // stable identity of the task while rows move
    };

    explicit ExportModel(QObject* parent = nullptr);
    ~ExportModel() override;

    static int pollIntervalMs() { return 200; }

    // Adds a task exporting channel from start to end (seconds, UTC). savePath is a
    // folder (existing, or ending with a separator) or a file; both "/" and "\" separate.
    // For a folder the file name "<channel name>_<start>_<end>.avi" is chosen. The folder
    // is made when missing and must be writable. savePath receives the file asked for;
    // the service never replaces a file there but takes a new name ("name (1).avi"),
    // which the task then shows. Returns CREATE_OK (0) or another CreateResult. Emits
    // sig_p2pDownLoad(guid, row) for the new row.
    int createExportTasks(const std::string& channel, uint32_t start, uint32_t end, QString& savePath);
    // Starts (or restarts) the task of that row; ignored for a running or finished task.
    void startCurDownload(int row);
    // Keeps a waiting task from starting, or stops following a running one: the service
    // offers no way to stop an export, so a paused task that is started again exports
    // anew into the same file.
    void pauseDownload(int row);
    // Removes a task that is not running.
    bool removeTask(int row);

    Task task(int row) const;
    int runningCount() const;
    bool isDownloading() const { return runningCount() > 0; }
    // True while a task runs or a failed one is kept (until the user removes it): the
    // download list then has something the user must be able to see.
    bool hasTasksToShow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString stateText(TaskState state);
    // Why createExportTasks refused, for the user (translated); empty for CREATE_OK.
    static QString createResultText(int result);
    // The file a save path names (see createExportTasks), with native separators.
    static QString resolveSavePath(const QString& savePath, const QString& channelName, uint32_t start,
                                   uint32_t end);

signals:
    // hasTasksToShow() changed: true while a task runs or a failed one is kept, false
    // when the last one has finished and no failed one is left.
    void sig_downLoadState(bool downloading);
    // A task has finished; filePath is the written file.
    void sig_downLoadTip(QString filePath);
    // A task was created and waits for the host to start or pause it. channelGuid points
    // into the task's own copy of the guid: valid while the task exists; copy it to keep it.
    void sig_p2pDownLoad(char* channelGuid, int row);
    // A task has failed; it stays in the list with its error until it is removed.
    void sig_taskFailed(int row, QString error);

private:
    void poll();
    void onStarted(quint64 key, QNetworkReply* reply);
    void onPolled(quint64 key, const QString& taskId, QNetworkReply* reply);
    void finishTask(int row, TaskState state, const QString& error = {});
    void updateDownloadState();
    int rowOfKey(quint64 key) const;
    void emitRowChanged(int row);

    QList<Task> m_tasks;
    quint64 m_nextKey = 1;
    QSet<quint64> m_pollsInFlight;
    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_pollTimer = nullptr;
    bool m_lastDownloading = false;
};

KVLOGIC_EXPORT ExportModel* kvExportModel();
