#pragma once

#include <QFrame>
#include <QPoint>

class CustomMenu;
class KvDownLoadListWidget;
class MainWindowBase;
class NyLoginWnd;
class VideoFileDlg;
class QAction;
class QLabel;
class QPushButton;

// The band at the top of the frameless main window: logo, user name, the window's own
// controls and the entries to the cloud account, the downloads, the More menu, the user
// menu and the screen lock. It moves the main window when dragged.
//
// The entries that need the local service (cloud panel, change of password, switch of
// user, the file windows) ask ServiceGate first: while the link to the service is lost
// they are refused with a corner notice; the others (lock, window buttons, downloads,
// version, the local settings) stay usable.
//
// At most one file management window (video or picture files) exists at a time; opening
// the other kind closes the open one. Closing one deletes it, so the next opening loads
// its page anew.
class TitleBarUI : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBarUI(MainWindowBase* mainWindow); // parent = the main window
    ~TitleBarUI() override;

    // For the main window and the tests.
    QPushButton* nyLoginButton() const { return m_pNyLoginBtn; }
    QPushButton* downloadButton() const { return m_pDownloadBtn; }
    QPushButton* moreButton() const { return m_pMoreBtn; }
    QPushButton* userSetButton() const { return m_pUserSetBtn; }
    QPushButton* lockButton() const { return m_pLockBtn; }
    QPushButton* maxButton() const { return m_pMaxBtn; }
    QLabel* userNameLabel() const { return m_pUserNameLabel; }
    CustomMenu* moreMenu() const { return m_pMoreMenu; }
    CustomMenu* userMenu() const { return m_pUserMenu; }
    QAction* autoLoginAction() const { return m_pAutoLoginAction; }
    QAction* changePasswordAction() const { return m_pChangePasswordAction; }
    // Turns the restore of the user's screen at the next login on or off.
    QAction* sessionRestoreAction() const { return m_pSessionRestoreAction; }
    QAction* versionAction() const { return m_pVersionAction; }
    QAction* openVideoAction() const { return m_pOpenVideoAction; }
    QAction* openPictureAction() const { return m_pOpenPictureAction; }
    KvDownLoadListWidget* downLoadList() const { return m_pDownLoadList; }
    NyLoginWnd* nyLoginWnd() const { return m_pNyLoginWnd; }
    VideoFileDlg* videoFileDlg() const { return m_pVideoFileDlg; }
    VideoFileDlg* pictureFileDlg() const { return m_pPictureFileDlg; }

    // The service addresses of the two file management pages.
    static QString videoFilePageUrl();
    static QString pictureFilePageUrl();

signals:
    void lockUI();
    void switchUser();
    void setFullScreen(bool isFullScreen);

public slots:
    void onMinBtnClicked();
    void onMaxNormalBtnClicked();
    void onCloseBtnClicked();
    void onShowFullScreen();
    void onRestoredScreen();
    void onShowDownList();
    void onNyLoginClicked();
    void OnNyLoginSuccess();
    void OnNyLogout();
    void OnMoreClicked();
    void onMoreTriggered(QAction* ac);
    void OnUserClicked();
    void onUserTriggered(QAction* ac);
    // The user's own password, in a dialog over the main window.
    void onChangePassword();
    void onSetAutoLogin();
    void onSetSessionRestore();
    void slots_downLoadState(bool bDown);

protected:
    // A change of language sets every text and tool tip of the bar and its menus again.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void initStyle();
    void initLogo();
    void initMoreMenu();
    void initUserMenu();
    void initWindowButtons();
    void initDownload();
    void initNyLoginButton();
    void initLayout();
    void initNyLoginWnd();
    void showAboutDlg();
    void showFileDlg(VideoFileDlg** dialog, VideoFileDlg** other, const QString& url);
    void setMaxState(bool maxed);
    void updateAutoLoginText();
    void updateAccessibleNames();
    void updateSessionRestoreText();
    void retranslateTexts();
    void popUpMenu(CustomMenu* menu, QPushButton* button);
    void showDownListAt(QPushButton* button);

    bool m_bNyLoggedIn = false; // the cloud button's state, for its text in every language
    VideoFileDlg* m_pVideoFileDlg = nullptr;
    VideoFileDlg* m_pPictureFileDlg = nullptr;
    CustomMenu* m_pMoreMenu = nullptr;
    QAction* m_pVersionAction = nullptr;
    QAction* m_pOpenVideoAction = nullptr;
    QAction* m_pOpenPictureAction = nullptr;
    CustomMenu* m_pUserMenu = nullptr;
    QAction* m_pSwitchUserAction = nullptr;
    QAction* m_pAutoLoginAction = nullptr;
    QAction* m_pChangePasswordAction = nullptr;
    QAction* m_pSessionRestoreAction = nullptr;
    QAction* m_pDownloadAction = nullptr;
    QPushButton* m_pNyLoginBtn = nullptr;
    QPushButton* m_pDownloadBtn = nullptr;
    QPushButton* m_pMoreBtn = nullptr;
    QLabel* m_pUserNameLabel = nullptr;
    QPushButton* m_pUserSetBtn = nullptr;
    QPushButton* m_pLockBtn = nullptr;
    QPushButton* m_pMinBtn = nullptr;
    QPushButton* m_pMaxBtn = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QPoint m_dragOffset;
    MainWindowBase* m_pMainWindow = nullptr;
    NyLoginWnd* m_pNyLoginWnd = nullptr;
    KvDownLoadListWidget* m_pDownLoadList = nullptr;
};
