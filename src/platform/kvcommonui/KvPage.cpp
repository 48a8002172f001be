/*
 * A frame that remembers its page type and reports it together with its current tab and state
 * types.
 */
#include "KvPage.h"

KvPage::KvPage(QWidget* parent) : QFrame(parent) {}

KvPage::~KvPage() = default;

void KvPage::setPageType(KV::PageType type)
{
    m_pageType = type;
}

KV::_PageData KvPage::pageData() const
{
    KV::_PageData data;
    data.pageType = m_pageType;
    data.tabType = currentTabType();
    data.stateType = currentStateType();
    return data;
}
