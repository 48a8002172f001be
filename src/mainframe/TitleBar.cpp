#include "mainframe/TitleBar.h"

#include "HomePageMenuBtn.h"
#include "KvLogic.h"
#include "MainWindowBase.h"
#include "SkinMgr.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kBarHeight = 40;

} // namespace

TitleBar::TitleBar(HomePageMenuBtn* btn, int count, MainWindowBase* window)
    : QFrame(window), m_pMainWindow(window)
{
    // Replaces the window's flags as a whole. Qt hides a visible window when its flags change, so
    // it has to be shown after the bar is built.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    KvLogic::setMyFixedHeight(this, kBarHeight);
    setStyleSheet(QStringLiteral("TitleBar{background-color: %1}").arg(kvSkinMgr()->mainBackgroundColor()));

    const QString text = btn ? btn->btnText() : QString();
    const QString objectName = btn ? btn->btnObjectName() : QString();
    m_pTabCopy = new HomePageMenuBtn(numberedText(text, count), objectName, this);
    // Added to the tab's own sheet (its text padding), and only the colour of the
    // background: the function's icon is the background image that the client's sheet gives.
    m_pTabCopy->setStyleSheet(m_pTabCopy->styleSheet() +
                              QStringLiteral("HomePageMenuBtn{ background-color: rgba(255,255,255,0.16); "
                                             "border-radius: 6px 6px 0px 0px; }"));
    m_pTabCopy->setCheckedState(true);
    connect(m_pTabCopy, &HomePageMenuBtn::closeMenu, window, &QWidget::close);

    m_pMinBtn = makeIconButton(QStringLiteral("minBtn"));
    m_pMaxBtn = makeIconButton(QStringLiteral("maxBtn"));
    m_pMaxBtn->setCheckable(true);
    m_pCloseBtn = makeIconButton(QStringLiteral("closeBtn"));
    connect(m_pMinBtn, &QPushButton::clicked, this, &TitleBar::onMinBtnClicked);
    connect(m_pMaxBtn, &QPushButton::clicked, this, &TitleBar::onMaxNormalBtnClicked);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &TitleBar::onCloseBtnClicked);

    auto* layout = new QHBoxLayout(this);
    KvLogic::setLayoutMarginsAndSpacing(layout, 0, 0, 5, 0, 10);
    layout->addWidget(m_pTabCopy);
    layout->addStretch();
    layout->addWidget(m_pMinBtn);
    layout->addWidget(m_pMaxBtn);
    layout->addWidget(m_pCloseBtn);
}

TitleBar::~TitleBar() = default;

QString TitleBar::numberedText(const QString& text, int count)
{
    // The number goes into the suffix alone, so a %1 inside the tab's text stays as it is: "Live"
    // with 2 gives "Live(2)".
    return text + QStringLiteral("(%1)").arg(count);
}

QPushButton* TitleBar::makeIconButton(const QString& objectName)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setProperty("buttonType", QStringLiteral("typeIconBtn"));
    return button;
}

void TitleBar::onMinBtnClicked()
{
    m_pMainWindow->myShowMin();
}

void TitleBar::onMaxNormalBtnClicked()
{
    // The window is asked, not the button: a click has already flipped the checkable button, a
    // double click has not. Setting the check explicitly covers both ways in.
    if (m_pMainWindow->isMaxed()) {
        m_pMainWindow->myShowNormal();
        m_pMaxBtn->setChecked(false);
    } else {
        m_pMainWindow->myShowMax();
        m_pMaxBtn->setChecked(true);
    }
}

void TitleBar::onCloseBtnClicked()
{
    m_pMainWindow->close();
}

void TitleBar::mousePressEvent(QMouseEvent* e)
{
    // With the window at (400,100), a press at (500,110) stores (100,10); a move to (530,120) then
    // asks for (430,110).
    if (e->button() == Qt::LeftButton)
        m_dragOffset = e->globalPosition().toPoint() - m_pMainWindow->pos();
    e->accept();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    onMaxNormalBtnClicked();
    e->accept();
}

void TitleBar::mouseMoveEvent(QMouseEvent* e)
{
    // Qt reports no button() for a move, so the held buttons() are tested.
    if ((e->buttons() & Qt::LeftButton) && !m_dragOffset.isNull() && !m_pMainWindow->isFullScreen())
        m_pMainWindow->myDragMove(e->globalPosition().toPoint() - m_dragOffset);
    e->accept();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    e->accept();
}

#include "moc_TitleBar.cpp"
