#include "mainframe/IndependentPageFrame.h"

#include "HomePageMenuBtn.h"
#include "KvPage.h"
#include "PlayPageBase.h"
#include "SdkLinkState.h"
#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "homepage/HomePageEntries.h"
#include "mainframe/LinkShade.h"
#include "mainframe/TitleBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

std::vector<IndependentPageFrame*> IndependentPageFrame::s_vIndependentPage;

namespace {

constexpr int kMinimumWidth = 1600;
constexpr int kMinimumHeight = 900;

QRect screenUnderPointer()
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int pageTypeOf(const KvPage* page)
{
    return page ? page->pageData().pageType : KV::PAGE_HOME;
}

} // namespace

IndependentPageFrame::IndependentPageFrame(KvPage* page, HomePageMenuBtn* btn, QWidget* parent)
    : MainWindowBase(parent), m_pPage(page)
{
    // Taken once, before the window joins the list: a number no open window of the kind has.
    m_number = freeNumberOfPageType(pageTypeOf(page));
    s_vIndependentPage.push_back(this);
    // The page was dragged out to where the user looks: it opens on the screen under the
    // pointer, and on a screen smaller than 1600 x 900 it fits that screen.
    setMinimumSize(WindowPlacement::fitted(QSize(kMinimumWidth, kMinimumHeight), screenUnderPointer()));

    auto* titleBar = new TitleBar(btn, m_number, this);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar, 0, Qt::AlignTop);
    if (page) {
        // The page takes all the height under the title bar, however large the window.
        layout->addWidget(page, 1);
        page->setVisible(true);
    }
    setLayout(layout);
    setAttribute(Qt::WA_DeleteOnClose);
    // While the link to the local service is lost the page is dimmed and takes no input,
    // as the main window's pages; the title bar stays usable.
    if (page)
        m_pShade = new LinkShade(SdkLinkState::processWide(), page);

    // A play page asks for full screen; here that is this window's, not the main window's.
    if (auto* playPage = qobject_cast<PlayPageBase*>(page))
        connect(playPage, &PlayPageBase::modeRequested, this, &IndependentPageFrame::setPageMode);

    QString qss;
    if (kvSkinMgr()->getQss(qss))
        setStyleSheet(qss);
    WindowPlacement::addBorder(this, kvSkinMgr()->dlgBorderColor());
    resize(minimumSize());
    WindowPlacement::placeOnScreenUnderPointer(this);
    show();
}

IndependentPageFrame::~IndependentPageFrame()
{
    auto& list = s_vIndependentPage;
    if (!m_pPage) {
        // A window without a page must not stay listed once gone.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        return;
    }
    const auto it = std::find_if(list.begin(), list.end(), [this](const IndependentPageFrame* window) {
        return window->m_pPage == m_pPage;
    });
    if (it != list.end())
        list.erase(it);
    static_cast<IClientUiElement*>(m_pPage)->unInit(nullptr);
}

int IndependentPageFrame::countOfPageType(int pageType)
{
    return static_cast<int>(std::count_if(
        s_vIndependentPage.begin(), s_vIndependentPage.end(), [pageType](const IndependentPageFrame* window) {
            return window->m_pPage && pageTypeOf(window->m_pPage) == pageType;
        }));
}

int IndependentPageFrame::freeNumberOfPageType(int pageType)
{
    std::vector<int> used;
    for (const IndependentPageFrame* window : s_vIndependentPage) {
        if (window->m_pPage && pageTypeOf(window->m_pPage) == pageType)
            used.push_back(window->m_number);
    }
    return lowestFreeNumber(used);
}

int IndependentPageFrame::lowestFreeNumber(const std::vector<int>& used)
{
    int number = 1;
    while (std::find(used.begin(), used.end(), number) != used.end())
        ++number;
    return number;
}

void IndependentPageFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape || !m_pPage)
        return;
    // Only this window's page leaves its full-screen mode.
    setPageMode(KV::MODE_NORMAL);
}

void IndependentPageFrame::setPageMode(int mode)
{
    if (!m_pPage || (mode != KV::MODE_NORMAL && mode != KV::MODE_FULL_SCREEN_PAGE))
        return;
    if (mode == KV::MODE_FULL_SCREEN_PAGE && !isFullScreen()) {
        m_bWasMaxed = isMaxed();
        myFullScreen();
    } else if (mode == KV::MODE_NORMAL && isFullScreen()) {
        if (m_bWasMaxed)
            myShowMax();
        else
            myShowNormal();
    }
    int32_t value = mode;
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    record.data = &value;
    static_cast<IClientUiElement*>(m_pPage)->setNotify(&record);
}

void IndependentPageFrame::retranslate()
{
    const HomePageEntry* entry = m_pPage ? homePageEntryForPageType(m_pPage->pageData().pageType) : nullptr;
    auto* bar = findChild<TitleBar*>();
    if (entry && bar && bar->tabCopy()) {
        // The tab texts are the home page's, translated in its context.
        const QString text = QCoreApplication::translate("HomePageUI", entry->tabText);
        bar->tabCopy()->setText(TitleBar::numberedText(text, m_number));
    }
}

#include "moc_IndependentPageFrame.cpp"
