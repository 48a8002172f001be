/*
 * Lays out a strip of tab buttons: a fixed main tab at the left, then as many other tabs as the
 * layout shows, and at the right edge two scroll arrows and a menu of all tabs when the strip
 * scrolls. The insert, remove, check and scroll methods change m_tabs, m_pCurrent or m_first, and
 * relayout() turns that state into geometry and visibility. It also runs on resize and on events
 * that can alter preferred widths. markCurrent() keeps the buttons' checked states in line with
 * m_pCurrent.
 */
#include "TabBtnWidget.h"

#include "HomePageMenuBtn.h"
#include "KvAssert.h"
#include "TabStripLayout.h"

#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int kSpacing = 2;
constexpr int kControlWidth = 24;
constexpr int kControlCount = 3;

// Vertically centred at the widget's own height, as a box layout would place it.
QRect slot(QWidget* w, int x, int width, int stripHeight)
{
    // For a strip 36 high and a button that prefers 28, y is (36 - 28) / 2 = 4; a taller button is
    // cut to the strip's height.
    const int h = qMin(stripHeight, w->sizeHint().height());
    return {x, (stripHeight - h) / 2, width, h};
}
} // namespace

TabBtnWidget::TabBtnWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabBtnWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_pScrollLeft = makeControl(QStringLiteral("tabScrollLeftBtn"), Qt::LeftArrow, tr("Previous tabs"));
    m_pScrollRight = makeControl(QStringLiteral("tabScrollRightBtn"), Qt::RightArrow, tr("Next tabs"));
    m_pAllTabs = makeControl(QStringLiteral("tabAllTabsBtn"), Qt::DownArrow, tr("All open tabs"));
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("tabAllTabsMenu"));
    m_pAllTabs->setMenu(m_pMenu);
    m_pAllTabs->setPopupMode(QToolButton::InstantPopup);
    connect(m_pScrollLeft, &QToolButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_pScrollRight, &QToolButton::clicked, this, [this] { scrollBy(1); });
    // The menu is rebuilt whenever it opens, so changes to the tabs need not update it.
    connect(m_pMenu, &QMenu::aboutToShow, this, &TabBtnWidget::fillAllTabsMenu);
    fillAllTabsMenu();
}

TabBtnWidget::~TabBtnWidget()
{
    // The tabs are children and die after this object's members; they must not reach
    // back into the list then.
    for (HomePageMenuBtn* tab : std::as_const(m_tabs))
        disconnect(tab, &QObject::destroyed, this, nullptr);
    m_tabs.clear();
}

QToolButton* TabBtnWidget::makeControl(const QString& objectName, Qt::ArrowType arrow, const QString& tip)
{
    auto* control = new QToolButton(this);
    control->setObjectName(objectName);
    control->setArrowType(arrow);
    control->setToolTip(tip);
    control->setAccessibleName(tip);
    control->setCursor(Qt::PointingHandCursor);
    control->setFocusPolicy(Qt::NoFocus);
    control->setAutoRaise(true);
    // Stays hidden until relayout() finds that the strip scrolls.
    control->hide();
    return control;
}

// A former main button is hidden but not deleted; it remains a child of the strip. The new one
// becomes current if nothing is current yet or if it arrives already checked.
void TabBtnWidget::addMainTabBtn(QPushButton* btn)
{
    KV_ASSERT(btn, return);
    if (btn == m_pMainBtn)
        return;
    if (m_pMainBtn && m_pMainBtn->parentWidget() == this)
        m_pMainBtn->hide();
    m_pMainBtn = btn;
    btn->setParent(this);
    btn->setCheckable(true);
    btn->show();
    if (!m_pCurrent || btn->isChecked())
        markCurrent(btn);
    relayout();
}

// The strip becomes the tab's parent and so its owner. The new tab is not made current;
// checkedTabBtn() does that.
void TabBtnWidget::insertTabBtn(HomePageMenuBtn* btn)
{
    KV_ASSERT(btn, return);
    if (m_tabs.contains(btn))
        return;
    m_tabs.append(btn);
    // When destroyed fires, the button's derived parts are already gone, so btn serves only as a
    // value to find in the list.
    connect(btn, &QObject::destroyed, this, [this, btn] {
        m_tabs.removeOne(btn);
        relayout();
    });
    btn->setParent(this);
    btn->show();
    relayout();
}

// Hands the tab to the strip's parent instead of deleting it. If it was current, the main tab
// takes over.
void TabBtnWidget::removeTabBtn(HomePageMenuBtn* btn)
{
    KV_ASSERT(btn, return);
    if (!m_tabs.removeOne(btn))
        return;
    // Without this, the tab's later destruction would still trigger a relayout of a strip it has
    // left.
    disconnect(btn, &QObject::destroyed, this, nullptr);
    btn->hide();
    btn->setChecked(false);
    // Back to the strip's parent, so the tab neither shows in the strip nor dies with it.
    btn->setParent(parentWidget());
    btn->hide();
    if (m_pCurrent == btn)
        markCurrent(m_pMainBtn);
    relayout();
}

void TabBtnWidget::checkedTabBtn(HomePageMenuBtn* btn)
{
    KV_ASSERT(btn, return);
    if (!m_tabs.contains(btn))
        return;
    markCurrent(btn);
    // Needed because the newly current tab may lie outside the tabs now shown.
    relayout();
}

// No relayout here: the main tab sits outside the scrolled part and keeps its place.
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

void TabBtnWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

bool TabBtnWidget::event(QEvent* e)
{
    // A new style sheet or font changes the tabs' preferred widths.
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange ||
        e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        relayout();
    if (e->type() == QEvent::LanguageChange) {
        m_pScrollLeft->setToolTip(tr("Previous tabs"));
        m_pScrollRight->setToolTip(tr("Next tabs"));
        m_pAllTabs->setToolTip(tr("All open tabs"));
        for (QToolButton* control : {m_pScrollLeft, m_pScrollRight, m_pAllTabs})
            control->setAccessibleName(control->toolTip());
        // Retranslated titles have other widths.
        relayout();
    }
    return result;
}

// A null btn leaves nothing current and unchecks every tab.
void TabBtnWidget::markCurrent(QPushButton* btn)
{
    m_pCurrent = btn;
    if (m_pMainBtn)
        m_pMainBtn->setChecked(m_pMainBtn == btn);
    for (HomePageMenuBtn* tab : std::as_const(m_tabs))
        tab->setCheckedState(tab == btn);
}

void TabBtnWidget::scrollBy(int step)
{
    // Only the lower end is limited here; relayout() then replaces m_first with the index the
    // layout settles on.
    m_first = qMax(0, m_first + step);
    relayout();
}

void TabBtnWidget::relayout()
{
    // Setting geometry and visibility below can lead back into this method; a nested call returns
    // at once.
    if (m_inLayout)
        return;
    m_inLayout = true;
    int x = 0;
    if (m_pMainBtn && m_pMainBtn->parentWidget() == this) {
        const int w = m_pMainBtn->sizeHint().width();
        m_pMainBtn->setGeometry(slot(m_pMainBtn, 0, w, height()));
        x = w + kSpacing;
    }
    QList<int> preferred;
    for (HomePageMenuBtn* tab : std::as_const(m_tabs))
        preferred.append(tab->sizeHint().width());
    // Tabs get what the main button leaves: in a strip 600 wide with a main button of 80, x is 82
    // and 518 remain. The last value is the room for the controls, 3 * 24 + 2 = 74.
    const TabStripMetrics metrics{qMax(0, width() - x), HomePageMenuBtn::kMinWidth, kSpacing,
                                  kControlCount * kControlWidth + kSpacing};
    TabStripLayout layout = layoutTabStrip(preferred, metrics, m_first);
    // The current tab is always one of those shown.
    const int current = m_tabs.indexOf(qobject_cast<HomePageMenuBtn*>(m_pCurrent.data()));
    // current is -1 when the main tab or nothing is current: the cast or the null pointer then
    // gives a null that m_tabs does not hold.
    const int first = firstToShow(layout, int(current), int(m_tabs.size()));
    if (first != layout.first)
        layout = layoutTabStrip(preferred, metrics, first);
    m_first = layout.first;
    m_scrolling = layout.scrolling;

    for (int i = 0; i < m_tabs.size(); ++i) {
        HomePageMenuBtn* tab = m_tabs.at(i);
        // Index into layout.widths, which covers only the shown tabs. With first = 2 and count =
        // 3, tabs 2, 3 and 4 use widths 0, 1 and 2, and the others are hidden.
        const int shown = i - layout.first;
        if (shown < 0 || shown >= layout.count) {
            tab->hide();
            continue;
        }
        const int w = layout.widths.at(shown);
        tab->setGeometry(slot(tab, x, w, height()));
        tab->show();
        x += w + kSpacing;
    }
    // Right-aligned: in a strip 600 wide the controls start at 528, 552 and 576.
    int controlX = width() - kControlCount * kControlWidth;
    for (QToolButton* control : {m_pScrollLeft, m_pScrollRight, m_pAllTabs}) {
        control->setGeometry(controlX, 0, kControlWidth, height());
        control->setVisible(m_scrolling);
        controlX += kControlWidth;
    }
    m_pScrollLeft->setEnabled(layout.first > 0);
    // With five tabs, first = 2 and count = 3 reach the end (5 < 5 is false), so the right arrow
    // is disabled.
    m_pScrollRight->setEnabled(layout.first + layout.count < m_tabs.size());
    m_inLayout = false;
}

void TabBtnWidget::fillAllTabsMenu()
{
    m_pMenu->clear();
    for (HomePageMenuBtn* tab : std::as_const(m_tabs)) {
        QAction* action = m_pMenu->addAction(tab->text());
        action->setCheckable(true);
        action->setChecked(tab == m_pCurrent);
        action->setIcon(tab->icon());
        // The tab may be deleted or removed from the strip before the action fires; the guarded
        // pointer and the list lookup cover both cases.
        QPointer<HomePageMenuBtn> target(tab);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target || !m_tabs.contains(target.data()))
                return;
            // Bring it into view first, then act as if the user clicked the tab.
            m_first = int(m_tabs.indexOf(target.data()));
            relayout();
            target->click();
        });
    }
}
