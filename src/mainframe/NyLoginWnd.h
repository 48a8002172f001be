#pragma once

#include "UserLoginRecord.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class LineEditEventFilter;
class LoadingPage;
class NyLoginImplement;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QStackedLayout;

// The pop-up panel in which the user signs in to the cloud service. Three pages: the
// login form, a waiting page while the sign-in runs, the account page after success.
// The sign-in runs asynchronously in NyLoginImplement; the form (user, password in its
// protected form, the two check boxes) is kept between runs by UserLoginRecord.
// The title bar places and shows the panel and follows the login state through
// sig_nyLoginSuccess / sig_nyLogout.
class NyLoginWnd : public QWidget
{
    Q_OBJECT
public:
    explicit NyLoginWnd(QWidget* parent);
    ~NyLoginWnd() override;

    enum Page
    {
        LoginPage = 0,
        WaitingPage = 1,
        AccountPage = 2
    };

    // For the title bar (cloud auto login) and the tests.
    QCheckBox* autoLoginBox() const { return m_pAutoLoginBox; }
    QCheckBox* rememberBox() const { return m_pRememberBox; }
    QPushButton* loginButton() const { return m_pLoginBtn; }
    QPushButton* logoutButton() const { return m_pLogoutBtn; }
    QPushButton* closeButton() const { return m_pCloseBtn; }
    QLineEdit* userEdit() const { return m_pUserEdit; }
    QLineEdit* passwordEdit() const { return m_pPasswordEdit; }
    QLabel* errorLabel() const { return m_pErrorLabel; }
    QLabel* nameLabel() const { return m_pNameLabel; }
    QLabel* accountLabel() const { return m_pAccountLabel; }
    const QPixmap* headPixmap() const { return m_pHeadPixmap; }
    NyLoginImplement* nyLogin() const { return m_pNyLogin; }
    int currentPage() const;

    static QPixmap defaultHeadPixmap();

    static constexpr int kWidth = 401;
    static constexpr int kHeight = 334;
    static constexpr int kPageWidth = 400;
    static constexpr int kPageHeight = 333;

signals:
    void sig_nyLoginSuccess();
    void sig_nyLogout();

private slots:
    void onLoginBtnClicked();
    void onLogoutBtnClicked();
    void onNyHeadDownloaded(QByteArray bytes);
    void onNyLoginSuccess(QString nickname, QString userID, int userData);
    void onNyLoginFail(QString tips, int userData);
    void onAutoLoginStateChanged();
    void onRememberStateChanged();

protected:
    // A change of language sets the panel's own texts again (not the account's names).
    void changeEvent(QEvent* event) override;

private:
    void initWindow();
    void initLoginPage();
    void initLoginFields(LineEditEventFilter* filter);
    void initCheckBoxRow();
    void initAccountPage();
    void initPages(LoadingPage* waitingPage);
    void initNyLogin();
    void initCloseButton();
    void showPage(Page page);
    void replaceHeadPixmap(QPixmap* picture);
    void saveUser();
    void onUserTextChanged(const QString& text);

    QStackedLayout* m_pStackedLayout = nullptr;
    QWidget* m_pLoginPage = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pErrorLabel = nullptr;
    QLineEdit* m_pUserEdit = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
    QCheckBox* m_pRememberBox = nullptr;
    QCheckBox* m_pAutoLoginBox = nullptr;
    QPushButton* m_pLoginBtn = nullptr;
    QWidget* m_pAccountPage = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QPushButton* m_pLogoutBtn = nullptr;
    QLabel* m_pAccountLabel = nullptr;
    QPixmap* m_pHeadPixmap = nullptr;
    NyLoginImplement* m_pNyLogin = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    UserLoginRecord m_userRecord;
    // True while the saved record fills the form: the check box slots run then, and
    // saving a half-filled form would drop the saved password.
    bool m_bLoadingRecord = false;
};
