#include "RealAlarmInfoDlg.h"

#include "KvLogging.h"
#include "MyWebWidgets.h"
#include "SkinMgr.h"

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
    button->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("border:none;background-color:transparent;border-image:url(%1);").arg(image)));
    return button;
}

} // namespace

RealAlarmInfoDlg::RealAlarmInfoDlg(QWidget* parent, const QByteArray& url) : QWidget(parent)
{
    // Created first, so every later child lies above the page.
    m_pPageView = new MyWebWidgets(this);
    setMouseTracking(true);
    loadPage(url);
    buildButtons();
}

void RealAlarmInfoDlg::loadPage(const QByteArray& url)
{
    if (!m_pPageView->OpenUrl(QString::fromUtf8(url)))
        qCWarning(lcDialogs) << "real-time alarm page not loaded: not an address of the local service";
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
    row->setContentsMargins(0, 9, 10, 0);
    row->addStretch();
    row->addWidget(m_pSmallPageBtn);
    row->addWidget(m_pCloseBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addStretch();
}

void RealAlarmInfoDlg::showDlg(bool show)
{
    setVisible(show);
}

QWidget* RealAlarmInfoDlg::pageWidget() const
{
    return m_pPageView;
}

void RealAlarmInfoDlg::onCloseBtnClicked()
{
    emit sig_updateState(false);
    hide();
}

void RealAlarmInfoDlg::onSmallPageBtnClicked()
{
    hide();
    emit jumpAlarmInfoPage();
}

void RealAlarmInfoDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_pPageView->setGeometry(rect());
}
