#pragma once

#include "IClientUiElement.h"
#include "KvCommonUIGlobal.h"
#include "KvTypes.h"

#include <QFrame>

// Base of every page of the home page's stack and of the detached windows: a widget that
// is also a UI element of the logic library, and knows its page type.
class KVCOMMONUI_EXPORT KvPage : public QFrame, public IClientUiElement
{
    Q_OBJECT
public:
    explicit KvPage(QWidget* parent = nullptr);
    ~KvPage() override;

    void setPageType(KV::PageType type);
    // The page type first, then the tab and state type the element was set to.
    KV::_PageData pageData() const;

private:
    KV::PageType m_pageType = KV::PAGE_HOME;
};
