#pragma once

#include "IClientUiElement.h"
#include "KvMainFrameGlobal.h"
#include "MainWindowBase.h"

#include <vector>

class HomePageMenuBtn;
class KvPage;

// A window of its own for a page dragged out of the home page's tab strip: frameless,
// with a title bar that carries a numbered copy of the page's tab. The window shows
// itself when built and deletes itself when closed; the page goes with it.
//
// s_vIndependentPage lists the open windows in order of creation, so that the main window
// can pass notification records to their pages and count them. GUI thread only.
class KVMAINFRAME_EXPORT IndependentPageFrame : public MainWindowBase, public IClientUiElement
{
    Q_OBJECT
public:
    IndependentPageFrame(KvPage* page, HomePageMenuBtn* btn, QWidget* parent);
    ~IndependentPageFrame() override;

    KvPage* page() const { return m_pPage; }

    // Open detached windows whose page has the given type.
    static int countOfPageType(int pageType);

    static std::vector<IndependentPageFrame*> s_vIndependentPage;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    KvPage* m_pPage = nullptr;
};
