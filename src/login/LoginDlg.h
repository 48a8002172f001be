#pragma once

#include "LibWebCommMgr.h"
#include "common/KvMainFrameGlobal.h"

#include <QDialog>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class CircleWidget;
class LanguageComboBox;
class LineWidget;
class QApplication;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QTimer;
class QVBoxLayout;
class QWidget;

// How the host starts the login dialog. Other values are the host's own; they start no
// automatic login.
enum LoginType : qint32
{
    StartupLogin = 0, // logs in by itself when "Auto Login" is checked
    AutoRelogin = 3,  // logs in by itself with the last stored login
};

// The login dialog: logs a user in to the local service, remembers users and passwords,
// logs in by itself half a second after it is built, creates the super administrator on
// a fresh system, sets the security questions and resets a forgotten administrator
// password. Ends with accept() after a successful login and with reject() when closed.
class KVMAINFRAME_EXPORT LoginDlg : public QDialog
{
    Q_OBJECT
public:
    LoginDlg(LoginType type, QApplication* app, bool allowCancel, QWidget* parent = nullptr);
    ~LoginDlg() override;

    void initUI();
    void firstLoginUI();
    void initSecurityUI();
    void forgetUI();
    void setFontMetrics(QCheckBox* checkBox);

    // Every way of closing (close button, Escape, the window manager) ends here; while
    // closing is not allowed it only shows why.
    void reject() override;

    // Where the security-question page lies: the panel right of the 540-pixel
    // illustration, from below the window buttons to the dialog's bottom.
    static constexpr QRect kSecurityPageArea{540, 60, 320, 440};

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

protected slots:
    void onConnectBtnClicked();
    void onCancelBtnClicked();
    void onAutoLoginStateChanged();
    void onRememberStateChanged();
    void onTimerSingleShot();
    void onSetSecuritytBtnClicked();
    void onLanguageCurrentIndexChanged(int index);
    void onUpdateTextUI();
    void updateStrength(QString password);
    void onForgetConfirmBtnClick();
    void onClearForgetWidget();
    void onCkeckSecurity();
    void onSetSuperUserPsw();
    void onShowRedToolTip(QPoint pos, QString text);
    void onShowWhiteToolTip(QPoint pos, QString text);

private:
    bool canAutoLogin(LoginType type);
    bool isFirstLogin();
    int checkPasswordStrength(const QString& password);
    bool setSecurityQuestion(bool createSuperUser);
    void readParams();
    void writeParams();
    void initDataDir();

    // Main page.
    void buildLanguageBox();
    void buildUserEdit();
    void buildPasswordEdit();
    void buildCheckBoxes();
    void buildLoginButton();
    void buildWindowButtons();
    void elideCheckBoxes(int limit);
    void showNoPermission();
    void runFirstRunNext();
    bool createAndLogInSuperUser();
    void renameFirstView();

    // Shared pieces of the pages.
    static QString editSheet();
    static QString errorLabelSheet();
    static QString ruleBoxSheet();
    static QString ruleLabelSheet(const QString& color);
    static QString backButtonSheet();
    static QString passwordPattern();
    static QString mixRuleText();
    static QString passwordRuleMessage();
    void setPlaceholderColor(QLineEdit* edit);
    QLineEdit* createPasswordEdit(QWidget* parent, const QRect& geometry, const QString& placeholder,
                                  const QPoint& eyePos, const QString& eyeSheet);
    QWidget* createStrengthBars(QWidget* parent, const QRect& geometry, int margin);
    QCheckBox* createRuleBox(QWidget* parent, const QRect& geometry);
    void resetStrengthBars();
    void setRuleLabelColor(QLabel* label, bool holds);
    void setStepCurrent(CircleWidget* circle);
    void setStepPending(CircleWidget* circle);
    void setLineColor(LineWidget* line, const QString& color);

    // Question page and reset overlay.
    void buildSecurityFields(QWidget* page, QVBoxLayout* layout);
    void onQuestionChanged(int changedBox);
    void fillQuestionCombos();
    void fillStoredQuestions();
    QList<qint32> storedQuestionIds() const;
    void buildResetSteps();
    void buildVerifyPage();
    void buildNewPasswordPage();
    void retranslateMainPage();
    void retranslateResetOverlay();
    void retranslateFirstRun();
    void retranslateSecurityPage();

    // Login page.
    LanguageComboBox* m_pLanguageCombo = nullptr;
    QLineEdit* m_pUserEdit = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
    QCheckBox* m_pRememberCheckBox = nullptr;
    QCheckBox* m_pAutoLoginCheckBox = nullptr;
    QPushButton* m_pLoginBtn = nullptr;
    QLabel* m_pUserErrorLabel = nullptr;
    QString m_lastUser;
    QString m_lastPassword;
    QPoint m_dragPos;
    bool m_bDragging = false;
    QApplication* m_pApp = nullptr;
    bool m_bAllowCancel = false;

    // Saved logins.
    QString m_dataDir;
    QMap<QString, QString> m_savedPasswords;
    QStringList m_historyUsers;

    // First run and the password rules (the reset page builds the same members).
    QLabel* m_pFirstRunTitle = nullptr;
    QLineEdit* m_pConfirmEdit = nullptr;
    QLabel* m_pMismatchLabel = nullptr;
    QLabel* m_pStrengthBar1 = nullptr;
    QLabel* m_pStrengthBar2 = nullptr;
    QLabel* m_pStrengthBar3 = nullptr;
    QCheckBox* m_pLengthRuleBox = nullptr;
    QCheckBox* m_pMixRuleBox = nullptr;
    QLabel* m_pLengthRuleLabel = nullptr;
    QLabel* m_pMixRuleLabel = nullptr;

    // Security questions.
    QWidget* m_pSecurityPage = nullptr;
    QLabel* m_pSecurityTitle = nullptr;
    QComboBox* m_pQuestionCombo1 = nullptr;
    QComboBox* m_pQuestionCombo2 = nullptr;
    QComboBox* m_pQuestionCombo3 = nullptr;
    QLineEdit* m_pAnswerEdit1 = nullptr;
    QLineEdit* m_pAnswerEdit2 = nullptr;
    QLineEdit* m_pAnswerEdit3 = nullptr;
    QLabel* m_pAnswerError1 = nullptr;
    QLabel* m_pAnswerError2 = nullptr;
    QLabel* m_pAnswerError3 = nullptr;
    QPushButton* m_pSecurityBtn = nullptr;

    // Password reset.
    QPushButton* m_pForgetBtn = nullptr;
    QWidget* m_pForgetWidget = nullptr;
    QLabel* m_pResetTitle = nullptr;
    CircleWidget* m_pStepCircle1 = nullptr;
    CircleWidget* m_pStepCircle2 = nullptr;
    CircleWidget* m_pStepCircle3 = nullptr;
    LineWidget* m_pStepLine1 = nullptr;
    LineWidget* m_pStepLine2 = nullptr;
    QLabel* m_pStepLabel1 = nullptr;
    QLabel* m_pStepLabel2 = nullptr;
    QLabel* m_pStepLabel3 = nullptr;
    QWidget* m_pVerifyPage = nullptr;
    QLineEdit* m_pQuestionShow1 = nullptr;
    QLineEdit* m_pQuestionShow2 = nullptr;
    QLineEdit* m_pQuestionShow3 = nullptr;
    QLineEdit* m_pResetAnswer1 = nullptr;
    QLineEdit* m_pResetAnswer2 = nullptr;
    QLineEdit* m_pResetAnswer3 = nullptr;
    QLabel* m_pResetAnswerError1 = nullptr;
    QLabel* m_pResetAnswerError2 = nullptr;
    QLabel* m_pResetAnswerError3 = nullptr;
    QWidget* m_pNewPasswordPage = nullptr;
    QLineEdit* m_pResetUserEdit = nullptr;
    QLineEdit* m_pNewPasswordEdit = nullptr;
    QLineEdit* m_pNewConfirmEdit = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    qint32 m_resetStep = 1;
    // Closes the overlay half a second after a successful reset; every other close of the
    // overlay stops it, so it never acts on a later opening.
    QTimer* m_pResetDoneTimer = nullptr;
    LibWebCommMgr::SecurityRecord* m_pSecurityRecord = nullptr;

    // The super administrator was created by this dialog: a retry after a later step
    // failed logs in instead of asking the service to create it a second time.
    bool m_bSuperUserCreated = false;
};
