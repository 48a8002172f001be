#include "mainframe/TitleBarUI.h"

#include "AppdataPath.h"
#include "CustomMenu.h"
#include "ExportModel.h"
#include "KvAssert.h"
#include "KvDownLoadListWidget.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "LibWebCommMgr.h"
#include "MainWindowBase.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "dialogs/VideoFileDlg.h"
#include "homepage/KvWebPage.h"
#include "login/RunLogin.h"
#include "login/SavedLogins.h"
#include "mainframe/AboutDlg.h"
#include "mainframe/ChangePasswordDlg.h"
#include "mainframe/NyLoginWnd.h"
#include "mainframe/ServiceGate.h"
#include "mainframe/SessionRestore.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int kIconBtnSize = 20;
const QPoint kLogoPos(10, 7);
// Relative to the top left corner of the button that opens the list: 250 to the left and 30 down,
// so the list extends leftwards from a button near the right edge.
const QPoint kDownListOffset(-250, 30);
constexpr int kNyLoginWndGap = 10; // between the cloud button and its panel

// A dynamic property, which style sheet selectors can match; it lets one rule cover the icon
// buttons whatever their object names.
const char kButtonType[] = "buttonType";
const char kIconButton[] = "typeIconBtn";

// The button belongs to parent. The tool tip serves as the accessible name too, because the button
// has no text that a screen reader could read.
QPushButton* makeIconButton(QWidget* parent, const QString& objectName, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // Reached with Tab; a click leaves no focus frame behind.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty(kButtonType, QString::fromLatin1(kIconButton));
    return button;
}

} // namespace

// The order matters: initLayout places widgets that the earlier steps create, and initNyLoginWnd
// connects to handlers that write on the cloud button. The auto login click comes after those
// connections, so that a successful login reaches the button's text.
TitleBarUI::TitleBarUI(MainWindowBase* mainWindow) : QFrame(mainWindow), m_pMainWindow(mainWindow)
{
    initStyle();
    initLogo();
    initMoreMenu();
    initUserMenu();
    initWindowButtons();
    initDownload();
    initNyLoginButton();
    initLayout();
    initNyLoginWnd();
    // Cloud auto login: the panel's saved form says whether to sign in at once.
    if (m_pNyLoginWnd->autoLoginBox()->isChecked())
        m_pNyLoginWnd->loginButton()->click();
    connect(kvExportModel(), &ExportModel::sig_downLoadState, this, &TitleBarUI::slots_downLoadState);
    updateAccessibleNames();
}

void TitleBarUI::updateAccessibleNames()
{
    // The icon-only buttons are named for screen readers as their tool tips say.
    for (QPushButton* button : {m_pMoreBtn, m_pLockBtn, m_pMinBtn, m_pMaxBtn, m_pCloseBtn, m_pDownloadBtn}) {
        // Copies the tool tip, so tool tips have to be set before this runs. The user button gets
        // a fixed name below because it has no tool tip.
        button->setAccessibleName(button->toolTip());
        button->setFocusPolicy(Qt::TabFocus);
    }
    m_pUserSetBtn->setFocusPolicy(Qt::TabFocus);
    m_pUserSetBtn->setAccessibleName(tr("User menu"));
}

TitleBarUI::~TitleBarUI() = default;

void TitleBarUI::initStyle()
{
    // Has Qt paint the background from the style sheet for this subclass as well.
    setAttribute(Qt::WA_StyledBackground);
    // The colours are filled in by one arg call: %1 is the bar, %2 both the menu and its items, %3
    // the selected item.
    const QString sheet =
        QStringLiteral("TitleBarUI{background:%1;}"
                       "QMenu{background:%2;border:none;}"
                       "QMenu::item{padding-left:12px;height:32px;font-size:14px;font-weight:400;"
                       "line-height:20px;background:%2;}"
                       "QMenu::item:selected{background:%3;}"
                       "QLabel{color:#666666;font-size:16px;}"
                       "QCheckBox{color:#BFBFBF;}"
                       "QCheckBox::indicator:unchecked{image:url(./skin/client/default/MainFrame/Login/"
                       "login_checkbox.png);}"
                       "QCheckBox::indicator:checked{image:url(./skin/client/default/MainFrame/Login/"
                       "login_checkbox_checked.png);}")
            .arg(SkinMgr::themeSecondColor(), SkinMgr::themeColor(), SkinMgr::listHover());
    setStyleSheet(SkinMgr::patchSkinPaths(sheet));
}

void TitleBarUI::initLogo()
{
    auto* logo = new QLabel(this);
    const QPixmap picture = SkinMgr::loadPixmap(
        SkinMgr::patchSkinPaths(QStringLiteral("./skin/client/custom/mainFrame_logo.png")));
    if (!picture.isNull()) {
        logo->setPixmap(picture);
        logo->setFixedSize(picture.deviceIndependentSize().toSize());
        logo->setScaledContents(true);
    }
    logo->move(kLogoPos);
}

void TitleBarUI::initMoreMenu()
{
    m_pMoreBtn = new QPushButton(this);
    m_pMoreBtn->setObjectName(QStringLiteral("moreBtn"));
    KvLogic::setMyFixedSize(m_pMoreBtn, kIconBtnSize, kIconBtnSize);
    m_pMoreBtn->setToolTip(tr("More"));
    m_pMoreBtn->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("QPushButton {border-image: url(./skin/client/default/MainFrameUI/more.png);}")));

    m_pMoreMenu = new CustomMenu(this, QString());
    // m_pVersionAction stays null when the entry is not wanted, so code that uses it has to allow
    // for that.
    if (ParamsMgr::isAboutBtnVisible())
        m_pVersionAction = m_pMoreMenu->addAction(tr("Version"));
    m_pSwitchUserAction = m_pMoreMenu->addAction(tr("Switch User"));
    m_pDownloadAction = m_pMoreMenu->addAction(tr("Download Content"));
    m_pOpenVideoAction = m_pMoreMenu->addAction(tr("Open Video File"));
    m_pOpenPictureAction = m_pMoreMenu->addAction(tr("Open Picture File"));
    m_pMoreMenu->updateActionWith();
    // An item the user has no right for is dimmed and says why; rights may change during
    // the session, so they are read each time the menu opens.
    m_pMoreMenu->setToolTipsVisible(true);
    auto updateRights = [this] {
        // Downloads are made by remote playback and by event retrieval only.
        const bool downloads = kvLibWebCommMgr()->getUserFunctionRights(KV::RIGHT_REMOTE_PLAYBACK) ||
                               kvLibWebCommMgr()->getUserFunctionRights(KV::RIGHT_EVENT_RETRIEVAL);
        m_pDownloadAction->setEnabled(downloads);
        m_pDownloadAction->setToolTip(downloads ? QString() : tr("No permission"));
    };
    // Run once now too, so that the entry is right before the menu has ever been opened.
    updateRights();
    connect(m_pMoreMenu, &QMenu::aboutToShow, this, updateRights);

    connect(m_pMoreBtn, &QPushButton::clicked, this, &TitleBarUI::OnMoreClicked);
    connect(m_pMoreMenu, &QMenu::triggered, this, &TitleBarUI::onMoreTriggered);
}

void TitleBarUI::initUserMenu()
{
    // The name is read once, here; a change of language does not read it again.
    m_pUserNameLabel = new QLabel(kvLibWebCommMgr()->currentUserName(), this);
    KvLogic::setMyFixedHeight(m_pUserNameLabel, kIconBtnSize);
    m_pUserNameLabel->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("QLabel{font-size: 14px; font-weight: 400; line-height: 20px;background: transparent; "
                       "color:%1;}QLabel::down-arrow{ border-image: "
                       "url(./skin/client/default/MainFrame/Login/living_more.png);}")
            .arg(SkinMgr::oneLevelTextColor())));

    m_pUserSetBtn = new QPushButton(this);
    m_pUserSetBtn->setObjectName(QStringLiteral("userSetBtn"));
    KvLogic::setMyFixedSize(m_pUserSetBtn, kIconBtnSize, kIconBtnSize);

    m_pUserMenu = new CustomMenu(this, QString());
    m_pChangePasswordAction = m_pUserMenu->addAction(tr("Change password"));
    // Created without text, since the wording depends on the stored setting. The update methods
    // fill it in before updateActionWith runs; later changes of the menu texts keep that order.
    m_pAutoLoginAction = m_pUserMenu->addAction(QString());
    updateAutoLoginText();
    m_pSessionRestoreAction = m_pUserMenu->addAction(QString());
    updateSessionRestoreText();
    m_pUserMenu->updateActionWith();

    connect(m_pUserSetBtn, &QPushButton::clicked, this, &TitleBarUI::OnUserClicked);
    connect(m_pUserMenu, &QMenu::triggered, this, &TitleBarUI::onUserTriggered);
}

void TitleBarUI::initWindowButtons()
{
    m_pLockBtn = makeIconButton(this, QStringLiteral("lockBtn"), tr("Lock"));
    m_pMinBtn = makeIconButton(this, QStringLiteral("minBtn"), tr("Minimize"));
    m_pMaxBtn = makeIconButton(this, QStringLiteral("maxBtn"), tr("Maximize"));
    // The check means "maximised". It is left alone while the window is full screen, and
    // onRestoredScreen reads it to choose the state to go back to.
    m_pMaxBtn->setCheckable(true);
    m_pCloseBtn = makeIconButton(this, QStringLiteral("closeBtn"), tr("Close"));

    // A signal connected to a signal: the bar only passes the request on, and locking is up to
    // whoever listens.
    connect(m_pLockBtn, &QPushButton::clicked, this, &TitleBarUI::lockUI);
    connect(m_pMinBtn, &QPushButton::clicked, this, &TitleBarUI::onMinBtnClicked);
    connect(m_pMaxBtn, &QPushButton::clicked, this, &TitleBarUI::onMaxNormalBtnClicked);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &TitleBarUI::onCloseBtnClicked);
}

void TitleBarUI::initDownload()
{
    m_pDownloadBtn = makeIconButton(this, QString(), tr("Download Content"));
    KvLogic::setMyFixedSize(m_pDownloadBtn, kIconBtnSize, kIconBtnSize);
    m_pDownloadBtn->setStyleSheet(SkinMgr::patchSkinPaths(QStringLiteral(
        "background: transparent; border-image: url(./skin/client/default/MainFrameUI/download.png);")));
    // Hidden until slots_downLoadState reports a download. The list can still be reached from the
    // More menu.
    m_pDownloadBtn->hide();
    connect(m_pDownloadBtn, &QPushButton::clicked, this, &TitleBarUI::onShowDownList);

    // A panel of the play-page library, shown as a pop-up under the button that opens it.
    m_pDownLoadList = new KvDownLoadListWidget(this);
    // As a pop-up the list is a window of its own, although the bar still owns it. Its position is
    // therefore in screen coordinates, and a click outside closes it.
    m_pDownLoadList->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_pDownLoadList->hide();
}

void TitleBarUI::initNyLoginButton()
{
    m_pNyLoginBtn = new QPushButton(this);
    m_pNyLoginBtn->setObjectName(QStringLiteral("nyLoginBtn"));
    m_pNyLoginBtn->setCursor(Qt::PointingHandCursor);
    // Gives the button its first text and sets the state to logged out; the button has to exist by
    // then.
    OnNyLogout();
    m_pNyLoginBtn->setVisible(ParamsMgr::isShowP2PBtn());
    connect(m_pNyLoginBtn, &QPushButton::clicked, this, &TitleBarUI::onNyLoginClicked);
}

void TitleBarUI::initLayout()
{
    auto* separator = new QLabel(this);
    KvLogic::setMyFixedSize(separator, 1, kIconBtnSize);
    separator->setStyleSheet(QStringLiteral("background: #4A4A4A;"));

    auto* layout = new QHBoxLayout(this);
    KvLogic::setLayoutMarginsAndSpacing(layout, 0, 12, 16, 12, 10);
    layout->addStretch();
    layout->addWidget(m_pNyLoginBtn);
    layout->addWidget(m_pDownloadBtn);
    layout->addWidget(m_pMoreBtn);
    layout->addWidget(m_pUserNameLabel, 0, Qt::AlignCenter);
    layout->addWidget(m_pUserSetBtn, 0, Qt::AlignCenter);
    layout->addWidget(separator);
    layout->addWidget(m_pLockBtn);
    layout->addWidget(m_pMinBtn);
    layout->addWidget(m_pMaxBtn);
    layout->addWidget(m_pCloseBtn);
}

void TitleBarUI::initNyLoginWnd()
{
    // Built even when the cloud button is hidden, so that its auto login still runs.
    m_pNyLoginWnd = new NyLoginWnd(this);
    connect(m_pNyLoginWnd, &NyLoginWnd::sig_nyLoginSuccess, this, &TitleBarUI::OnNyLoginSuccess);
    connect(m_pNyLoginWnd, &NyLoginWnd::sig_nyLogout, this, &TitleBarUI::OnNyLogout);
}

QString TitleBarUI::videoFilePageUrl()
{
    // This address and the one for pictures differ only after the #. That part is not sent to the
    // server but read by the page's own script.
    return KvWebPage::serviceUrl(QByteArrayLiteral("/web/static/#/videoFileManage"));
}

QString TitleBarUI::pictureFilePageUrl()
{
    return KvWebPage::serviceUrl(QByteArrayLiteral("/web/static/#/pictureFileManage"));
}

void TitleBarUI::showAboutDlg()
{
    // On the stack, because exec returns only when the dialog has been closed.
    AboutDlg dialog(this);
    dialog.exec();
}

// Takes the addresses of the two member pointers so that one method serves both kinds. With the
// video window open, a request for pictures emits that window's emitOnClose; its handler clears
// m_pVideoFileDlg, and the picture window is then created. If the wanted window is already open it
// is only shown and raised, and url is not used. The handler keeps the address of a member, which
// is valid because the connection ends with the bar.
void TitleBarUI::showFileDlg(VideoFileDlg** dialog, VideoFileDlg** other, const QString& url)
{
    if (VideoFileDlg* open = *other)
        emit open->emitOnClose(); // releases it: one file window at a time
    if (!*dialog) {
        auto* created = new VideoFileDlg(url, this);
        *dialog = created;
        // Runs inside the dialog's own signal: the dialog goes later, from the event loop.
        connect(created, &VideoFileDlg::emitOnClose, this, [created, dialog] {
            // Clears the pointer only if it still refers to this dialog. Should the signal come
            // again after a new window has been opened, the new one stays registered.
            if (*dialog == created)
                *dialog = nullptr;
            created->hide();
            created->deleteLater();
        });
    }
    (*dialog)->show();
    (*dialog)->raise();
}

// Changes the button only: it neither resizes the window nor emits setFullScreen. setChecked does
// not emit clicked, so onMaxNormalBtnClicked is not entered again.
void TitleBarUI::setMaxState(bool maxed)
{
    m_pMaxBtn->setChecked(maxed);
    m_pMaxBtn->setToolTip(maxed ? tr("Restored window") : tr("Maximize"));
    m_pMaxBtn->setAccessibleName(m_pMaxBtn->toolTip());
}

void TitleBarUI::updateAutoLoginText()
{
    // The text names what a click will do, not the present state: with auto login on it offers to
    // disable it.
    const QString text = ParamsMgr::isAutoLogin() ? tr("Disable Auto Login") : tr("Enable Auto Login");
    m_pAutoLoginAction->setText(text);
    m_pAutoLoginAction->setToolTip(text);
}

namespace {

QString sessionFile()
{
    // The path depends on the user's name, so it is worked out at each use instead of being
    // stored.
    return SessionRestore::filePath(AppdataPath::GetPath(), kvLibWebCommMgr()->currentUserName());
}

} // namespace

void TitleBarUI::updateSessionRestoreText()
{
    const QString text = SessionRestore::isEnabled(sessionFile()) ? tr("Do Not Restore Screen at Login")
                                                                  : tr("Restore Screen at Login");
    m_pSessionRestoreAction->setText(text);
    m_pSessionRestoreAction->setToolTip(text);
}

void TitleBarUI::popUpMenu(CustomMenu* menu, QPushButton* button)
{
    // The menu's top left corner goes to the middle of the button's lower edge: for a button of 20
    // by 20 that is (10,20) in the button. popup returns at once, and the choice arrives through
    // triggered.
    menu->popup(button->mapToGlobal(QPoint(button->width() / 2, button->height())));
}

void TitleBarUI::showDownListAt(QPushButton* button)
{
    m_pDownLoadList->move(button->mapToGlobal(kDownListOffset));
    m_pDownLoadList->show();
}

void TitleBarUI::onMinBtnClicked()
{
    m_pMainWindow->myShowMin();
}

void TitleBarUI::onMaxNormalBtnClicked()
{
    // The window is asked because a click has already flipped the button's check by the time this
    // runs. The signal setFullScreen reports maximised or normal here, not the full screen mode.
    if (!m_pMainWindow->isMaxed()) {
        m_pMaxBtn->setToolTip(tr("Restored window"));
        m_pMainWindow->myShowMax();
        m_pMaxBtn->setChecked(true);
        emit setFullScreen(true);
    } else {
        m_pMainWindow->myShowNormal();
        setMaxState(false);
        emit setFullScreen(false);
    }
}

void TitleBarUI::onCloseBtnClicked()
{
    // The main window asks for the quit confirmation in its close event.
    m_pMainWindow->close();
}

void TitleBarUI::onShowFullScreen()
{
    // The maximise button is not touched, so that its check still tells how the window was before.
    m_pMainWindow->myFullScreen();
}

void TitleBarUI::onRestoredScreen()
{
    // A window that was maximised before full screen is maximised again, any other goes back to
    // normal size; listeners are told which.
    if (m_pMaxBtn->isChecked()) {
        m_pMainWindow->myShowMax();
        emit setFullScreen(true);
    } else {
        m_pMainWindow->myShowNormal();
        emit setFullScreen(false);
    }
}

void TitleBarUI::onShowDownList()
{
    showDownListAt(m_pDownloadBtn);
}

void TitleBarUI::onNyLoginClicked()
{
    KV_ASSERT(m_pNyLoginWnd, return);
    if (!ServiceGate::allows(this))
        return;
    // Centred under the cloud button, a little below it; the half rounds down, also when
    // the button is narrower than the panel.
    const int span = m_pNyLoginBtn->width() - NyLoginWnd::kPageWidth;
    const int x = span >= 0 ? span / 2 : (span - 1) / 2;
    m_pNyLoginWnd->move(m_pNyLoginBtn->mapToGlobal(QPoint(x, m_pNyLoginBtn->height() + kNyLoginWndGap)));
    m_pNyLoginWnd->show();
}

void TitleBarUI::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateTexts();
    // The base class gets the event as well, since it handles other kinds of change such as font
    // and style.
    QFrame::changeEvent(event);
}

void TitleBarUI::retranslateTexts()
{
    // Events can arrive while the constructor is still running. The download button is made after
    // the menus and the window buttons, so a pointer that is set means those exist.
    if (!m_pDownloadBtn)
        return; // not built yet
    m_pMoreBtn->setToolTip(tr("More"));
    if (m_pVersionAction)
        m_pVersionAction->setText(tr("Version"));
    m_pSwitchUserAction->setText(tr("Switch User"));
    m_pDownloadAction->setText(tr("Download Content"));
    // Goes by the entry's present state without reading the rights again; that happens the next
    // time the menu opens.
    m_pDownloadAction->setToolTip(m_pDownloadAction->isEnabled() ? QString() : tr("No permission"));
    m_pOpenVideoAction->setText(tr("Open Video File"));
    m_pOpenPictureAction->setText(tr("Open Picture File"));
    m_pMoreMenu->updateActionWith();
    m_pChangePasswordAction->setText(tr("Change password"));
    updateAutoLoginText();
    updateSessionRestoreText();
    m_pUserMenu->updateActionWith();
    m_pLockBtn->setToolTip(tr("Lock"));
    m_pMinBtn->setToolTip(tr("Minimize"));
    // The state is handed back unchanged, which renews just the tool tip and the accessible name.
    setMaxState(m_pMaxBtn->isChecked());
    m_pCloseBtn->setToolTip(tr("Close"));
    m_pDownloadBtn->setToolTip(tr("Download Content"));
    // Has to follow the new tool tips, as the names are copied from them.
    updateAccessibleNames();
    // Calls the handler of the present state again: the flag keeps its value and the text is
    // composed in the new language.
    if (m_bNyLoggedIn)
        OnNyLoginSuccess();
    else
        OnNyLogout();
}

void TitleBarUI::OnNyLoginSuccess()
{
    m_bNyLoggedIn = true;
    m_pNyLoginBtn->setText(ParamsMgr::p2pDisplay() + QLatin1Char(' ') + tr("has been logged in"));
}

void TitleBarUI::OnNyLogout()
{
    m_bNyLoggedIn = false;
    m_pNyLoginBtn->setText(ParamsMgr::p2pDisplay() + QLatin1Char(' ') + tr("not logged in"));
}

void TitleBarUI::OnMoreClicked()
{
    popUpMenu(m_pMoreMenu, m_pMoreBtn);
}

void TitleBarUI::onMoreTriggered(QAction* ac)
{
    KV_ASSERT(ac, return);
    // Switching the user logs in again and the file windows are pages of the service.
    const bool needsService =
        ac == m_pSwitchUserAction || ac == m_pOpenVideoAction || ac == m_pOpenPictureAction;
    if (needsService && !ServiceGate::allows(this))
        return;
    if (ac == m_pSwitchUserAction) {
        emit switchUser();
    } else if (ac == m_pDownloadAction) {
        showDownListAt(m_pMoreBtn);
    } else if (ac == m_pVersionAction) {
        showAboutDlg();
    } else if (ac == m_pOpenVideoAction) {
        showFileDlg(&m_pVideoFileDlg, &m_pPictureFileDlg, videoFilePageUrl());
    } else if (ac == m_pOpenPictureAction) {
        showFileDlg(&m_pPictureFileDlg, &m_pVideoFileDlg, pictureFilePageUrl());
    }
}

void TitleBarUI::OnUserClicked()
{
    popUpMenu(m_pUserMenu, m_pUserSetBtn);
}

void TitleBarUI::onUserTriggered(QAction* ac)
{
    // No null check is needed here: initUserMenu creates all three actions, so a null one matches
    // none.
    if (ac == m_pAutoLoginAction)
        onSetAutoLogin();
    else if (ac == m_pSessionRestoreAction)
        onSetSessionRestore();
    else if (ac == m_pChangePasswordAction)
        onChangePassword();
}

namespace {

void rememberChangedPassword(const QString& user, const QString& newPassword)
{
    // A remembered password would fail the next automatic or prefilled login: it follows
    // the change, stored protected as every saved password; an unremembered one stays
    // unremembered. A login of this run held for logging in again follows too.
    updateSavedPassword(AppdataPath::GetPath(), user, newPassword);
    // Only when the held login is this user's; that of another user is left as it is.
    if (RunLogin::user() == user)
        RunLogin::set(user, newPassword);
}

} // namespace

void TitleBarUI::onChangePassword()
{
    if (!ServiceGate::allows(this))
        return;
    auto send = [](const QString& oldPassword, const QString& newPassword) {
        const QString user = kvLibWebCommMgr()->currentUserName();
        const int code = kvLibWebCommMgr()->changeOwnPassword(oldPassword, newPassword);
        if (code == 0)
            rememberChangedPassword(user, newPassword);
        return code;
    };
    auto* dialog = new ChangePasswordDlg(send, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        KvLowerRightCornerMessageBox::success(this, tr("Password changed"), tr("Tip"), false);
    });
    dialog->open();
}

void TitleBarUI::onSetAutoLogin()
{
    const bool autoLogin = !ParamsMgr::isAutoLogin();
    ParamsMgr::setAutoLogin(autoLogin);
    const QString tip = autoLogin ? tr("Auto Login Enabled") : tr("Auto Login Disabled");
    // Logging in by itself needs the password, so both switch together.
    ParamsMgr::setRememberPsw(autoLogin);
    // Reads the setting back, so it has to come after setAutoLogin.
    updateAutoLoginText();
    KvLowerRightCornerMessageBox::success(this, tip, tr("Tip"), false);
    m_pUserMenu->updateActionWith();
}

void TitleBarUI::onSetSessionRestore()
{
    const bool enabled = !SessionRestore::isEnabled(sessionFile());
    QString error;
    // If saving fails, the menu text stays as it was, in line with the stored setting; the failure
    // goes to the log and no message is shown.
    if (!SessionRestore::setEnabled(sessionFile(), enabled, &error)) {
        qCWarning(lcMainFrame).noquote() << "the screen restore setting could not be saved:" << error;
        return;
    }
    updateSessionRestoreText();
    KvLowerRightCornerMessageBox::success(
        this, enabled ? tr("Screen restore at login enabled") : tr("Screen restore at login disabled"),
        tr("Tip"), false);
    m_pUserMenu->updateActionWith();
}

void TitleBarUI::slots_downLoadState(bool bDown)
{
    m_pDownloadBtn->setVisible(bDown);
}

void TitleBarUI::mousePressEvent(QMouseEvent* event)
{
    // The default double-click handler lands here too; a double click does nothing.
    if (event->type() == QEvent::MouseButtonDblClick) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // The distance from the window's corner to the pointer. Taking it off later pointer
        // positions keeps the grabbed spot under the pointer: a press at (300,20) in a window at
        // (100,0) stores (200,20), and a move to (350,60) asks for (150,40).
        m_dragOffset = event->globalPosition().toPoint() - m_pMainWindow->pos();
        event->accept();
    }
}

void TitleBarUI::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dragging a maximised window first returns it to normal size, with the button and the
    // listeners brought up to date; the move follows in the same event.
    if (m_pMainWindow->isMaxed()) {
        m_pMainWindow->myShowNormal();
        setMaxState(false);
        emit setFullScreen(false);
    }
    // Null when no press was recorded, for instance after a double click, whose press branch
    // returns early.
    if (!m_dragOffset.isNull())
        m_pMainWindow->myDragMove(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TitleBarUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = QPoint();
        event->accept();
    }
}

#include "moc_TitleBarUI.cpp"
