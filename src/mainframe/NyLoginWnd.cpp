/*
 * Builds the panel in a fixed order and moves it between its pages as signals arrive. A click on
 * the login button checks both fields, hands them to the sign-in object and shows the waiting
 * page. The success slot fills the account page and saves the form; the failure slot goes back to
 * the form. Logout and failure both emit sig_nyLogout, which also runs the sign-in object's
 * logout. The panel owns the head picture, and the account page's picture widget reads it through
 * the panel's pointer.
 */
#include "mainframe/NyLoginWnd.h"

#include "KvLowerRightCornerMessageBox.h"
#include "LineEditEventFilter.h"
#include "LoadingPage.h"
#include "NyLoginImplement.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "mainframe/LockDlg.h"
#include "mainframe/LoginUserPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// %1 is the background, %2 the border and %3 the text colour, in the order initWindow passes them.
// The rules match by object name, so a widget that is renamed loses its style without any error.
const char* const kPanelSheet =
    "#NyLoginWnd{background:%1;border:1px solid %2;color:%3;}"
    "QCheckBox#passwordCheckBox::indicator:unchecked{"
    "image:url(./skin/client/default/MainFrame/Login/"
    "login_disvisable.png);background:transparent;border:none;}"
    "QCheckBox#passwordCheckBox::indicator:checked{"
    "image:url(./skin/client/default/MainFrame/Login/login_visable.png);background:transparent;border:none;}"
    "QCheckBox#rememberCheckBox{font-size:12px;color:%3;}"
    "QCheckBox#rememberCheckBox::indicator:unchecked{"
    "image:url(./skin/client/default/MainFrame/Login/login_uncheck.png);}"
    "QCheckBox#rememberCheckBox::indicator:checked{image:url(./skin/client/custom_color/red/"
    "login_check.png);}";

const char* const kTitleSheet = "QLabel{ border: none; background: none; color: %1; font-size: 16px; }";
const char* const kErrorSheet = "QLabel{ border: none; background: none; color: %1; font-size: 12px; }";
const char* const kUserFieldSheet =
    "QLineEdit{ background: %3; font-size: 12px; font-weight: 400; color: %2;line-height: 20px; }"
    "QLineEdit:focus{ background: %3; border-radius: 2px; border: 1px solid %1; color: %1; font-size: 12px; "
    "font-weight: 400; line-height: 20px; }";
const char* const kPasswordFieldSheet =
    "QLineEdit{ background: %3; font-size: 12px; font-weight: 400; color: %2;line-height: 20px; }"
    "QLineEdit:focus{  background: %3; border-radius: 2px; border: 1px solid %1; color: %1; font-size: 12px; "
    "font-weight: 400; line-height: 20px; }";
const char* const kLoginBtnSheet =
    "QPushButton{ background-color: %1; border-radius: 16px; font-size: 13px; font-weight: 400; line - "
    "height: "
    "18px;color:%3;}QPushButton:hover, QPushButton::pressed{ background-color: %2; border-radius: 16px; "
    "font-size: 13px; }";
const char* const kAccountLabelSheet = "color:%1;font-size:14px;";
const char* const kLogoutBtnSheet = "border-radius:16px; background:%1; color:white;font-size:14px;";

const QRect kTitleRect(30, 20, 100, 30);
const QRect kUserFieldRect(80, 100, 240, 32);
// Spans y 133 to 163 and so reaches 7 pixels into the password field, which starts at 156. That
// field is created after the label and therefore lies over it.
const QRect kErrorRect(80, 133, 240, 30);
const QRect kPasswordFieldRect(80, 156, 240, 32);
// Relative to the password field, not the page: it ends at 214 + 16 = 230 of 240 pixels in width,
// with 8 pixels above and below in the height of 32.
const QRect kShowPasswordRect(214, 8, 16, 16);
const QRect kCheckBoxRowRect(80, 205, 240, 16);
const QRect kLoginBtnRect(80, 251, 240, 32);
const QRect kCloseBtnRect(358, 22, 20, 20);
const QSize kLogoutBtnSize(100, 32);
constexpr int kCheckBoxHeight = 16;

void setPlaceholderColour(QLineEdit* edit, const QString& colour)
{
    QPalette palette = edit->palette();
    // A palette keeps a colour for each group; setting the active one alone would let the hint
    // change colour when the window loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, QColor(colour));
    edit->setPalette(palette);
}

QString fieldSheet(const char* sheet)
{
    return QString::fromLatin1(sheet).arg(SkinMgr::oneLevelTextColor(), SkinMgr::thirdLevelTextColor(),
                                          SkinMgr::lineEditColor());
}

QCheckBox* makeRecordCheckBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    // Both boxes share this name so that one rule in kPanelSheet styles them; a lookup by name
    // cannot tell them apart.
    box->setObjectName(QStringLiteral("rememberCheckBox"));
    box->setFixedHeight(kCheckBoxHeight);
    box->setToolTip(text);
    return box;
}

QLabel* makeAccountLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The nickname and the user ID come from the service: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString::fromLatin1(kAccountLabelSheet).arg(SkinMgr::oneLevelTextColor()));
    return label;
}

} // namespace

// The order matters: LoadUser needs the fields and boxes of the login page, initPages needs both
// pages, and the close button comes last so that it lies above them.
NyLoginWnd::NyLoginWnd(QWidget* parent) : QWidget(parent)
{
    initWindow();
    initLoginPage();
    // The box signals are already connected, so their slots can run inside LoadUser; the flag
    // makes saveUser return at once until the form is complete.
    m_bLoadingRecord = true;
    m_userRecord.LoadUser(m_pUserEdit, m_pPasswordEdit, m_pRememberBox, m_pAutoLoginBox);
    m_bLoadingRecord = false;
    initAccountPage();
    initPages(new LoadingPage(this, false));
    initNyLogin();
    initCloseButton();
}

NyLoginWnd::~NyLoginWnd()
{
    delete m_pHeadPixmap;
    m_pHeadPixmap = nullptr;
}

QPixmap NyLoginWnd::defaultHeadPixmap()
{
    return SkinMgr::getPixmap(QStringLiteral("CommonUI"), QStringLiteral("ny_default_head.png"), QSize(), -1,
                              -1);
}

int NyLoginWnd::currentPage() const
{
    return m_pStackedLayout->currentIndex();
}

void NyLoginWnd::initWindow()
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    // Must match the #NyLoginWnd selector in kPanelSheet, or background and border are lost.
    setObjectName(QStringLiteral("NyLoginWnd"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SkinMgr::patchSkinPaths(
        QString::fromLatin1(kPanelSheet)
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor())));
}

void NyLoginWnd::initLoginPage()
{
    m_pLoginPage = new QWidget(this);
    m_pLoginPage->setFixedSize(kPageWidth, kPageHeight);

    m_pTitleLabel = new QLabel(ParamsMgr::p2pDisplay() + QLatin1Char(' ') + tr("Login"), m_pLoginPage);
    m_pTitleLabel->setGeometry(kTitleRect);
    m_pTitleLabel->setStyleSheet(QString::fromLatin1(kTitleSheet).arg(SkinMgr::oneLevelTextColor()));

    // One filter object serves both fields. The page lies at the panel's origin, so the
    // error line has the same place in the page as in the panel.
    auto* filter = new LineEditEventFilter(m_pLoginPage);
    initLoginFields(filter);
    initCheckBoxRow();

    m_pLoginBtn = new QPushButton(tr("Login"), m_pLoginPage);
    m_pLoginBtn->setGeometry(kLoginBtnRect);
    m_pLoginBtn->setDefault(true);
    m_pLoginBtn->setStyleSheet(
        QString::fromLatin1(kLoginBtnSheet)
            .arg(SkinMgr::btnColor(), SkinMgr::hoverRedColor(), SkinMgr::btnTextColor()));
    m_pLoginBtn->setFocus();
    connect(m_pLoginBtn, &QPushButton::clicked, this, &NyLoginWnd::onLoginBtnClicked);
}

void NyLoginWnd::initLoginFields(LineEditEventFilter* filter)
{
    m_pUserEdit = new QLineEdit(m_pLoginPage);
    m_pUserEdit->setGeometry(kUserFieldRect);
    m_pUserEdit->setPlaceholderText(tr("User Name"));
    m_pUserEdit->setStyleSheet(fieldSheet(kUserFieldSheet));
    setPlaceholderColour(m_pUserEdit, SkinMgr::thirdLevelTextColor());
    m_pUserEdit->addAction(QIcon(SkinMgr::patchSkinPaths(
                               QStringLiteral("./skin/client/default/MainFrame/Login/login_account.png"))),
                           QLineEdit::LeadingPosition);
    m_pUserEdit->installEventFilter(filter);
    // Connected before m_pErrorLabel exists, though the slot reads it: set no text on the field
    // until the label below is made.
    connect(m_pUserEdit, &QLineEdit::textChanged, this, &NyLoginWnd::onUserTextChanged);

    m_pErrorLabel = new QLabel(m_pLoginPage);
    m_pErrorLabel->setGeometry(kErrorRect);
    m_pErrorLabel->setStyleSheet(QString::fromLatin1(kErrorSheet).arg(SkinMgr::alarmRedColor()));

    m_pPasswordEdit = new QLineEdit(m_pLoginPage);
    m_pPasswordEdit->setGeometry(kPasswordFieldRect);
    m_pPasswordEdit->setPlaceholderText(tr("Password"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    // The pattern is shared with the lock screen, so a change there also changes what can be typed
    // here.
    m_pPasswordEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(LockDlg::passwordPattern()), m_pPasswordEdit));
    m_pPasswordEdit->setStyleSheet(fieldSheet(kPasswordFieldSheet));
    setPlaceholderColour(m_pPasswordEdit, SkinMgr::thirdLevelTextColor());
    m_pPasswordEdit->addAction(QIcon(SkinMgr::patchSkinPaths(QStringLiteral(
                                   "./skin/client/default/MainFrame/Login/login_password.png"))),
                               QLineEdit::LeadingPosition);
    m_pPasswordEdit->installEventFilter(filter);

    auto* showPassword = new QCheckBox(m_pPasswordEdit);
    showPassword->setObjectName(QStringLiteral("passwordCheckBox"));
    showPassword->setGeometry(kShowPasswordRect);
    connect(showPassword, &QCheckBox::toggled, this, [this](bool shown) {
        m_pPasswordEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}

void NyLoginWnd::initCheckBoxRow()
{
    auto* row = new QWidget(m_pLoginPage);
    row->setGeometry(kCheckBoxRowRect);
    m_pRememberBox = makeRecordCheckBox(tr("Remember Password"), row);
    m_pAutoLoginBox = makeRecordCheckBox(tr("Auto Login"), row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pRememberBox);
    layout->addStretch();
    layout->addWidget(m_pAutoLoginBox);
    connect(m_pRememberBox, &QCheckBox::stateChanged, this, &NyLoginWnd::onRememberStateChanged);
    connect(m_pAutoLoginBox, &QCheckBox::stateChanged, this, &NyLoginWnd::onAutoLoginStateChanged);
}

void NyLoginWnd::changeEvent(QEvent* event)
{
    // m_pLogoutBtn is the last of these widgets to be made, so testing it alone proves that the
    // others exist; an event during construction is merely passed on. A widget added to this block
    // must be made before that button.
    if (event->type() == QEvent::LanguageChange && m_pLogoutBtn) {
        m_pTitleLabel->setText(ParamsMgr::p2pDisplay() + QLatin1Char(' ') + tr("Login"));
        m_pLoginBtn->setText(tr("Login"));
        m_pUserEdit->setPlaceholderText(tr("User Name"));
        m_pPasswordEdit->setPlaceholderText(tr("Password"));
        m_pRememberBox->setText(tr("Remember Password"));
        m_pRememberBox->setToolTip(m_pRememberBox->text());
        m_pAutoLoginBox->setText(tr("Auto Login"));
        m_pAutoLoginBox->setToolTip(m_pAutoLoginBox->text());
        m_pLogoutBtn->setText(tr("Logout"));
    }
    QWidget::changeEvent(event);
}

void NyLoginWnd::initAccountPage()
{
    m_pAccountPage = new QWidget(this);
    m_pAccountPage->setFixedSize(kPageWidth, kPageHeight);
    m_pHeadPixmap = new QPixmap(defaultHeadPixmap());
    // Gets the address of the member, not its value, so it follows replaceHeadPixmap without being
    // told.
    auto* picture = new LoginUserPage(&m_pHeadPixmap, m_pAccountPage);
    m_pNameLabel = makeAccountLabel(tr("User Name"), m_pAccountPage);
    m_pAccountLabel = makeAccountLabel(tr("Account"), m_pAccountPage);
    m_pLogoutBtn = new QPushButton(tr("Logout"), m_pAccountPage);
    m_pLogoutBtn->setFixedSize(kLogoutBtnSize);
    m_pLogoutBtn->setStyleSheet(QString::fromLatin1(kLogoutBtnSheet).arg(SkinMgr::p2pRedColor()));
    connect(m_pLogoutBtn, &QPushButton::clicked, this, &NyLoginWnd::onLogoutBtnClicked);

    auto* layout = new QVBoxLayout(m_pAccountPage);
    layout->addStretch();
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_pNameLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(2);
    layout->addWidget(m_pAccountLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(m_pLogoutBtn, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void NyLoginWnd::initPages(LoadingPage* waitingPage)
{
    waitingPage->setFixedSize(kPageWidth, kPageHeight);
    m_pStackedLayout = new QStackedLayout(this);
    m_pStackedLayout->setContentsMargins(0, 0, 0, 0);
    // The order must match enum Page, whose values serve as stack indexes: a page put in between
    // would move the account page away from index 2.
    m_pStackedLayout->addWidget(m_pLoginPage);
    m_pStackedLayout->addWidget(waitingPage);
    m_pStackedLayout->addWidget(m_pAccountPage);
    m_pStackedLayout->setCurrentIndex(LoginPage);
}

void NyLoginWnd::initNyLogin()
{
    m_pNyLogin = new NyLoginImplement(this);
    connect(m_pNyLogin, &NyLoginImplement::nyHeadDownloaded, this, &NyLoginWnd::onNyHeadDownloaded);
    connect(m_pNyLogin, &NyLoginImplement::nyLoginSuccess, this, &NyLoginWnd::onNyLoginSuccess);
    connect(m_pNyLogin, &NyLoginImplement::nyLoginFail, this, &NyLoginWnd::onNyLoginFail);
    connect(this, &NyLoginWnd::sig_nyLogout, m_pNyLogin, &NyLoginImplement::NyLogout);
}

void NyLoginWnd::initCloseButton()
{
    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("closeBtn"));
    m_pCloseBtn->setGeometry(kCloseBtnRect);
    m_pCloseBtn->raise();
    // Hides only: the page, the form and a sign-in under way stay as they are.
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QWidget::hide);
}

void NyLoginWnd::showPage(Page page)
{
    m_pStackedLayout->setCurrentIndex(page);
    // Changing the page raises it above its siblings, and it would cover the close button, which
    // is not part of the stack.
    m_pCloseBtn->raise();
}

// Takes ownership of picture, which must come from new and must not be the one already held, since
// that is deleted first. Pointers obtained earlier from headPixmap() are invalid afterwards.
void NyLoginWnd::replaceHeadPixmap(QPixmap* picture)
{
    delete m_pHeadPixmap;
    m_pHeadPixmap = picture;
    update();
}

// Stores the form as it stands. It runs after a successful sign-in and when a check box changes;
// typing alone saves nothing. A failure is logged and does not stop the caller.
void NyLoginWnd::saveUser()
{
    if (m_bLoadingRecord)
        return;
    if (!m_userRecord.SaveUser(m_pUserEdit, m_pPasswordEdit, m_pRememberBox, m_pAutoLoginBox))
        qCWarning(lcMainFrame) << "cloud login form not saved";
}

void NyLoginWnd::onUserTextChanged(const QString& text)
{
    // An emptied field keeps the message; after a click without a user name, the first character
    // typed removes it.
    if (!text.isEmpty() && !m_pErrorLabel->text().isEmpty())
        m_pErrorLabel->clear();
}

void NyLoginWnd::onLoginBtnClicked()
{
    if (m_pUserEdit->text().isEmpty()) {
        m_pUserEdit->setFocus();
        m_pErrorLabel->setText(tr("Please enter the user name."));
        return;
    }
    if (m_pPasswordEdit->text().isEmpty()) {
        KvLowerRightCornerMessageBox::success(this, tr("Password is Invalid"), tr("Note"), false);
        return;
    }
    // Returns at once; the outcome arrives as onNyLoginSuccess or onNyLoginFail.
    m_pNyLogin->NyLogin(m_pUserEdit->text(), m_pPasswordEdit->text(), 0);
    // Comes after the call, so an outcome delivered inside NyLogin would end up hidden behind the
    // waiting page; the sign-in has to report later.
    showPage(WaitingPage);
}

void NyLoginWnd::onLogoutBtnClicked()
{
    // Picture and page are reset before the signal, so listeners find the panel already logged
    // out. The labels keep the old names, unseen, until the next success.
    replaceHeadPixmap(new QPixmap(defaultHeadPixmap()));
    showPage(LoginPage);
    emit sig_nyLogout();
}

void NyLoginWnd::onNyHeadDownloaded(QByteArray bytes)
{
    auto* picture = new QPixmap;
    // Bytes that are no picture leave a null pixmap, which still replaces the old one; the account
    // page then shows none. No page is changed here, so it works the same before and after
    // onNyLoginSuccess.
    picture->loadFromData(bytes);
    replaceHeadPixmap(picture);
}

void NyLoginWnd::onNyLoginSuccess(QString nickname, QString userID, int /*userData*/)
{
    m_pNameLabel->setText(nickname);
    m_pAccountLabel->setText(userID);
    showPage(AccountPage);
    // The name and password have just been accepted, so the record now gets a pair that works. The
    // signal follows last, when page and labels are up to date.
    saveUser();
    emit sig_nyLoginSuccess();
}

void NyLoginWnd::onNyLoginFail(QString tips, int /*userData*/)
{
    KvLowerRightCornerMessageBox::success(this, tips, tr("Note"), false);
    showPage(LoginPage);
    // Sent although no login took place: it runs NyLogout on the sign-in object and tells
    // listeners that nobody is logged in.
    emit sig_nyLogout();
}

// Keeps the rule that auto login implies a remembered password. With both boxes clear, ticking
// auto login ticks the other, whose slot saves first; this slot then saves the same form again.
// Clearing auto login leaves the other box alone.
void NyLoginWnd::onAutoLoginStateChanged()
{
    // Logging in by itself needs the saved password.
    if (m_pAutoLoginBox->isChecked())
        m_pRememberBox->setChecked(true);
    saveUser();
}

// The other half of the rule: with both ticked, clearing this one clears auto login too. The two
// slots cannot call each other endlessly, because setChecked emits nothing when the state stays
// the same.
void NyLoginWnd::onRememberStateChanged()
{
    if (!m_pRememberBox->isChecked())
        m_pAutoLoginBox->setChecked(false);
    saveUser();
}

#include "moc_NyLoginWnd.cpp"
