#pragma once

#include "KvCommonUIGlobal.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class HomePageMenuBtn;

// The home page's tab strip: the main (home) tab first, then the open tabs in order of
// insertion. Exactly one of them is checked, the current one. The strip lays the buttons
// out but does not own their lifetime beyond the widget tree: a removed tab is hidden
// and handed back to the strip's parent, so its creator may show it again later.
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

private:
    void markCurrent(QPushButton* btn);

    QHBoxLayout* m_pLayout = nullptr;
    QPointer<QPushButton> m_pMainBtn;
    QList<HomePageMenuBtn*> m_tabs;
    QPointer<QPushButton> m_pCurrent;
};
