#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CWebComm;
class CWebPage;
class MyWebEngineView;
class QWebChannel;
class QWebEngineProfile;
class QWidget;

// The container that every page of the local service runs in: a web view (a child of the
// host widget), its page, a web channel publishing the bridge object as "CWebComm", and
// the bridge. It forwards the relay's notifications to the page as calls of the page's
// global functions, sizes the view for its host and handles downloads.
//
// Hosts keep it as a member object, so that it goes before their own children.
class VmsWebWidgets : public QObject
{
    Q_OBJECT
public:
    explicit VmsWebWidgets(QWidget* parent);
    ~VmsWebWidgets() override;

    void loadUrl(const QString& url);
    // Remembered; applied at once unless a load started by loadUrl is under way, in which
    // case it is applied when that load finishes (successful or not).
    void setViewSize(int width, int height);
    MyWebEngineView* webView() const;
    void reload();

    CWebPage* webPage() const { return m_pPage; }
    CWebComm* webComm() const { return m_pWebComm; }
    QWebChannel* webChannel() const { return m_pChannel; }
    bool isLoading() const { return m_bLoading; }

public slots:
    void InfoNotifySlotEx(const QString& message, const QString& sn);
    void DevStatusNotifySlot(const QString& message);
    void DataCacheNotifySlot(const QString& key, const QString& value);
    void ServerResponeSlot(const QString& sn, int ack, const QString& msg);

private:
    void runPageScript(const QString& script);
    void onLoadFinished();

    QWidget* m_pParent = nullptr;
    QPointer<MyWebEngineView> m_pView;
    CWebComm* m_pWebComm = nullptr;
    QWebChannel* m_pChannel = nullptr;
    CWebPage* m_pPage = nullptr;
    QWebEngineProfile* m_pProfile = nullptr;
    bool m_bLoading = false;
    qint32 m_width = 0;
    qint32 m_height = 0;
};
