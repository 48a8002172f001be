#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class KvMainFrameUI;
class QAction;
class CustomMenu;
class QPushButton;
class QWidget;

// The main window's keyboard shortcuts: one table, read by the window that acts on them,
// by the title bar's More menu that shows them next to their actions and by the
// shortcut help. The keys are the same in every language.
namespace Shortcuts {

enum Id
{
    CloseTab,    // Ctrl+W: closes the current tab (none on the home tab)
    NextTab,     // Ctrl+Tab: the next tab of the strip, after the last the home tab
    PreviousTab, // Ctrl+Shift+Tab: the previous tab, before the home tab the last one
    GoToTab,     // Ctrl+1 .. Ctrl+9: the tab at that place of the strip, 1 the home tab
    FullScreen,  // F11: full screen on or off; Escape still leaves a page's full screen
    LockScreen,  // Ctrl+L: the screen lock
    FindDevice,  // Ctrl+F: the filter of the current page's device tree
};

struct Entry
{
    Id id;
    QList<QKeySequence> keys; // the first one is shown; GoToTab holds the nine keys
};

// Every shortcut, in the order the menu and the help show them.
const QList<Entry>& table();
const Entry& entry(Id id);
// What the shortcut does, in the current language.
QString actionText(Id id);
// The keys as the menu shows them ("Ctrl+W", for GoToTab "Ctrl+1 ... Ctrl+9").
QString keysText(Id id);
// The whole list as a table in rich text, for the help dialog.
QString helpHtml();
// A dialog over parent that lists every shortcut; closed with its button or Escape.
void showHelp(QWidget* parent);

} // namespace Shortcuts

// Puts the table to work on the main window: an action per shortcut on the window
// (shown in the title bar's More menu with its keys) that does what the table says.
// Created by the main window after its bands, deleted with it.
class MainShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit MainShortcuts(KvMainFrameUI* window);

    // The action of a shortcut; for GoToTab the one of place 1 (index 0) to 9 (index 8).
    QAction* action(Shortcuts::Id id, int index = 0) const;
    // The More menu's entry that opens the shortcut help.
    QAction* helpAction() const { return m_pHelp; }

    // What the keys do; public for the menu and the tests.
    void closeCurrentTab();
    void stepTab(int step);
    void goToTab(int place); // 0 the home tab, 1 the first open tab, ...
    void toggleFullScreen();
    void focusDeviceFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addAction(Shortcuts::Id id, const QList<QKeySequence>& keys);
    void retranslate();
    void setTabOrder();
    // The strip's tabs in order, the home tab first.
    QList<QPushButton*> stripTabs() const;

    KvMainFrameUI* m_pWindow = nullptr;
    QList<QAction*> m_actions; // in table order; GoToTab's nine after the others
    QList<QAction*> m_goTo;
    CustomMenu* m_pGoToMenu = nullptr;
    QAction* m_pHelp = nullptr;
};
