#include "TabBtnWidget.h"

#include "HomePageMenuBtn.h"

#include <QHBoxLayout>
#include <QPushButton>

TabBtnWidget::TabBtnWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabBtnWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(2);
    m_pLayout->addStretch(1);
}

TabBtnWidget::~TabBtnWidget()
{
    // The tabs are children and die after this object's members; they must not reach
    // back into the list then.
    for (HomePageMenuBtn* tab : std::as_const(m_tabs))
        disconnect(tab, &QObject::destroyed, this, nullptr);
    m_tabs.clear();
}

void TabBtnWidget::addMainTabBtn(QPushButton* btn)
{
    if (!btn || btn == m_pMainBtn)
        return;
    if (m_pMainBtn)
        m_pLayout->removeWidget(m_pMainBtn);
    m_pMainBtn = btn;
    btn->setCheckable(true);
    m_pLayout->insertWidget(0, btn);
    btn->show();
    if (!m_pCurrent || btn->isChecked())
        markCurrent(btn);
}

void TabBtnWidget::insertTabBtn(HomePageMenuBtn* btn)
{
    if (!btn || m_tabs.contains(btn))
        return;
    // After the main tab and the open tabs, before the closing stretch.
    const int layoutIndex = (m_pMainBtn ? 1 : 0) + m_tabs.size();
    m_tabs.append(btn);
    connect(btn, &QObject::destroyed, this, [this, btn] { m_tabs.removeOne(btn); });
    m_pLayout->insertWidget(layoutIndex, btn);
    btn->show();
}

void TabBtnWidget::removeTabBtn(HomePageMenuBtn* btn)
{
    if (!btn || !m_tabs.removeOne(btn))
        return;
    disconnect(btn, &QObject::destroyed, this, nullptr);
    m_pLayout->removeWidget(btn);
    btn->hide();
    btn->setChecked(false);
    // Back to the strip's parent, so the tab neither shows in the strip nor dies with it.
    btn->setParent(parentWidget());
    btn->hide();
    if (m_pCurrent == btn)
        markCurrent(m_pMainBtn);
}

void TabBtnWidget::checkedTabBtn(HomePageMenuBtn* btn)
{
    if (!btn || !m_tabs.contains(btn))
        return;
    markCurrent(btn);
}

void TabBtnWidget::checkedMainTabBtn()
{
    markCurrent(m_pMainBtn);
}

int TabBtnWidget::findTabBtn(HomePageMenuBtn* btn) const
{
    return btn ? int(m_tabs.indexOf(btn)) : -1;
}

QPushButton* TabBtnWidget::currentTabBtn() const
{
    return m_pCurrent;
}

void TabBtnWidget::markCurrent(QPushButton* btn)
{
    m_pCurrent = btn;
    if (m_pMainBtn)
        m_pMainBtn->setChecked(m_pMainBtn == btn);
    for (HomePageMenuBtn* tab : std::as_const(m_tabs))
        tab->setCheckedState(tab == btn);
}
