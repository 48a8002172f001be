#include "webbridge/VmsWebWidgets.h"

#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "webbridge/CWebComm.h"
#include "webbridge/CWebPage.h"
#include "webbridge/MyWebEngineView.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebScript.h"
#include "webbridge/WebViewDataCenter.h"

#include <QColor>
#include <QDir>
#include <QPalette>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWidget>

namespace {

// The script of the last notification of one kind. The relay hands each notification to
// every open container in turn, so all but the first container reuse its text instead of
// escaping the same arguments again. Containers live on the GUI thread only.
struct ScriptMemo
{
    QStringList arguments;
    QString script;

    template <typename Make> const QString& scriptFor(const QStringList& args, Make make)
    {
        if (script.isEmpty() || args != arguments) {
            arguments = args;
            script = make();
        }
        return script;
    }
};

} // namespace

VmsWebWidgets::VmsWebWidgets(QWidget* parent) : QObject(nullptr), m_pParent(parent)
{
    m_pPage = new CWebPage();
    m_pProfile = QWebEngineProfile::defaultProfile();
    m_pProfile->setDownloadPath(QDir::homePath());
    connect(m_pProfile, &QWebEngineProfile::downloadRequested, m_pPage, &CWebPage::DownloadRequested);

    m_pView = new MyWebEngineView(m_pParent);
    m_pView->setPage(m_pPage);
    m_pView->setWindowFlag(Qt::FramelessWindowHint);

    const QColor background(SkinMgr::dlgBackgroundColor());
    QPalette palette = m_pView->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(background, Qt::SolidPattern));
    m_pView->setPalette(palette);
    m_pPage->setBackgroundColor(background);

    m_pWebComm = new CWebComm(this);
    m_pWebComm->attachPage(m_pPage);
    m_pChannel = new QWebChannel();
    m_pChannel->registerObject(QStringLiteral("CWebComm"), m_pWebComm);
    m_pPage->setWebChannel(m_pChannel, QWebEngineScript::MainWorld);

    m_pView->show();

    WebViewDataCenter* center = WebViewDataCenter::instance();
    connect(center, &WebViewDataCenter::emitInfoNotifyEx, this, &VmsWebWidgets::InfoNotifySlotEx);
    connect(center, &WebViewDataCenter::emitDevStatus, this, &VmsWebWidgets::DevStatusNotifySlot);
    connect(center, &WebViewDataCenter::emitDataCacheNotify, this, &VmsWebWidgets::DataCacheNotifySlot);
    connect(center, &WebViewDataCenter::emitServerRespone, this, &VmsWebWidgets::ServerResponeSlot);
    connect(m_pPage, &QWebEnginePage::loadFinished, this, &VmsWebWidgets::onLoadFinished,
            Qt::DirectConnection);
}

VmsWebWidgets::~VmsWebWidgets()
{
    delete m_pWebComm;
    m_pPage->setWebChannel(nullptr);
    delete m_pChannel;
    delete m_pPage;
    delete m_pView; // null when the host's widget took it already
}

void VmsWebWidgets::loadUrl(const QString& url)
{
    m_bLoading = true;
    if (m_pView)
        m_pView->setUrl(QUrl(url, QUrl::TolerantMode));
}

void VmsWebWidgets::setViewSize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (!m_bLoading && m_pView)
        m_pView->setFixedSize(m_width, m_height);
}

MyWebEngineView* VmsWebWidgets::webView() const
{
    return m_pView;
}

void VmsWebWidgets::reload()
{
    if (m_pView)
        m_pView->reload();
}

void VmsWebWidgets::InfoNotifySlotEx(const QString& message, const QString& sn)
{
    static ScriptMemo memo;
    runPageScript(memo.scriptFor({message, sn}, [&] {
        return WebScript::pageCall(QStringLiteral("emitHostResponse"), {message, sn});
    }));
}

void VmsWebWidgets::DevStatusNotifySlot(const QString& message)
{
    static ScriptMemo memo;
    runPageScript(memo.scriptFor({message}, [&] {
        return WebScript::pageCall(QStringLiteral("emitDevStatus"), {WebScript::removeLineFeeds(message)});
    }));
}

void VmsWebWidgets::DataCacheNotifySlot(const QString& key, const QString& value)
{
    static ScriptMemo memo;
    runPageScript(memo.scriptFor({key, value}, [&] {
        return WebScript::pageCall(QStringLiteral("emitDataCacheNotify"), {key, value});
    }));
}

void VmsWebWidgets::ServerResponeSlot(const QString& sn, int ack, const QString& msg)
{
    static ScriptMemo memo;
    const QString ackText = QString::number(ack);
    runPageScript(memo.scriptFor({sn, ackText, msg}, [&] {
        return WebScript::pageCall(QStringLiteral("emitServerRespone"), {sn, ackText, msg});
    }));
}

void VmsWebWidgets::runPageScript(const QString& script)
{
    // The relay's notifications are for the local service's page shell only.
    if (!WebOrigin::isServicePage(m_pPage->url()))
        return;
    // The result comes back from the page for the debug log only: unless that log is
    // asked for, it is not requested, which saves a message from every page for every
    // notification and a line each.
    if (!lcWebScript().isDebugEnabled()) {
        m_pPage->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    m_pPage->runJavaScript(script, QWebEngineScript::MainWorld, [](const QVariant& result) {
        qCDebug(lcWebScript) << "page script result:" << result.toString();
    });
}

void VmsWebWidgets::onLoadFinished()
{
    m_bLoading = false;
    if (m_pView)
        m_pView->setFixedSize(m_width, m_height);
}

#include "moc_VmsWebWidgets.cpp"
