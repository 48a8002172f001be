/*
 * Connects the tabs and entries of the home page with the pages they open, and keeps the tab strip
 * and the page stack in step. A click is traced from its sender to a row of the entries table,
 * checked against the user's rights and then turned into a play page or a service page. A page of
 * the wanted type that is already in the stack is shown again instead of a second one being made.
 * Closing or detaching the current page leads back to index 0, the home page.
 */
#include "homepage/HomePageUI.h"

#include "HomePageBasicBtn.h"
#include "HomePageFunctionBtn.h"
#include "HomePageMenuBtn.h"
#include "IClientUiElement.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvNvrPlayPage.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "TabBtnWidget.h"
#include "VideoModel.h"
#include "homepage/KvWebPage.h"

#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr std::size_t index(HomePageFunction function)
{
    return static_cast<std::size_t>(function);
}

bool isLargeEntry(HomePageFunction function)
{
    return index(function) < kHomePageLargeEntryCount;
}

} // namespace

HomePageMenuBtn* HomePageUI::tabOf(HomePageFunction function) const
{
    return m_tabBtns[index(function)];
}

QPushButton* HomePageUI::entryOf(HomePageFunction function) const
{
    if (isLargeEntry(function))
        return m_functionBtns[index(function)];
    // The small entries have an array of their own that starts again at 0: UserManage is 9, and 9
    // - 9 gives 0; SystemLog is 12 and gives 3.
    return m_basicBtns[index(function) - kHomePageLargeEntryCount];
}

// A tab and its entry lead to the same row, so both are subject to the same right and open the
// same page.
const HomePageEntry* HomePageUI::entryOfButton(const QPushButton* btn) const
{
    if (!btn)
        return nullptr;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (btn == tabOf(entry.function) || btn == entryOf(entry.function))
            return &entry;
    }
    return nullptr;
}

const HomePageEntry* HomePageUI::entryOfTab(const HomePageMenuBtn* tab) const
{
    if (!tab)
        return nullptr;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (tab == tabOf(entry.function))
            return &entry;
    }
    return nullptr;
}

// A negative pageType matches on the name alone and returns the first hit: for AlarmMenuBtn that
// is the tab of AlarmConfiguration, never that of AlarmInformation.
HomePageMenuBtn* HomePageUI::tabButton(const QString& objectName, int pageType) const
{
    for (const HomePageEntry& entry : homePageEntries()) {
        if (objectName == QLatin1String(entry.tabObjectName) && (pageType < 0 || pageType == entry.pageType))
            return tabOf(entry.function);
    }
    return nullptr;
}

QPushButton* HomePageUI::entryButton(const QString& objectName) const
{
    for (const HomePageEntry& entry : homePageEntries()) {
        if (objectName == QLatin1String(entry.entryObjectName))
            return entryOf(entry.function);
    }
    return nullptr;
}

bool HomePageUI::checkUserRights(QPushButton* btn)
{
    const HomePageEntry* entry = entryOfButton(btn);
    // A button that belongs to no row, or a null one, counts as not allowed.
    return entry && isAllowed(*entry);
}

bool HomePageUI::isAllowed(const HomePageEntry& entry) const
{
    LibWebCommMgr* session = kvLibWebCommMgr();
    // The session is asked again at each call, so a change in the user's rights takes effect at
    // the next click.
    return isHomePageEntryAllowed(
        entry, [session](KV::RightOperation right) { return session->getUserFunctionRights(right); },
        session->getUserType());
}

void HomePageUI::showNoPermission()
{
    KvLowerRightCornerMessageBox::success(this, tr("No permission"), tr("Note"), false);
}

void HomePageUI::jumpMainPage()
{
    if (m_pPageStack)
        m_pPageStack->setCurrentIndex(0);
    m_pTabBar->checkedMainTabBtn();
    emit sig_jumpPage();
}

void HomePageUI::jumpPage()
{
    // The function to open is known only from the signal's sender, so this has to run as a slot of
    // a tab or an entry.
    auto* btn = qobject_cast<QPushButton*>(sender());
    if (!checkUserRights(btn)) {
        showNoPermission();
        return;
    }
    const HomePageEntry* entry = entryOfButton(btn);
    // FaceRecognition and TvWall are also marked PlayPage in the table, but their kind Never has
    // already stopped them at the rights check.
    if (entry && (entry->function == HomePageFunction::LiveView ||
                  entry->function == HomePageFunction::RemotePlayback))
        showPlayPage(entry->function);
}

void HomePageUI::showPlayPage(HomePageFunction function)
{
    if (!m_pPageStack)
        return;
    const bool live = function == HomePageFunction::LiveView;
    KvPage* page = findPage(live ? KV::PAGE_LIVE_VIEW : KV::PAGE_REMOTE_PLAYBACK);
    if (!page) {
        if (live) {
            page = new LivePage(this);
            page->init(1, 0, nullptr);
            // findPage goes by this type, which is how the next click finds the page again.
            page->setPageType(KV::PAGE_LIVE_VIEW);
        } else {
            page = new KvNvrPlayPage(this);
            page->init(3, 0, nullptr);
            page->setPageType(KV::PAGE_REMOTE_PLAYBACK);
        }
        // Connected only when the page is made; doing it at each show would deliver one request
        // several times. The cast is unchecked, so both classes made above must derive from
        // PlayPageBase.
        connect(static_cast<PlayPageBase*>(page), &PlayPageBase::modeRequested, this,
                [this, page](int mode) { requestPageMode(page, mode); });
    } else if (live && page->currentTabType() != 1) {
        // A live page that is now on another tab type is initialised again with the same arguments
        // as a new one.
        page->init(1, 0, nullptr);
    }
    kvVideoModel()->isLivePage(live);
    showPage(page, tabOf(function));
    emit sig_jumpPage();
}

void HomePageUI::requestPageMode(KvPage* page, int mode)
{
    // A page that has moved to a detached window asks that window, not the main window.
    if (!m_pPageStack || m_pPageStack->indexOf(page) < 0)
        return;
    // A page can ask only for these two modes; a request for another is dropped.
    if (mode != KV::MODE_NORMAL && mode != KV::MODE_FULL_SCREEN_PAGE)
        return;
    // Through the client's hub: the main window switches its display mode and passes the
    // record on to the pages.
    int32_t value = mode;
    // The record points to a local variable, so the mode can be read through it only until this
    // function returns.
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    record.data = &value;
    IClientUiElement::notify(&record);
}

// Adds the page and the tab only where they are missing, so showing a page twice makes no
// duplicates. The page must be in the stack before it can become the current one. The stack is not
// tested for null here; the callers do that.
void HomePageUI::showPage(KvPage* page, HomePageMenuBtn* tab)
{
    if (m_pPageStack->indexOf(page) < 0)
        m_pPageStack->addWidget(page);
    if (m_pTabBar->findTabBtn(tab) == -1)
        m_pTabBar->insertTabBtn(tab);
    m_pPageStack->setCurrentWidget(page);
    m_pTabBar->checkedTabBtn(tab);
}

void HomePageUI::callWebView()
{
    auto* btn = qobject_cast<QPushButton*>(sender());
    if (!checkUserRights(btn)) {
        showNoPermission();
        return;
    }
    const HomePageEntry* entry = entryOfButton(btn);
    // A row without a service path opens nothing, yet the signal below is still sent; only a
    // refused click returns before it.
    if (entry && entry->servicePath && m_pPageStack)
        showWebEntry(*entry);
    emit sig_jumpPage();
}

void HomePageUI::showWebEntry(const HomePageEntry& entry)
{
    KvPage* found = findPage(entry.pageType);
    auto* page = qobject_cast<KvWebPage*>(found);
    if (found && !page) {
        // A page of that type that this home page did not make: shown, never replaced.
        showPage(found, tabOf(entry.function));
        return;
    }
    // page is null here when the stack holds no page of this type.
    openWebPage(page, tabOf(entry.function), QByteArray(entry.servicePath), entry.pageType);
}

// Searches only the stack, so a page that detachPage has taken out is not found, and the next
// click on its function makes a new one. Widgets that are not a KvPage are skipped.
KvPage* HomePageUI::findPage(int pageType) const
{
    if (!m_pPageStack)
        return nullptr;
    for (int i = 0; i < m_pPageStack->count(); ++i) {
        auto* page = qobject_cast<KvPage*>(m_pPageStack->widget(i));
        if (page && page->pageData().pageType == pageType)
            return page;
    }
    return nullptr;
}

KvPage* HomePageUI::pageOfTab(const HomePageMenuBtn* tab) const
{
    const HomePageEntry* entry = entryOfTab(tab);
    // A tab without a page of its own must never reach the home page (type 0).
    if (!entry || entry->pageType == KV::PAGE_HOME)
        return nullptr;
    return findPage(entry->pageType);
}

void HomePageUI::closeMenuBtn()
{
    auto* tab = qobject_cast<HomePageMenuBtn*>(sender());
    // The home page is brought to the front first, so that removing the page does not leave the
    // stack to choose which one to show next.
    jumpMainPage();
    if (KvPage* page = pageOfTab(tab)) {
        // Removing a widget from the stack does not delete it, so the page is shut down and
        // deleted here. deleteLater leaves the deletion to the event loop, after this slot has
        // returned.
        m_pPageStack->removeWidget(page);
        page->unInit(nullptr);
        page->deleteLater();
    }
    m_pTabBar->removeTabBtn(tab);
    emit sig_jumpPage();
}

// Only announces the page and its tab; the stack and the strip change in detachPage.
void HomePageUI::slots_itemDragouted()
{
    auto* tab = qobject_cast<HomePageMenuBtn*>(sender());
    if (KvPage* page = pageOfTab(tab))
        emit sig_independentFrame(page, tab);
}

// Unlike closeMenuBtn, this neither shuts the page down nor deletes it, so it can live on in
// another window. With a null page only the tab is removed.
void HomePageUI::detachPage(KvPage* page, HomePageMenuBtn* tab)
{
    if (m_pPageStack && page) {
        // Has to be read before the removal, after which the stack has already moved on to another
        // page.
        const bool wasCurrent = m_pPageStack->currentWidget() == page;
        m_pPageStack->removeWidget(page);
        // The strip falls back to the home tab; the stack must show the home page with it.
        if (wasCurrent)
            m_pPageStack->setCurrentIndex(0);
    }
    m_pTabBar->removeTabBtn(tab);
}

void HomePageUI::onClickedALarmInfoPage()
{
    // Raises the entry's own signal, so the slot that serves a user's click runs with the entry as
    // its sender.
    emit entryOf(HomePageFunction::AlarmInformation)->clicked(false);
}

bool HomePageUI::isAlarmInfoTabCurrent() const
{
    return m_pTabBar->currentTabBtn() == tabOf(HomePageFunction::AlarmInformation);
}

void HomePageUI::setTabBarVisible(bool visible)
{
    m_pTabBar->setVisible(visible);
}
