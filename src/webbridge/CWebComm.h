#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QWebEnginePage;

// The object that every page of the local service sees as "CWebComm" on its web channel:
// the pages' only way into native code. The container creates one per page.
//
// Once the container has attached its page (attachPage), every method answers only while
// that page's main frame shows the local service's page shell (WebOrigin::isServicePage);
// any other page gets empty results and nothing is done for it.
//
// The file calls (CopyFileFunc, DelFileFunc, AfterSnapshot, SetDownloadPath) work only
// inside the folders of ClientFolders: the client's own and what the user picked through
// BrowseFilePath / BrowseFile in this run. A refused path gets the call's own failure
// result and a warning that names the call, never the path.
class CWebComm : public QObject
{
    Q_OBJECT
public:
    explicit CWebComm(QObject* parent = nullptr);
    ~CWebComm() override;

    // The page whose origin decides whether calls are answered.
    void attachPage(QWebEnginePage* page);

public slots:
    QString BrowseFilePath(const QString& originalPath);
    QString BrowseFile(const QString& originalPath);
    // Like BrowseFile, for the downloaded videos the player opens.
    QString BrowseVideoFile(const QString& originalPath);
    void PlaySoundFile(const QString& file);
    QString GetDevStatus();
    QString GetDevSessionId(const QString& devId);
    void ShowPicture(const QString& filePath);
    void PlayVideoFile(const QString& file);
    void CopyFileFunc(const QString& command);
    void DelFileFunc(const QString& command);
    // The client's alarm prompt (CMessageBox::promptAlarm); ends with true when the user
    // chose "Prompt later". A call while the prompt is open updates it and shares its answer.
    QFuture<bool> ShowDevAlarmTips(const QString& msg);
    void GetUserToken();
    void SetDownloadPath(const QString& filePath);
    int AfterSnapshot(const QString& base64, const QString& channelId, int time, const QString& filePath);
    void ReleaseWebPage(const QString& url);
    int NotifyToHost(const QString& msg, const QString& sn);
    QString NotifyToHostSync(const QString& msg, int timeout);
    QString NotifyToHostSync(const QString& msg);
    int RequestToVmsServer(int cmd, const QString& msg, const QString& sn, const QString& devid);
    QString RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid, int timeout);
    QString RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid);

private:
    // False (with a debug line naming the method) when the attached page is not the
    // local service's page shell, or is gone.
    bool callerAllowed(const char* method) const;

    QMediaPlayer* m_pPlayer = nullptr;
    QAudioOutput* m_pAudioOutput = nullptr;
    QPointer<QWebEnginePage> m_pPage;
    bool m_bPageAttached = false;
};
