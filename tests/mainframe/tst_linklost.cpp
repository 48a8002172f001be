/*
 * Takes the main window through the loss and return of a real local service. One service runs for
 * the whole class, while init() logs in and builds a new main window for each test and cleanup()
 * takes it down and starts the service again if a test left it stopped. The link state follows the
 * service with a delay, so the tests stop or start the service and then poll SdkLinkState or the
 * window before they go on. The test of the entries works by name: trigger(), opened() and close()
 * each pick their branch by the same string.
 */
#include "CornerNotices.h"
#include "CustomMenu.h"
#include "HomePageMenuBtn.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ModalAnswerer.h"
#include "PageScript.h"
#include "ParamsMgr.h"
#include "SdkLinkState.h"
#include "ServiceFixture.h"
#include "dialogs/VideoFileDlg.h"
#include "homepage/HomePageUI.h"
#include "mainframe/BottomBarUI.h"
#include "mainframe/ChangePasswordDlg.h"
#include "mainframe/ConnectionBar.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/LinkShade.h"
#include "mainframe/NyLoginWnd.h"
#include "mainframe/ServiceGate.h"
#include "mainframe/TitleBarUI.h"
#include "webbridge/MyWebEngineView.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// The upper limit of each polling wait in milliseconds; a wait ends as soon as its condition
// holds, so raising it slows down only failing runs.
constexpr int kWaitMs = 10000;
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

// Compares the whole text, and looks only at the menu's own actions, not into submenus. Null when
// none matches.
QAction* actionByText(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// True as long as a refusal is among the notices on screen, so one left over from an earlier step
// counts too. Clear the notices with closeAll() before expecting none.
bool refusalShown()
{
    return CornerNotices::shownTexts().contains(ServiceGate::refusalText());
}

} // namespace

// The main window while the link to a real local service is lost: the entries that need
// the service are refused with a notice and work again once the link is back; detached
// windows are dimmed as the home area is and come back with their pages reloaded.
class TestLinkLost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // Created once for all tests. The account has to survive the restarts of the service,
        // since init() logs in with it again each time.
        QVERIFY(m_service.createSuperUser(kAdmin, kAdminPassword));
    }

    void init()
    {
        QString message;
        QCOMPARE(kvLibWebCommMgr()->userLogin(kAdmin, kAdminPassword, message),
                 int(LibWebCommMgr::LOGIN_SUCCESS));
        m_window = std::make_unique<KvMainFrameUI>();
        m_window->init();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The tests start from a link that is up, so that a later loss is a real change and not
        // the state before the first connection.
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isUp(), kWaitMs);
    }

    void cleanup()
    {
        // The list is copied first, because it shrinks with each window deleted.
        for (IndependentPageFrame* window :
             std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
            delete window;
        m_window.reset();
        CornerNotices::closeAll();
        // A test may end, or fail, with the service stopped. It has to run again before the logout
        // here and the login of the next init().
        QVERIFY(m_service.isRunning() || m_service.start());
        kvLibWebCommMgr()->logout();
    }

    void entriesNeedingTheServiceWaitForTheLink_data()
    {
        QTest::addColumn<QString>("entry");
        // These names are also the keys that trigger(), opened() and close() compare with; a new
        // entry needs a branch in the first two, and one in close() if it leaves something open.
        for (const char* entry :
             {"change password", "cloud panel", "video files", "picture files", "switch user", "alarm panel"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    // Refused at once with the notice while the link is lost, nothing opens; the same
    // entry opens its window once the link is back.
    void entriesNeedingTheServiceWaitForTheLink()
    {
        QFETCH(QString, entry);
        // Two of the entries are recognised by a signal instead of a window. The spies cover both
        // halves of the test, so a count of 1 at the end also means that nothing was emitted while
        // the link was lost.
        QSignalSpy switchUser(m_window->titleBar(), &TitleBarUI::switchUser);
        QSignalSpy alarmPanel(m_window->bottomBar(), &BottomBarUI::showRealAlarmInfo);

        m_service.stop();
        // The entry must not be triggered before the loss has been noticed, as only then is a
        // refusal expected.
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isLost(), kWaitMs);
        QVERIFY(m_window->connectionBar()->isVisible());
        trigger(entry);
        QTRY_VERIFY_WITH_TIMEOUT(refusalShown(), kWaitMs);
        // Asked after the notice has appeared, when the entry has already been answered.
        QVERIFY2(!opened(entry, switchUser, alarmPanel), qPrintable(entry));

        QVERIFY(m_service.start());
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isUp(), kWaitMs);
        // Removes the notice of the first half, which would otherwise make the last refusal check
        // fail.
        CornerNotices::closeAll();
        ModalAnswerer question; // the switch of user asks first
        // Set up before the trigger, because a modal question can hold up the call that opens it
        // until somebody answers. The signal is expected even though the answer is no.
        if (entry == QLatin1String("switch user"))
            question.pressWhenShown(QStringLiteral("noBtn"));
        trigger(entry);
        QTRY_VERIFY2_WITH_TIMEOUT(opened(entry, switchUser, alarmPanel), qPrintable(entry), kWaitMs);
        QVERIFY(!refusalShown());
        if (entry == QLatin1String("switch user"))
            QVERIFY2(question.pressed(), qPrintable(question.failure()));
        // Closes what the entry opened, so that cleanup() does not take down the main window with
        // it still showing.
        close(entry);
    }

    // The entries that do not need the service stay usable while the link is lost.
    void localEntriesStayUsable()
    {
        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isLost(), kWaitMs);
        // The setting is switched twice: this shows that both directions work without the service
        // and leaves the stored value as it was found.
        const bool autoLogin = ParamsMgr::isAutoLogin();
        m_window->titleBar()->autoLoginAction()->trigger();
        QCOMPARE(ParamsMgr::isAutoLogin(), !autoLogin);
        m_window->titleBar()->autoLoginAction()->trigger();
        QCOMPARE(ParamsMgr::isAutoLogin(), autoLogin);
        QVERIFY(!refusalShown());
        QVERIFY(m_window->titleBar()->lockButton()->isEnabled());
    }

    // A detached page is dimmed and takes no input while the link is lost, its window's
    // title bar stays usable; when the link is back the page takes input again and its
    // service page has been loaded anew.
    void detachedWindowIsDimmedAndReloaded()
    {
        HomePageUI* home = m_window->homePage();
        home->entryButton(QStringLiteral("settingBtn"))->click();
        KvPage* page = home->findPage(KV::PAGE_SETTING);
        QVERIFY(page);
        // Emitting the tab's signal detaches the page without a real mouse drag.
        emit home->tabButton(QStringLiteral("settingMenuBtn"), KV::PAGE_SETTING)->dragOuted();
        QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), size_t(1));
        QPointer<IndependentPageFrame> detached = IndependentPageFrame::s_vIndependentPage.back();
        // The window must hold the same page object, not a new one; the pointers to the page and
        // its view are used up to the end of the test.
        QCOMPARE(detached->page(), page);
        QVERIFY(QTest::qWaitForWindowExposed(detached.data()));
        auto* view = page->findChild<MyWebEngineView*>();
        QVERIFY(view);
        // A mark in the page as it is now: a page loaded anew does not carry it.
        QVariant state;
        // The mark may be set only in a fully loaded document. Set during loading, it would vanish
        // when the document is replaced, and the final check would pass without any reload.
        QVERIFY2(KvTest::waitUntil(
                     [&] {
                         state = KvTest::evaluate(view->page(), QStringLiteral("document.readyState"));
                         return state.toString() == QLatin1String("complete");
                     },
                     kWaitMs),
                 qPrintable(state.toString() + QLatin1Char(' ') + view->url().toString()));
        QCOMPARE(KvTest::evaluate(view->page(), QStringLiteral("window.kvMark = 'before'; window.kvMark"))
                     .toString(),
                 QStringLiteral("before"));
        LinkShade* shade = detached->linkShade();
        QVERIFY(shade);
        QVERIFY(!shade->isDimming());

        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(shade->isDimming(), kWaitMs);
        QVERIFY(!page->isEnabled());
        QVERIFY(shade->shade()->isVisible());
        // The shade covers the page exactly and nothing more, which keeps the title bar free.
        QCOMPARE(shade->shade()->geometry(), page->geometry());
        // What the user reaches at the page's centre is the shade, which refuses.
        const QPoint centre = page->mapTo(detached.data(), page->rect().center());
        // The click below is delivered straight to the shade whatever lies on top, so this line is
        // what shows that a real click at that point would land there.
        QCOMPARE(detached->childAt(centre), shade->shade());
        QTest::mouseClick(shade->shade(), Qt::LeftButton, {},
                          shade->shade()->mapFrom(detached.data(), centre));
        QTRY_VERIFY_WITH_TIMEOUT(refusalShown(), kWaitMs);
        // The window's own buttons are not under the shade.
        auto* closeButton = detached->findChild<QPushButton*>(QStringLiteral("closeBtn"));
        QVERIFY(closeButton);
        QVERIFY(closeButton->isEnabled());
        // The button's position is relative to its own parent, so it is mapped to the window
        // before it is compared with the shade.
        const QRect closeArea(closeButton->mapTo(detached.data(), QPoint(0, 0)), closeButton->size());
        QVERIFY(!shade->shade()->geometry().intersects(closeArea));

        QVERIFY(m_service.start());
        QTRY_VERIFY_WITH_TIMEOUT(!shade->isDimming(), kWaitMs);
        QVERIFY(page->isEnabled());
        QVERIFY(!shade->shade()->isVisible());
        // String() turns a missing mark into the text "undefined", which differs from the empty
        // result of a page that has not answered yet. Polled, as the reload takes time.
        QVERIFY(KvTest::waitUntil(
            [&] {
                return KvTest::evaluate(view->page(), QStringLiteral("String(window.kvMark)")).toString() ==
                       QLatin1String("undefined");
            },
            kWaitMs));
        // The window has to outlast the whole loss and return, not be closed and opened again.
        QVERIFY(detached);
    }

private:
    // Starts an entry through the control a user would reach, except for the cloud panel, whose
    // slot is called directly.
    void trigger(const QString& entry)
    {
        TitleBarUI* bar = m_window->titleBar();
        if (entry == QLatin1String("change password"))
            bar->changePasswordAction()->trigger();
        else if (entry == QLatin1String("cloud panel"))
            bar->onNyLoginClicked();
        else if (entry == QLatin1String("video files"))
            bar->openVideoAction()->trigger();
        else if (entry == QLatin1String("picture files"))
            bar->openPictureAction()->trigger();
        else if (entry == QLatin1String("switch user"))
            actionByText(bar->moreMenu(), QStringLiteral("Switch User"))->trigger();
        else if (entry == QLatin1String("alarm panel"))
            m_window->bottomBar()->alarmButton()->click();
        else
            QFAIL(qPrintable(entry));
    }

    // Tells whether an entry has done its work: a visible window for four of them, a single signal
    // for the other two. It only looks and waits for nothing, so callers can poll it.
    bool opened(const QString& entry, const QSignalSpy& switchUser, const QSignalSpy& alarmPanel) const
    {
        TitleBarUI* bar = m_window->titleBar();
        if (entry == QLatin1String("change password")) {
            // Looked up anew each time, since the dialog exists only while it is in use; close()
            // relies on it being deleted after its rejection.
            const auto* dialog = m_window->findChild<ChangePasswordDlg*>();
            return dialog && dialog->isVisible();
        }
        if (entry == QLatin1String("cloud panel"))
            return bar->nyLoginWnd()->isVisible();
        if (entry == QLatin1String("video files"))
            return bar->videoFileDlg() && bar->videoFileDlg()->isVisible();
        if (entry == QLatin1String("picture files"))
            return bar->pictureFileDlg() && bar->pictureFileDlg()->isVisible();
        if (entry == QLatin1String("switch user"))
            return switchUser.count() == 1;
        if (entry == QLatin1String("alarm panel"))
            return alarmPanel.count() == 1 && alarmPanel.first().first().toBool();
        return false;
    }

    // Undoes what trigger() opened. Switching the user and the alarm panel have no branch, because
    // only their signals are checked.
    void close(const QString& entry)
    {
        TitleBarUI* bar = m_window->titleBar();
        if (entry == QLatin1String("change password")) {
            QPointer<ChangePasswordDlg> dialog = m_window->findChild<ChangePasswordDlg*>();
            dialog->reject();
            QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
        } else if (entry == QLatin1String("cloud panel")) {
            bar->nyLoginWnd()->hide();
        } else if (entry == QLatin1String("video files")) {
            emit bar->videoFileDlg()->emitOnClose();
        } else if (entry == QLatin1String("picture files")) {
            emit bar->pictureFileDlg()->emitOnClose();
        }
    }

    // Declared before the window, so that it is destroyed after it.
    ServiceFixture m_service;
    std::unique_ptr<KvMainFrameUI> m_window;
};

KV_TEST_MAIN(TestLinkLost)
#include "tst_linklost.moc"
