#pragma once

#include "IClientUiElement.h"
#include "MainWindowBase.h"
#include "common/KvMainFrameGlobal.h"
#include "homepage/DetachedPageWindow.h"

#include <vector>

class HomePageMenuBtn;
class KvPage;
class LinkShade;

// A window of its own for a page dragged out of the home page's tab strip: frameless,
// with a title bar that carries a numbered copy of the page's tab. The window shows
// itself when built and deletes itself when closed; the page goes with it.
//
// The number is the lowest one that no other open window of the page's type carries, so
// two open windows never show the same title. A play page's full-screen request makes
// this window full screen (its page alone); Escape or a second request returns it.
//
// While the link to the local service is lost the page is dimmed and takes no input
// (LinkShade); when it is back the main window's reload reaches its web views too.
//
// s_vIndependentPage lists the open windows in order of creation, so that the main window
// can pass notification records to their pages and count them. GUI thread only.
class KVMAINFRAME_EXPORT IndependentPageFrame : public MainWindowBase,
                                                public IClientUiElement,
                                                public DetachedPageWindow
{
    Q_OBJECT
public:
    IndependentPageFrame(KvPage* page, HomePageMenuBtn* btn, QWidget* parent);
    ~IndependentPageFrame() override;

    KvPage* page() const { return m_pPage; }
    // Dims the page while the link to the local service is lost (none without a page).
    LinkShade* linkShade() const { return m_pShade; }
    // The number the window's tab copy carries, taken once when the window was made.
    int number() const { return m_number; }
    // The numbered copy of the page's tab on the title bar, in the language now applied.
    void retranslate() override;
    KvPage* shownPage() const override { return m_pPage; }

    // Open detached windows whose page has the given type.
    static int countOfPageType(int pageType);
    // The lowest number, from 1, that no open window of the page type carries.
    static int freeNumberOfPageType(int pageType);
    // The lowest number, from 1, that is not in use.
    static int lowestFreeNumber(const std::vector<int>& used);

    static std::vector<IndependentPageFrame*> s_vIndependentPage;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Display mode 3 fills the window with the page alone, 0 returns to the window as it was.
    void setPageMode(int mode);

    KvPage* m_pPage = nullptr;
    LinkShade* m_pShade = nullptr;
    int m_number = 0;
    bool m_bWasMaxed = false;
};
