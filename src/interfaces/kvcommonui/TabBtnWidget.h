#pragma once

#include "KvCommonUIGlobal.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class QPushButton;
class QToolButton;
class HomePageMenuBtn;

// The home page's tab strip: the main (home) tab first, then the open tabs in order of
// insertion. Exactly one of them is checked, the current one. The strip lays the buttons
// out but does not own their lifetime beyond the widget tree: a removed tab is hidden
// and handed back to the strip's parent, so its creator may show it again later.
// Tabs are never narrower than HomePageMenuBtn::kMinWidth, so they never overlap; when
// they do not fit, the strip shows as many whole tabs as fit and scroll buttons and a menu
// of all open tabs at its right end reach the others. The current tab is always shown.
class KVCOMMONUI_EXPORT TabBtnWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TabBtnWidget(QWidget* parent = nullptr);
    ~TabBtnWidget() override;

    void addMainTabBtn(QPushButton* btn);
    // Adds the tab at the end and shows it; a tab already in the strip stays where it is.
    void insertTabBtn(HomePageMenuBtn* btn);
    // Takes the tab out; when it was current, the main tab becomes current.
    void removeTabBtn(HomePageMenuBtn* btn);
    void checkedTabBtn(HomePageMenuBtn* btn);
    void checkedMainTabBtn();
    // Position of the tab among the open tabs (the main tab not counted), or -1.
    int findTabBtn(HomePageMenuBtn* btn) const;
    // The checked tab: an open tab or the main tab (null before a main tab is added).
    QPushButton* currentTabBtn() const;

    int tabCount() const { return m_tabs.size(); }
    // The open tabs in the strip's order (the main tab not among them).
    QList<HomePageMenuBtn*> tabs() const { return m_tabs; }
    QPushButton* mainTabBtn() const { return m_pMainBtn; }
    // Whether the tabs do not fit and the scroll controls are shown.
    bool isScrolling() const { return m_scrolling; }
    QToolButton* scrollLeftButton() const { return m_pScrollLeft; }
    QToolButton* scrollRightButton() const { return m_pScrollRight; }
    QToolButton* allTabsButton() const { return m_pAllTabs; }
    // The menu of all open tabs; choosing one clicks that tab.
    QMenu* allTabsMenu() const { return m_pMenu; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void markCurrent(QPushButton* btn);
    void relayout();
    void scrollBy(int step);
    void fillAllTabsMenu();
    QToolButton* makeControl(const QString& objectName, Qt::ArrowType arrow, const QString& tip);

    QToolButton* m_pScrollLeft = nullptr;
    QToolButton* m_pScrollRight = nullptr;
    QToolButton* m_pAllTabs = nullptr;
    QMenu* m_pMenu = nullptr;
    int m_first = 0;
    bool m_scrolling = false;
    bool m_inLayout = false;
    QPointer<QPushButton> m_pMainBtn;
    QList<HomePageMenuBtn*> m_tabs;
    QPointer<QPushButton> m_pCurrent;
};
