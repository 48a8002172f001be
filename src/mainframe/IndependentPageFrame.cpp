#include "IndependentPageFrame.h"

#include "KvPage.h"
#include "SkinMgr.h"
#include "TitleBar.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

std::vector<IndependentPageFrame*> IndependentPageFrame::s_vIndependentPage;

namespace {

constexpr int kMinimumWidth = 1600;
constexpr int kMinimumHeight = 900;

} // namespace

IndependentPageFrame::IndependentPageFrame(KvPage* page, HomePageMenuBtn* btn, QWidget* parent)
    : MainWindowBase(parent), m_pPage(page)
{
    s_vIndependentPage.push_back(this);
    // Taken once: the number of open windows of this kind, this one included.
    const int count = page ? countOfPageType(page->pageData().pageType) : 1;
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* titleBar = new TitleBar(btn, count, this);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar, 0, Qt::AlignTop);
    if (page) {
        layout->addWidget(page, 0);
        page->setVisible(true);
    }
    setLayout(layout);
    setAttribute(Qt::WA_DeleteOnClose);

    QString qss;
    if (kvSkinMgr()->getQss(qss))
        setStyleSheet(qss);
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
            return window->m_pPage && window->m_pPage->pageData().pageType == pageType;
        }));
}

void IndependentPageFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape || !m_pPage)
        return;
    // Only this window's page leaves its full-screen mode.
    int32_t normal = KV::MODE_NORMAL;
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    record.data = &normal;
    static_cast<IClientUiElement*>(m_pPage)->setNotify(&record);
}
