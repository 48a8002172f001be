/*
 * Shows a page of the local service with two buttons laid over it. The constructor loads the page
 * before it builds the buttons, which keeps them on top. The page's view is not part of the
 * layout, so resizeEvent() gives it its size. Both buttons hide the panel, and each tells the rest
 * of the program through its own signal.
 */
#include "dialogs/RealAlarmInfoDlg.h"

#include "MyWebWidgets.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "dialogs/ClientPageDialogs.h"
#include "webbridge/MyWebEngineView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSide = 20;

QPushButton* makeCornerButton(QWidget* parent, const char* objectName, const QString& image)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kButtonSide, kButtonSide);
    // The image path is filled in first, so patchSkinPaths() gets the complete sheet.
    button->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("border:none;background-color:transparent;border-image:url(%1);").arg(image)));
    return button;
}

} // namespace

RealAlarmInfoDlg::RealAlarmInfoDlg(QWidget* parent, const QByteArray& url) : QWidget(parent), m_pageView(this)
{
    // The page's requests for a picture, a video or the alarm prompt open the client's windows.
    ClientPageDialogs::install();
    // The container's view is made first, so every later child lies above the page.
    setMouseTracking(true);
    loadPage(url);
    buildButtons();
}

void RealAlarmInfoDlg::loadPage(const QByteArray& url)
{
    // Only a page of the local service is shown here.
    const QUrl address = MyWebWidgets::serviceAddress(QString::fromUtf8(url), ParamsMgr::g5rServerPort());
    // An empty address means it was refused. The constructor still goes on to buildButtons(), so
    // the panel can be closed without a page.
    if (address.isEmpty()) {
        qCWarning(lcDialogs) << "real-time alarm page not loaded: not an address of the local service";
        return;
    }
    m_pageView.loadUrl(address.toString());
}

void RealAlarmInfoDlg::buildButtons()
{
    m_pCloseBtn = makeCornerButton(this, kCloseButtonName,
                                   QStringLiteral("./skin/client/default/MainFrameUI/icon_close.png"));
    connect(m_pCloseBtn, &QPushButton::clicked, this, &RealAlarmInfoDlg::onCloseBtnClicked);

    m_pSmallPageBtn = makeCornerButton(
        this, kSmallPageButtonName, QStringLiteral("./skin/client/default/MainFrameUI/title_smallpage.png"));
    connect(m_pSmallPageBtn, &QPushButton::clicked, this, &RealAlarmInfoDlg::onSmallPageBtnClicked);

    auto* row = new QHBoxLayout;
    // Puts the close button 10 pixels from the right edge and 9 from the top; the stretches keep
    // the row in that corner.
    row->setContentsMargins(0, 9, 10, 0);
    row->addStretch();
    row->addWidget(m_pSmallPageBtn);
    row->addWidget(m_pCloseBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addStretch();
}

// Emits neither signal, so a caller that tracks the state has to update it itself.
void RealAlarmInfoDlg::showDlg(bool show)
{
    setVisible(show);
}

QWidget* RealAlarmInfoDlg::pageWidget() const
{
    return m_pageView.webView();
}

void RealAlarmInfoDlg::onCloseBtnClicked()
{
    // Directly connected receivers run while the panel is still visible, and must not delete it,
    // because hide() follows.
    emit sig_updateState(false);
    hide();
}

void RealAlarmInfoDlg::onSmallPageBtnClicked()
{
    // Hidden first, so receivers of the signal already find the panel gone from view.
    hide();
    emit jumpAlarmInfoPage();
}

void RealAlarmInfoDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_pageView.setViewSize(width(), height());
}

#include "moc_RealAlarmInfoDlg.cpp"
