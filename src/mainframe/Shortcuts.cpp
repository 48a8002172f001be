#include "mainframe/Shortcuts.h"

#include "CustomMenu.h"
#include "HomePageMenuBtn.h"
#include "KvAssert.h"
#include "PlayPageBase.h"
#include "SkinMgr.h"
#include "TabBtnWidget.h"
#include "homepage/HomePageUI.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/TitleBarUI.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Shortcuts {

// Built on the first call and shared from then on, so a reference returned by entry stays valid.
// It holds no descriptions, because they depend on the current language; actionText translates
// them when asked.
const QList<Entry>& table()
{
    static const QList<Entry> entries = [] {
        QList<QKeySequence> goTo;
        // The digit keys have consecutive codes, so i = 1 gives Ctrl+1. The order matters: the
        // position in this list, 0 for Ctrl+1, later becomes the place passed to goToTab.
        for (int i = 1; i <= 9; ++i)
            goTo.append(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + i)));
        return QList<Entry>{
            {CloseTab, {QKeySequence(Qt::CTRL | Qt::Key_W)}},
            {NextTab, {QKeySequence(Qt::CTRL | Qt::Key_Tab)}},
            // Shift+Tab arrives as Backtab on most keyboards; both are taken.
            {PreviousTab,
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}},
            {GoToTab, goTo},
            {FullScreen, {QKeySequence(Qt::Key_F11)}},
            {LockScreen, {QKeySequence(Qt::CTRL | Qt::Key_L)}},
            {FindDevice, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        };
    }();
    return entries;
}

// An id without a row gets the first entry, so a new Id that is not added to the table would show
// the keys of CloseTab.
const Entry& entry(Id id)
{
    for (const Entry& e : table())
        if (e.id == id)
            return e;
    return table().first();
}

// Translates at the time of the call, so callers must ask again after a language change, as
// retranslate does. A new Id needs a case here or its text is empty.
QString actionText(Id id)
{
    switch (id) {
    case CloseTab:
        return QCoreApplication::translate("Shortcuts", "Close Tab");
    case NextTab:
        return QCoreApplication::translate("Shortcuts", "Next Tab");
    case PreviousTab:
        return QCoreApplication::translate("Shortcuts", "Previous Tab");
    case GoToTab:
        return QCoreApplication::translate("Shortcuts", "Go to Tab 1 to 9 (1: home)");
    case FullScreen:
        return QCoreApplication::translate("Shortcuts", "Full Screen");
    case LockScreen:
        return QCoreApplication::translate("Shortcuts", "Lock Screen");
    case FindDevice:
        return QCoreApplication::translate("Shortcuts", "Find in Device Tree");
    }
    return QString();
}

QString keysText(Id id)
{
    const Entry& e = entry(id);
    // The nine keys are shown as a range from first to last. Other entries show their first key
    // alone, so the Backtab form of PreviousTab stays out of the menu text and the help.
    if (id == GoToTab)
        return e.keys.first().toString(QKeySequence::NativeText) + QStringLiteral(" ... ") +
               e.keys.last().toString(QKeySequence::NativeText);
    return e.keys.first().toString(QKeySequence::NativeText);
}

QString helpHtml()
{
    // Both texts of a row go into one arg call, which fills the places in a single pass, so a "%2"
    // inside the first text would not be replaced. Escaping keeps characters such as "<" from
    // being read as markup.
    QString rows;
    for (const Entry& e : table())
        rows += QStringLiteral("<tr><td style=\"padding:4px 24px 4px 0\"><b>%1</b></td><td>%2</td></tr>")
                    .arg(keysText(e.id).toHtmlEscaped(), actionText(e.id).toHtmlEscaped());
    // Escape and the Tab keys have no row in the table, since no action is made for them, so their
    // lines are added by hand.
    rows +=
        QStringLiteral("<tr><td style=\"padding:4px 24px 4px 0\"><b>%1</b></td><td>%2</td></tr>")
            .arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText).toHtmlEscaped(),
                 QCoreApplication::translate("Shortcuts", "Leave the full screen of a page").toHtmlEscaped());
    rows += QStringLiteral("<tr><td style=\"padding:4px 24px 4px 0\"><b>%1</b></td><td>%2</td></tr>")
                .arg(QCoreApplication::translate("Shortcuts", "Tab / Shift+Tab").toHtmlEscaped(),
                     QCoreApplication::translate("Shortcuts", "Next / previous control").toHtmlEscaped());
    return QStringLiteral("<table>%1</table>").arg(rows);
}

void showHelp(QWidget* parent)
{
    // The dialog lives on the stack and exec blocks until it is closed. The widgets created below
    // are its children and are deleted with it.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("shortcutHelpDlg"));
    dlg.setWindowTitle(QCoreApplication::translate("Shortcuts", "Keyboard Shortcuts"));
    // The background rule is tied to the object name set above; the two strings must stay the same
    // or the dialog loses its colour.
    dlg.setStyleSheet(QStringLiteral("QDialog#shortcutHelpDlg{background:%1;}QLabel{color:%2;font-size:13px;}"
                                     "QPushButton{background:%3;color:%4;border:none;border-radius:4px;"
                                     "min-width:90px;min-height:32px;}"
                                     "QPushButton:focus{border:2px solid %5;}")
                          .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::oneLevelTextColor(),
                               SkinMgr::btnColor(), SkinMgr::btnTextColor(), SkinMgr::hoverRedColor()));
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(30, 24, 30, 24);
    auto* title = new QLabel(QCoreApplication::translate("Shortcuts", "Keyboard Shortcuts"), &dlg);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:500;"));
    layout->addWidget(title);
    auto* list = new QLabel(helpHtml(), &dlg);
    list->setObjectName(QStringLiteral("shortcutList"));
    // Set outright, so that showing the table does not depend on Qt detecting the markup.
    list->setTextFormat(Qt::RichText);
    layout->addWidget(list);
    auto* ok = new QPushButton(QCoreApplication::translate("Shortcuts", "OK"), &dlg);
    // Lets Enter close the dialog.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dlg.exec();
}

} // namespace Shortcuts

using namespace Shortcuts;

// The order of the steps counts. action finds nothing until the loop has made the actions, and
// retranslate must follow the menu part, because the Go to Tab menu and the help entry are created
// without a text.
MainShortcuts::MainShortcuts(KvMainFrameUI* window) : QObject(window), m_pWindow(window)
{
    for (const Entry& e : table()) {
        if (e.id != GoToTab) {
            addAction(e.id, e.keys);
            continue;
        }
        // One action per key, because the triggered signal does not tell which of several
        // shortcuts was pressed. The place replaces the id that addAction stored: Ctrl+1 carries 0
        // and Ctrl+9 carries 8.
        for (int i = 0; i < e.keys.size(); ++i) {
            QAction* go = addAction(GoToTab, {e.keys.at(i)});
            go->setData(i);
            m_goTo.append(go);
        }
    }
    connect(action(CloseTab), &QAction::triggered, this, &MainShortcuts::closeCurrentTab);
    connect(action(NextTab), &QAction::triggered, this, [this] { stepTab(1); });
    connect(action(PreviousTab), &QAction::triggered, this, [this] { stepTab(-1); });
    for (QAction* go : std::as_const(m_goTo))
        connect(go, &QAction::triggered, this, [this, go] { goToTab(go->data().toInt()); });
    connect(action(FullScreen), &QAction::triggered, this, &MainShortcuts::toggleFullScreen);
    connect(action(LockScreen), &QAction::triggered, m_pWindow, &KvMainFrameUI::lockUI);
    connect(action(FindDevice), &QAction::triggered, this, &MainShortcuts::focusDeviceFilter);

    // The More menu lists every shortcut next to its action; the nine places of the
    // strip have a menu of their own.
    if (TitleBarUI* bar = m_pWindow->titleBar()) {
        CustomMenu* more = bar->moreMenu();
        more->addSeparator();
        for (QAction* a : std::as_const(m_actions)) {
            if (m_goTo.contains(a))
                continue;
            // The nine place actions are skipped above, so their submenu is put in by hand after
            // PreviousTab, which matches the position of GoToTab in the table.
            if (a == action(PreviousTab)) {
                m_pGoToMenu = new CustomMenu(more, QString());
                m_pGoToMenu->addActions(m_goTo);
                more->addAction(a);
                more->addMenu(m_pGoToMenu);
                continue;
            }
            more->addAction(a);
        }
        m_pHelp = more->addAction(QString());
        m_pHelp->setObjectName(QStringLiteral("shortcutHelpAction"));
        connect(m_pHelp, &QAction::triggered, m_pWindow, [this] { showHelp(m_pWindow); });
    }
    retranslate();
    // Lets eventFilter see the window's LanguageChange event.
    m_pWindow->installEventFilter(this);
    setTabOrder();
}

void MainShortcuts::setTabOrder()
{
    TitleBarUI* bar = m_pWindow->titleBar();
    HomePageUI* home = m_pWindow->homePage();
    if (!bar || !home || !home->tabBar())
        return;
    // Tab goes through the title bar from left to right, then to the tab strip and the
    // page below it.
    QList<QWidget*> order{bar->nyLoginButton(), bar->downloadButton(), bar->moreButton(),
                          bar->userSetButton(), bar->lockButton()};
    // These two buttons are looked up by object name, so findChild gives null when no button has
    // that name.
    order << bar->findChild<QPushButton*>(QStringLiteral("minBtn")) << bar->maxButton()
          << bar->findChild<QPushButton*>(QStringLiteral("closeBtn")) << home->tabBar()->mainTabBtn();
    // A null in the list would break the chain, as neither neighbour could be linked to it.
    order.removeAll(nullptr);
    // Links neighbours from front to back: for A, B, C first A to B, then B to C. The calls must
    // run in this order, since each one places its second widget after its first.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QAction* MainShortcuts::addAction(Id id, const QList<QKeySequence>& keys)
{
    auto* a = new QAction(m_pWindow);
    a->setShortcuts(keys);
    // Also while a page of the window has the focus, but not in other windows.
    a->setShortcutContext(Qt::WindowShortcut);
    // action and retranslate read the id back from here; for GoToTab the constructor overwrites it
    // with the place.
    a->setData(int(id));
    // A shortcut works only once its action belongs to a widget, so this is needed even when there
    // is no menu to show it.
    m_pWindow->addAction(a);
    m_actions.append(a);
    return a;
}

QAction* MainShortcuts::action(Id id, int index) const
{
    // An index outside the list gives null.
    if (id == GoToTab)
        return m_goTo.value(index);
    // The place actions must be passed over, because their data is not an id. Ctrl+6 carries 5,
    // which is also the value of LockScreen, and stands earlier in the list, so it would be
    // returned in its stead.
    for (QAction* a : m_actions)
        if (!m_goTo.contains(a) && a->data().toInt() == int(id))
            return a;
    return nullptr;
}

void MainShortcuts::retranslate()
{
    for (QAction* a : std::as_const(m_actions)) {
        if (!m_goTo.contains(a))
            a->setText(actionText(Id(a->data().toInt())));
    }
    // The numbers follow the keys, not the index: index 1 belongs to Ctrl+2 and reads "Tab 2".
    for (int i = 0; i < m_goTo.size(); ++i)
        m_goTo.at(i)->setText(i == 0 ? QCoreApplication::translate("Shortcuts", "Home Tab")
                                     : QCoreApplication::translate("Shortcuts", "Tab %1").arg(i + 1));
    if (m_pGoToMenu) {
        m_pGoToMenu->setTitle(QCoreApplication::translate("Shortcuts", "Go to Tab"));
        m_pGoToMenu->updateActionWith();
    }
    if (m_pHelp)
        m_pHelp->setText(QCoreApplication::translate("Shortcuts", "Keyboard Shortcuts"));
    // Comes last, once the actions, the submenu and the help entry have their new texts.
    if (TitleBarUI* bar = m_pWindow->titleBar())
        bar->moreMenu()->updateActionWith();
}

// The event is passed on rather than consumed, so the window still handles its own language
// change.
bool MainShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

QList<QPushButton*> MainShortcuts::stripTabs() const
{
    QList<QPushButton*> tabs;
    HomePageUI* home = m_pWindow->homePage();
    if (!home || !home->tabBar())
        return tabs;
    if (QPushButton* main = home->tabBar()->mainTabBtn())
        tabs.append(main);
    for (HomePageMenuBtn* tab : home->tabBar()->tabs())
        tabs.append(tab);
    return tabs;
}

// The cast gives null when the current button is of another type or there is none, and then
// nothing is closed.
void MainShortcuts::closeCurrentTab()
{
    HomePageUI* home = m_pWindow->homePage();
    if (!home || !home->tabBar())
        return;
    // As a click on the tab's close mark; the home tab has none.
    if (auto* tab = qobject_cast<HomePageMenuBtn*>(home->tabBar()->currentTabBtn()))
        tab->closeButton()->click();
}

void MainShortcuts::stepTab(int step)
{
    const QList<QPushButton*> tabs = stripTabs();
    // Also guards the next line: stripTabs returns an empty list when the home page or its tab bar
    // is null.
    if (tabs.size() < 2)
        return;
    const int current = tabs.indexOf(m_pWindow->homePage()->tabBar()->currentTabBtn());
    // Adding the size keeps the sum from going negative at the front: with 4 tabs, place 0 and
    // step -1, (0 - 1 + 4) % 4 gives 3, the last tab. At the end, (3 + 1 + 4) % 4 gives 0. When
    // the current button is not in the strip, counting starts from the home tab.
    goToTab(((current < 0 ? 0 : current) + step + tabs.size()) % tabs.size());
}

// A place beyond the strip is ignored, so Ctrl+5 (place 4) does nothing while three tabs are
// there.
void MainShortcuts::goToTab(int place)
{
    const QList<QPushButton*> tabs = stripTabs();
    // As a click on the tab, so a page's own rules for being brought forward apply.
    if (place >= 0 && place < tabs.size())
        tabs.at(place)->click();
}

void MainShortcuts::toggleFullScreen()
{
    TitleBarUI* bar = m_pWindow->titleBar();
    KV_ASSERT(bar, return); // the shortcuts are made after the title bar
    if (m_pWindow->mode() == KV::MODE_FULL_SCREEN_PAGE) {
        // A page's full screen ends as with Escape.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pWindow, &escape);
    } else if (m_pWindow->isFullScreen()) {
        bar->onRestoredScreen();
    } else {
        bar->onShowFullScreen();
    }
}

void MainShortcuts::focusDeviceFilter()
{
    HomePageUI* home = m_pWindow->homePage();
    if (!home || !home->pageStack())
        return;
    QWidget* page = home->pageStack()->currentWidget();
    auto* play = qobject_cast<PlayPageBase*>(page);
    QLineEdit* filter = play ? play->deviceTreeFilter() : nullptr;
    if (!filter || !filter->isVisible())
        return;
    filter->setFocus(Qt::ShortcutFocusReason);
    filter->selectAll();
}

#include "moc_Shortcuts.cpp"
