/*
 * Checks the main window's title bar: its window buttons, the user and More menus, the download
 * button, the file dialogs and the texts in two languages. Shell puts a TitleBarUI on a bare
 * MainWindowBase, and the tests drive it with clicks, triggered actions and signals, then look at
 * window state, emitted signals, stored settings and corner notices. Settings are written before a
 * Shell is built. Settings, login, language and the download model are shared by the whole
 * process, so init sets the starting values and the tests that log in or change the language undo
 * that themselves.
 */
#include "AppdataPath.h"
#include "CornerNotices.h"
#include "CustomMenu.h"
#include "ExportModel.h"
#include "KvDownLoadListWidget.h"
#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "MainWindowBase.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "dialogs/VideoFileDlg.h"
#include "login/RunLogin.h"
#include "login/SavedLogins.h"
#include "mainframe/ChangePasswordDlg.h"
#include "mainframe/LockDlg.h"
#include "mainframe/NyLoginWnd.h"
#include "mainframe/TitleBarUI.h"
#include "webbridge/MyWebEngineView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// The geometry that a window has to come back to after it was maximised, shown in full screen or
// dragged.
const QRect kNormalGeometry(30, 40, 700, 300);

// A shown main window with its title bar across the top.
struct Shell
{
    Shell()
    {
        // The size is fixed, yet maximising has to stretch the window over the whole screen and
        // restoring has to bring back exactly this size.
        window.setFixedSize(kNormalGeometry.size());
        window.move(kNormalGeometry.topLeft());
        // The window is the parent and deletes the bar, so Shell keeps a plain pointer.
        bar = new TitleBarUI(&window);
        // There is no layout to stretch the bar with its window. A test that needs the bar across
        // a maximised window sets its width itself.
        bar->setGeometry(0, 0, kNormalGeometry.width(), 40);
        window.show();
    }
    MainWindowBase window;
    TitleBarUI* bar = nullptr;
};

// Delivers the event with sendEvent, so the bar has handled it when this returns. The global
// position is worked out from where the target stands at the time of the call. For a move, button
// is NoButton and the held buttons go into buttons.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& localPos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(localPos), QPointF(localPos), QPointF(target->mapToGlobal(localPos)),
                      button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Lists the texts in menu order, so that one comparison checks the entries, their order and that
// there are no others.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Returns the first entry with exactly this text, or null if there is none; callers verify the
// pointer before they use it.
QAction* actionByText(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void setIniValue(const QString& key, const QVariant& value)
{
    QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes the value out to the file at once, so that other QSettings objects can read it.
    settings.sync();
}

} // namespace

class TestTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void maxButtonTogglesAndTellsFullScreen();
    void restoredScreenReturnsToShownState_data();
    void restoredScreenReturnsToShownState();
    void dragOfMaximisedWindowRestoresAndMoves();
    void autoLoginSwitchCouplesRememberPassword_data();
    void autoLoginSwitchCouplesRememberPassword();
    void userMenuOpensChangePassword();
    void changePasswordChecksBeforeSending_data();
    void changePasswordChecksBeforeSending();
    void changedPasswordFollowsIntoSavedLogins_data();
    void changedPasswordFollowsIntoSavedLogins();
    void moreMenuEntries_data();
    void moreMenuEntries();
    void downloadButtonFollowsDownloadState();
    void commandsReachTheWindow();
    void fileEntriesKeepOneDialog();
    void closedFileDialogIsOpenedAnew_data();
    void closedFileDialogIsOpenedAnew();
    void versionEntryRunsAboutModally();
    void textsFollowTheLanguage();
};

void TestTitleBar::init()
{
    // The tests share one ini file, so a row that hides the Version entry or turns on the
    // automatic login must not carry over into the next test.
    setIniValue(QStringLiteral("ui/isAboutBtnVisible"), true);
    ParamsMgr::setAutoLogin(false);
    ParamsMgr::setRememberPsw(false);
}

void TestTitleBar::cleanup()
{
    // Corner notices go by themselves; do not let them pile up between tests.
    CornerNotices::closeAll();
}

void TestTitleBar::maxButtonTogglesAndTellsFullScreen()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QPushButton* maxBtn = shell.bar->maxButton();
    QCOMPARE(maxBtn->objectName(), QStringLiteral("maxBtn"));
    QVERIFY(maxBtn->isCheckable());
    QCOMPARE(maxBtn->toolTip(), QStringLiteral("Maximize"));
    // Set up before the first click, because a spy records just what is emitted after its
    // creation.
    QSignalSpy spy(shell.bar, &TitleBarUI::setFullScreen);

    QTest::mouseClick(maxBtn, Qt::LeftButton);
    QVERIFY(shell.window.isMaxed());
    QVERIFY(maxBtn->isChecked());
    QCOMPARE(maxBtn->toolTip(), QStringLiteral("Restored window"));
    // The state and the button change within the click, but the geometry may arrive later, so it
    // is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.geometry(), shell.window.screen()->availableGeometry(), 2000);

    QTest::mouseClick(maxBtn, Qt::LeftButton);
    QVERIFY(!shell.window.isMaxed());
    QVERIFY(!maxBtn->isChecked());
    QCOMPARE(maxBtn->toolTip(), QStringLiteral("Maximize"));
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.geometry(), kNormalGeometry, 2000);

    // One signal for each click and no more, first true and then false.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestTitleBar::restoredScreenReturnsToShownState_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Goes into full screen and back, once from the normal and once from the maximised state. The bar
// has to remember which of the two it came from.
void TestTitleBar::restoredScreenReturnsToShownState()
{
    QFETCH(bool, maximised);
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    // Done before the spy exists, so that this change is not counted below.
    if (maximised)
        shell.bar->onMaxNormalBtnClicked();
    QSignalSpy spy(shell.bar, &TitleBarUI::setFullScreen);

    shell.bar->onShowFullScreen();
    QVERIFY(shell.window.isFullScreen());
    // Full screen leaves the button as it was: it shows the state that the window will return to.
    QCOMPARE(shell.bar->maxButton()->isChecked(), maximised);

    shell.bar->onRestoredScreen();
    QVERIFY(!shell.window.isFullScreen());
    QCOMPARE(shell.window.isMaxed(), maximised);
    QCOMPARE(shell.bar->maxButton()->isChecked(), maximised);
    // Entering and leaving full screen together give one signal, and it carries the state returned
    // to.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), maximised);
    const QRect expected = maximised ? shell.window.screen()->availableGeometry() : kNormalGeometry;
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.geometry(), expected, 2000);
}

// Dragging the bar of a maximised window must restore the normal size and put the window under the
// pointer in a single move event.
void TestTitleBar::dragOfMaximisedWindowRestoresAndMoves()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    shell.bar->onMaxNormalBtnClicked();
    const QRect maxed = shell.window.screen()->availableGeometry();
    // The window has to be in place first, as the offset below is measured from its position.
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.geometry(), maxed, 2000);
    shell.bar->setGeometry(0, 0, maxed.width(), 40);
    QSignalSpy spy(shell.bar, &TitleBarUI::setFullScreen);

    // Pressed on the empty left part of the bar, dragged 50 right and 40 down.
    const QPoint press(150, 20);
    // The distance from the window's corner to the pressed point. The drag has to keep it the
    // same, so that the window doesn't jump under the pointer.
    const QPoint offset = shell.bar->mapToGlobal(press) - shell.window.pos();
    sendMouse(shell.bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    const QPoint moveTo = press + QPoint(50, 40);
    // Worked out before the move is sent: afterwards the window has moved and the same local point
    // maps to another place.
    const QPoint globalMoveTo = shell.bar->mapToGlobal(moveTo);
    sendMouse(shell.bar, QEvent::MouseMove, moveTo, Qt::NoButton, Qt::LeftButton);

    QVERIFY(!shell.window.isMaxed());
    QVERIFY(!shell.bar->maxButton()->isChecked());
    QCOMPARE(shell.bar->maxButton()->toolTip(), QStringLiteral("Maximize"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // The window's old corner plus the drag. From a maximised window at (0, 0) the move by (50,
    // 40) gives (50, 40).
    const QPoint dropped = globalMoveTo - offset;
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.geometry(), QRect(dropped, kNormalGeometry.size()), 2000);

    // After the release a move without the button moves nothing.
    sendMouse(shell.bar, QEvent::MouseButtonRelease, moveTo, Qt::LeftButton, Qt::NoButton);
    sendMouse(shell.bar, QEvent::MouseMove, moveTo + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    // Lets a late move come through, so that the position below is final and not just not changed
    // yet.
    QVERIFY(KvTest::drainPostedEvents());
    QCOMPARE(shell.window.pos(), dropped);
    QCOMPARE(spy.count(), 1);
}

// The two rows start from opposite states, so each direction of the switch is covered. The second
// row's text before is the first row's text after.
void TestTitleBar::autoLoginSwitchCouplesRememberPassword_data()
{
    QTest::addColumn<bool>("autoLoginBefore");
    QTest::addColumn<bool>("rememberBefore");
    QTest::addColumn<QString>("textBefore");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("tip");
    QTest::newRow("on, remember was off")
        << false << false << QStringLiteral("Enable Auto Login") << QStringLiteral("Disable Auto Login")
        << QStringLiteral("Auto Login Enabled");
    QTest::newRow("off, remember was on")
        << true << true << QStringLiteral("Disable Auto Login") << QStringLiteral("Enable Auto Login")
        << QStringLiteral("Auto Login Disabled");
}

void TestTitleBar::autoLoginSwitchCouplesRememberPassword()
{
    QFETCH(bool, autoLoginBefore);
    QFETCH(bool, rememberBefore);
    QFETCH(QString, textBefore);
    QFETCH(QString, textAfter);
    QFETCH(QString, tip);
    // Both values are stored before the Shell is built, since its entry has to show the right text
    // from the start.
    ParamsMgr::setAutoLogin(autoLoginBefore);
    ParamsMgr::setRememberPsw(rememberBefore);
    Shell shell;
    QAction* entry = shell.bar->autoLoginAction();
    // Compares the complete list, so a new entry in the user menu, or another order, has to be
    // entered here.
    QCOMPARE(shell.bar->userMenu()->actions(),
             (QList<QAction*>{shell.bar->changePasswordAction(), entry, shell.bar->sessionRestoreAction()}));
    QCOMPARE(entry->text(), textBefore);
    QCOMPARE(entry->toolTip(), textBefore);

    entry->trigger(); // as a click on the user menu's entry
    QCOMPARE(ParamsMgr::isAutoLogin(), !autoLoginBefore);
    // The two settings move together: turning the automatic login on also remembers the password,
    // and turning it off forgets it again.
    QCOMPARE(ParamsMgr::isRememberPsw(), !autoLoginBefore);
    QCOMPARE(entry->text(), textAfter);
    QCOMPARE(entry->toolTip(), textAfter);
    // A corner notice tells the new state.
    const QStringList notice = CornerNotices::shownTexts();
    QVERIFY2(notice.contains(tip) && notice.contains(QStringLiteral("Tip")),
             qPrintable(notice.join(QLatin1Char('|'))));
    // The menu is at least as wide as the new text needs.
    const int needed =
        QFontMetrics(shell.bar->userMenu()->font()).horizontalAdvance(textAfter) + CustomMenu::kTextPadding;
    // The new text may be longer than the one the menu was sized for, as with Disable in place of
    // Enable, so the width has to follow the change.
    QVERIFY(shell.bar->userMenu()->width() >= needed);
}

void TestTitleBar::userMenuOpensChangePassword()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QAction* entry = shell.bar->changePasswordAction();
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Change password"));
    QCOMPARE(shell.bar->userMenu()->actions().first(), entry);

    // Returns while the dialog is still open, so the test can wait for it and answer it from here,
    // without a timer.
    entry->trigger(); // as a click on the user menu's entry
    ChangePasswordDlg* dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            dialog = shell.window.findChild<ChangePasswordDlg*>();
            return dialog && dialog->isVisible();
        },
        3000));
    // Over the main window, keeping the rest of the client from input while open.
    QCOMPARE(dialog->parentWidget(), &shell.window);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Change password"));
    // Turns null when the dialog is deleted, which shows that a closed dialog does not stay behind
    // as a hidden child of the window.
    QPointer<ChangePasswordDlg> guard(dialog);
    dialog->reject();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000);
}

void TestTitleBar::changePasswordChecksBeforeSending_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("serviceCode");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("message"); // empty: the dialog closes as accepted
    const QString rule =
        QStringLiteral("8 to 16 characters, with a letter and a digit or special character.");
    const QString good = QStringLiteral("Night#2027");
    QTest::newRow("changed") << QStringLiteral("Admin@123") << good << good << 0 << true << QString();
    QTest::newRow("no old password") << QString() << good << good << 0 << false
                                     << QStringLiteral("Enter the old password.");
    // Both entries agree here, so that the rule for the password is what fails and not the
    // comparison.
    QTest::newRow("three digits") << QStringLiteral("Admin@123") << QStringLiteral("123")
                                  << QStringLiteral("123") << 0 << false << rule;
    // One character more than the limit of 16, with letters, digits and a special character, so
    // that the length alone breaks the rule.
    QTest::newRow("seventeen characters")
        << QStringLiteral("Admin@123") << QStringLiteral("Abcdefgh@12345678")
        << QStringLiteral("Abcdefgh@12345678") << 0 << false << rule;
    // Each entry would pass the rule by itself, and they differ in one character.
    QTest::newRow("entries differ") << QStringLiteral("Admin@123") << good << QStringLiteral("Night#2028")
                                    << 0 << false << QStringLiteral("The passwords do not match.");
    QTest::newRow("wrong old password") << QStringLiteral("Admin@124") << good << good << 2 << true
                                        << QStringLiteral("The old password is wrong.");
    QTest::newRow("locked out") << QStringLiteral("Admin@124") << good << good << 8 << true
                                << QStringLiteral("Too many wrong passwords. Try again later.");
    QTest::newRow("service away") << QStringLiteral("Admin@123") << good << good << -1 << true
                                  << QStringLiteral("The password could not be changed.");
}

void TestTitleBar::changePasswordChecksBeforeSending()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(int, serviceCode);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    // Stays empty if the dialog never calls the function below, which is how a row with sent false
    // is checked. Declared before the dialog, because the lambda holds a reference to it.
    QStringList sentPair;
    ChangePasswordDlg dialog([&](const QString& o, const QString& n) {
        sentPair = {o, n};
        return serviceCode;
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QLineEdit*>(QStringLiteral("oldPasswordEdit"))->setText(oldPassword);
    dialog.findChild<QLineEdit*>(QStringLiteral("newPasswordEdit"))->setText(newPassword);
    dialog.findChild<QLineEdit*>(QStringLiteral("confirmPasswordEdit"))->setText(confirm);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okBtn")), Qt::LeftButton);
    // The old password comes first and the new one second; swapped arguments would fail here.
    QCOMPARE(sentPair, sent ? (QStringList{oldPassword, newPassword}) : QStringList());
    QCOMPARE(dialog.message(), message);
    // An empty message stands for success: the dialog is accepted and hidden. With a message it
    // stays open, so that the user can correct the entries.
    QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
    QCOMPARE(dialog.isVisible(), !message.isEmpty());
}

void TestTitleBar::changedPasswordFollowsIntoSavedLogins_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

// Changes the password through the dialog against a running service, then looks at the places that
// keep a copy: the saved logins file, RunLogin and the password that the screen lock compares
// with. A password that was not remembered before must not get into the file by way of the change.
void TestTitleBar::changedPasswordFollowsIntoSavedLogins()
{
    QFETCH(bool, remembered);
    const QString oldPassword = QStringLiteral("Admin@123");
    const QString newPassword = QStringLiteral("Night#2027");
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser(QStringLiteral("admin"), oldPassword));
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), oldPassword, message),
             int(LibWebCommMgr::LOGIN_SUCCESS));
    // Runs on each way out, also when a check fails and returns early, since the login and
    // RunLogin outlive this test.
    const auto logout = qScopeGuard([] {
        kvLibWebCommMgr()->logout();
        RunLogin::clear();
    });
    // What the login dialog left: the admin's password remembered or not, and another
    // user's remembered password.
    SavedLogins before;
    // Must come out unchanged: a change for one user may not touch the entry of another.
    before.passwords.insert(QStringLiteral("operator"), QStringLiteral("Oper@1234"));
    before.lastUser = QStringLiteral("admin");
    // Without this the file names admin as the last user but holds no password for that name.
    if (remembered) {
        before.passwords.insert(QStringLiteral("admin"), oldPassword);
        before.lastPassword = oldPassword;
    }
    const QString dir = AppdataPath::GetPath();
    QVERIFY(saveSavedLogins(dir, before));
    // Puts the running session's password in place as a login would, so that the change has
    // something to replace.
    RunLogin::set(QStringLiteral("admin"), oldPassword);

    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    shell.bar->changePasswordAction()->trigger();
    // The dialog deletes itself after it closes, so a plain pointer could dangle in the wait
    // below, which accepts a deleted dialog as well as a hidden one.
    QPointer<ChangePasswordDlg> dialog;
    QVERIFY(QTest::qWaitFor(
        [&] {
            dialog = shell.window.findChild<ChangePasswordDlg*>();
            return dialog && dialog->isVisible();
        },
        3000));
    dialog->findChild<QLineEdit*>(QStringLiteral("oldPasswordEdit"))->setText(oldPassword);
    dialog->findChild<QLineEdit*>(QStringLiteral("newPasswordEdit"))->setText(newPassword);
    dialog->findChild<QLineEdit*>(QStringLiteral("confirmPasswordEdit"))->setText(newPassword);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okBtn")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 5000);

    // The next login of this user finds the new password where the old one was kept.
    SavedLogins after;
    const QString file = QDir(dir).filePath(QString::fromLatin1(kSavedLoginsFileName));
    QVERIFY(loadSavedLogins(file, &after));
    QCOMPARE(after.passwords.contains(QStringLiteral("admin")), remembered);
    // In the row that was not remembered the key is missing, and value then gives an empty string.
    QCOMPARE(after.passwords.value(QStringLiteral("admin")), remembered ? newPassword : QString());
    QCOMPARE(after.lastPassword, remembered ? newPassword : QString());
    QCOMPARE(after.lastUser, QStringLiteral("admin"));
    QCOMPARE(after.passwords.value(QStringLiteral("operator")), QStringLiteral("Oper@1234"));
    // Follows the change in both rows, since the session goes on with the new password whether or
    // not it is saved.
    QCOMPARE(RunLogin::password(), newPassword);
    // The screen lock asks for the new password from now on.
    QVERIFY(LockDlg::isSessionPassword(newPassword, kvLibWebCommMgr()->currentPassWord()));
    QVERIFY(!LockDlg::isSessionPassword(oldPassword, kvLibWebCommMgr()->currentPassWord()));
    // Stored protected, never in the clear.
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    QVERIFY(!bytes.contains(newPassword.toUtf8()));
    // Searched a second time as UTF-16, two bytes for each unit, because the UTF-8 search would
    // miss text stored that way.
    QVERIFY(!bytes.contains(
        QByteArray(reinterpret_cast<const char*>(newPassword.utf16()), int(newPassword.size() * 2))));
}

void TestTitleBar::moreMenuEntries_data()
{
    QTest::addColumn<bool>("aboutVisible");
    QTest::addColumn<QStringList>("entries");
    // The entries that don't depend on the setting, in menu order. Version goes in front of them
    // when it is shown.
    const QStringList rest{QStringLiteral("Switch User"), QStringLiteral("Download Content"),
                           QStringLiteral("Open Video File"), QStringLiteral("Open Picture File")};
    QTest::newRow("with version") << true << (QStringList{QStringLiteral("Version")} + rest);
    QTest::newRow("without version") << false << rest;
}

void TestTitleBar::moreMenuEntries()
{
    QFETCH(bool, aboutVisible);
    QFETCH(QStringList, entries);
    // Set before the Shell is built, because the check reads the menu as it is right after
    // construction.
    setIniValue(QStringLiteral("ui/isAboutBtnVisible"), aboutVisible);
    Shell shell;
    QCOMPARE(actionTexts(shell.bar->moreMenu()), entries);
    QCOMPARE(shell.bar->moreButton()->toolTip(), QStringLiteral("More"));

    QTest::mouseClick(shell.bar->moreButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shell.bar->moreMenu()->isVisible(), 2000);
    const QPushButton* more = shell.bar->moreButton();
    // The menu's top left corner belongs at the middle of the button's lower edge. For a button of
    // 20 by 20 that is the local point (10, 20).
    QCOMPARE(shell.bar->moreMenu()->pos(), more->mapToGlobal(QPoint(more->width() / 2, more->height())));
    // Closes the popup before the Shell goes out of scope.
    shell.bar->moreMenu()->hide();
}

// Follows the download button from hidden to shown and back. The state comes from the shared
// export model, whose signal the test emits itself, so no download has to run.
void TestTitleBar::downloadButtonFollowsDownloadState()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QPushButton* download = shell.bar->downloadButton();
    QVERIFY(!download->isVisible());
    QCOMPARE(download->toolTip(), QStringLiteral("Download Content"));

    emit kvExportModel()->sig_downLoadState(true);
    QVERIFY(download->isVisible());
    // A button that has just been shown gets its place with the next layout pass. This runs the
    // pass now, so that the geometries below are final.
    shell.bar->layout()->activate();
    const QRect cloud = shell.bar->nyLoginButton()->geometry();
    const QRect more = shell.bar->moreButton()->geometry();
    QVERIFY(shell.bar->nyLoginButton()->isVisible());
    QVERIFY2(cloud.right() < download->geometry().left() && download->geometry().right() < more.left(),
             "between the cloud and the More button");
    QCOMPARE(download->size(), QSize(20, 20));

    download->click();
    QTRY_VERIFY_WITH_TIMEOUT(shell.bar->downLoadList()->isVisible(), 2000);
    // The list opens 250 to the left of the button's corner and 30 below it, which is 10 under the
    // edge of a button 20 high.
    QCOMPARE(shell.bar->downLoadList()->pos(), download->mapToGlobal(QPoint(-250, 30)));
    shell.bar->downLoadList()->hide();

    emit kvExportModel()->sig_downLoadState(false);
    QVERIFY(!download->isVisible());
}

// Checks that each command causes its own effect: switching the user and locking emit one signal
// each, and closing hides the window.
void TestTitleBar::commandsReachTheWindow()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QCOMPARE(shell.bar->nyLoginButton()->text(), ParamsMgr::p2pDisplay() + QStringLiteral(" not logged in"));
    QSignalSpy switchSpy(shell.bar, &TitleBarUI::switchUser);
    QSignalSpy lockSpy(shell.bar, &TitleBarUI::lockUI);

    QAction* switchUser = actionByText(shell.bar->moreMenu(), QStringLiteral("Switch User"));
    QVERIFY(switchUser);
    switchUser->trigger();
    QCOMPARE(switchSpy.count(), 1);
    // Both spies are read after each command, so an entry wired to the wrong signal is found.
    QCOMPARE(lockSpy.count(), 0);

    // Found by object name, so renaming the button breaks the lookup and the check after it.
    QPushButton* lock = shell.bar->findChild<QPushButton*>(QStringLiteral("lockBtn"));
    QVERIFY(lock);
    QCOMPARE(lock->toolTip(), QStringLiteral("Lock"));
    QTest::mouseClick(lock, Qt::LeftButton);
    QCOMPARE(lockSpy.count(), 1);
    QCOMPARE(switchSpy.count(), 1);

    QPushButton* close = shell.bar->findChild<QPushButton*>(QStringLiteral("closeBtn"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!shell.window.isVisible());
}

// Opens the video dialog, asks for it again, then opens the picture dialog. At the end exactly one
// file dialog may be left under the bar.
void TestTitleBar::fileEntriesKeepOneDialog()
{
    Shell shell;
    shell.bar->openVideoAction()->trigger();
    // Keeps watching this dialog after the bar has let go of it, to see when it is really deleted.
    QPointer<VideoFileDlg> video = shell.bar->videoFileDlg();
    QVERIFY(video);
    QVERIFY(video->isVisible());
    // The dialogs are children of the bar, so findChildren on the bar can count them below.
    QCOMPARE(video->parentWidget(), shell.bar);
    QCOMPARE(
        TitleBarUI::videoFilePageUrl(),
        QStringLiteral("http://127.0.0.1:%1/web/static/#/videoFileManage").arg(ParamsMgr::g5rServerPort()));
    QTRY_COMPARE_WITH_TIMEOUT(video->webWidgets().webView()->url(), QUrl(TitleBarUI::videoFilePageUrl()),
                              3000);

    // The same entry again only shows the open dialog.
    shell.bar->openVideoAction()->trigger();
    // The same object as before, so a page the user has open in it is not loaded anew.
    QCOMPARE(shell.bar->videoFileDlg(), video.data());
    QCOMPARE(shell.bar->findChildren<VideoFileDlg*>().size(), 1);

    // The other entry closes it and opens its own.
    shell.bar->openPictureAction()->trigger();
    // The bar forgets the dialog and hides it at once, while the object itself may be deleted a
    // little later; hence the wait below.
    QVERIFY(!shell.bar->videoFileDlg());
    QVERIFY(!video->isVisible());
    QPointer<VideoFileDlg> picture = shell.bar->pictureFileDlg();
    QVERIFY(picture);
    QVERIFY(picture->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!video, 2000);
    // Holds just because the deletion was waited for: until then the old dialog would still be
    // among the bar's children.
    QCOMPARE(shell.bar->findChildren<VideoFileDlg*>(), QList<VideoFileDlg*>{picture.data()});
    QTRY_COMPARE_WITH_TIMEOUT(picture->webWidgets().webView()->url(), QUrl(TitleBarUI::pictureFilePageUrl()),
                              3000);
}

void TestTitleBar::closedFileDialogIsOpenedAnew_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("video files") << false;
    QTest::newRow("picture files") << true;
}

void TestTitleBar::closedFileDialogIsOpenedAnew()
{
    QFETCH(bool, picture);
    Shell shell;
    QAction* entry = picture ? shell.bar->openPictureAction() : shell.bar->openVideoAction();
    // Asks the bar again on each call, so that the checks see its present pointer and not the one
    // from before the close.
    auto current = [&] { return picture ? shell.bar->pictureFileDlg() : shell.bar->videoFileDlg(); };
    entry->trigger();
    QPointer<VideoFileDlg> first = current();
    QVERIFY(first);

    auto* close = first->findChild<QPushButton*>(QLatin1String(VideoFileDlg::kCloseButtonName));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // The bar's pointer must be null right after the click, or the next use of the entry would
    // reach for a dialog that is about to be deleted.
    QVERIFY(!current());
    QTRY_VERIFY_WITH_TIMEOUT(!first, 2000);

    entry->trigger();
    QVERIFY(current());
    QVERIFY(current()->isVisible());
    // A second dialog, and not a second one beside the first.
    QCOMPARE(shell.bar->findChildren<VideoFileDlg*>().size(), 1);
}

void TestTitleBar::versionEntryRunsAboutModally()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QAction* version = shell.bar->versionAction();
    QVERIFY(version);
    QString shownClass;
    QWidget* shownParent = nullptr;
    // Looks at the modal dialog from inside its own event loop, before it is answered.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shownClass = QString::fromLatin1(modal->metaObject()->className());
            shownParent = modal->parentWidget();
        }
    });
    ModalAnswerer answerer;
    // Also has to be ready before the trigger, as nothing after that line runs while the dialog is
    // open.
    answerer.pressWhenShown(QStringLiteral("ok"), 3000);
    version->trigger(); // returns when the dialog has been answered
    // Comes first, so that a button which was not found is reported with its reason and not as a
    // wrong class name.
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    QCOMPARE(shownClass, QStringLiteral("AboutDlg"));
    QCOMPARE(shownParent, shell.bar);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(shell.bar->findChildren<QDialog*>().isEmpty()); // gone with its exec()
}

// A change of language reaches the open bar: its tool tips and menu entries.
void TestTitleBar::textsFollowTheLanguage()
{
    Shell shell;
    // The language belongs to the whole application. The guard sets English again on each way out,
    // so that a failed check here doesn't break the text comparisons of other tests.
    auto restore = qScopeGuard([] {
        ParamsMgr::setCurrentLanCode(QStringLiteral("en"));
        LanguageMgr::init(qApp);
    });
    ParamsMgr::setCurrentLanCode(QStringLiteral("de"));
    // The bar is already open at this point, so its texts have to change in place.
    QVERIFY(LanguageMgr::init(qApp));
    // Waited for, because the widgets may take up the new texts after init has returned.
    QTRY_COMPARE(shell.bar->findChild<QPushButton*>(QStringLiteral("lockBtn"))->toolTip(),
                 QStringLiteral("Sperren"));
    const QMenu* more = nullptr;
    // Looks through all menus under the bar for the translated entry, so finding one already shows
    // that the menu was translated.
    for (const QMenu* menu : shell.bar->findChildren<QMenu*>()) {
        if (actionByText(menu, QStringLiteral("Benutzer wechseln")))
            more = menu;
    }
    QVERIFY(more);
    // The cloud panel under the bar as well.
    auto* cloud = shell.bar->findChild<NyLoginWnd*>();
    QVERIFY(cloud);
    QCOMPARE(cloud->loginButton()->text(), QStringLiteral("Anmelden"));
    // And the download list.
    auto* downloads = shell.bar->findChild<KvDownLoadListWidget*>();
    QVERIFY(downloads);
    QCOMPARE(downloads->findChild<QLabel*>(QStringLiteral("downLoadTitle"))->text(),
             QStringLiteral("Downloadliste"));
    ParamsMgr::setCurrentLanCode(QStringLiteral("en"));
    QVERIFY(LanguageMgr::init(qApp));
    QTRY_COMPARE(shell.bar->findChild<QPushButton*>(QStringLiteral("lockBtn"))->toolTip(),
                 QStringLiteral("Lock"));
    // Asks the menu found under the German text: the same object must have its English entries
    // back, without having been replaced.
    QVERIFY(actionByText(more, QStringLiteral("Switch User")));
}

// No special screens are needed here, so the shared macro is used in place of a main written out
// by hand.
KV_TEST_MAIN(TestTitleBar)
#include "tst_titlebar.moc"
