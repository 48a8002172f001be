#include "homepage/KvWebPage.h"

#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "dialogs/ClientPageDialogs.h"
#include "webbridge/MyWebEngineView.h"

#include <QResizeEvent>
#include <QVBoxLayout>

KvWebPage::KvWebPage(QWidget* owner, const QString& url)
    : KvPage(nullptr), m_pOwner(owner), m_webWidgets(this)
{
    // The page's requests for a picture, a video or the alarm prompt open the client's windows.
    ClientPageDialogs::install();
    setObjectName(QStringLiteral("webPageFrame"));
    setStyleSheet(QStringLiteral("#webPageFrame{ background-color:%1;}").arg(SkinMgr::webPageSolid()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->addWidget(m_webWidgets.webView(), 0, Qt::AlignVCenter);

    m_webWidgets.loadUrl(url);
}

QString KvWebPage::serviceUrl(int port, const QByteArray& servicePath)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port) + QString::fromUtf8(servicePath);
}

QString KvWebPage::serviceUrl(const QByteArray& servicePath)
{
    return serviceUrl(ParamsMgr::g5rServerPort(), servicePath);
}

void KvWebPage::resizeEvent(QResizeEvent* e)
{
    KvPage::resizeEvent(e);
    // The two one-pixel margins stay free; the view fills the rest.
    m_webWidgets.setViewSize(width(), height() - 2);
}

#include "moc_KvWebPage.cpp"
