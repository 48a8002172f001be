/*
 * Builds the login dialog's main page and runs its connect flow, from the button press or the
 * automatic login to accept(). The constructor lets initUI ask the service whether a super
 * administrator exists and then completes either the normal page or the first-run page on top of
 * the same widgets. A click and the auto-login timer both end in onConnectBtnClicked, which hands
 * over to the first-run step, shows why a login was refused, or stores the login and closes the
 * dialog. The login button's caption and enabled state are shared state: the caption tells which
 * step a click means, and the button stays disabled while a login is running. The window has no
 * frame, so dragging, minimizing and closing are handled here as well.
 */
#include "login/LoginDlg.h"

#include "ClientData.h"
#include "KvAssert.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvMessageBox.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "LineEditEventFilter.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "common/KvLogging.h"
#include "login/AttemptLimit.h"
#include "login/RunLogin.h"
#include "login/widgets/LanguageComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolTip>

namespace {

// The build methods place their widgets at absolute coordinates worked out for this 860 x 500
// window, so a change of size means moving those as well.
constexpr int kDialogWidth = 860;
constexpr int kDialogHeight = 500;
constexpr int kIllustrationWidth = 540; // set by the application's style sheet
constexpr int kAutoLoginDelayMs = 500;
// Used twice: as the width of the row that holds both check boxes and as the limit their two
// captions together may reach before they are shortened.
constexpr int kCheckBoxRowWidth = 240;
// In pixels, for one caption. Two captions cut to 100 take 200 of the 240-pixel row, which leaves
// 40 for the indicators and the gap.
constexpr int kCheckBoxTextLimit = 100;
// The window buttons sit in the rightmost strip; a press there never starts a drag.
constexpr int kNoDragStripWidth = 32;

// %1 is the popup's background, %2 the text colour, %3 the colour of the hovered or selected item
// and of the scroll bar handle. The relative ./skin path has to go through SkinMgr::patchSkinPaths
// before the sheet is set.
const char* const kLanguageSheet =
    "LoginDlg #languageComboBox{ background: transparent; border: none; font-size: 12px; color: %2; }"
    "LoginDlg #languageComboBox QLineEdit{ background: transparent; border: none; font-size: 12px; color: "
    "%2; }"
    "LoginDlg #languageComboBox::drop-down{ subcontrol-origin: padding; subcontrol-position: center right;"
    " width: 16px; height: 16px; border: none; }"
    "LoginDlg #languageComboBox::down-arrow{"
    " image: url(./skin/client/default/MainFrame/Login/login_language_arrow_down.png); width: 16px; height: "
    "16px; }"
    "LoginDlg #languageComboBox QAbstractItemView{ background: %1; border: none; outline: 0px; color: %2;"
    " font-size: 12px; }"
    "LoginDlg #languageComboBox QAbstractItemView::item{ height: 24px; }"
    "LoginDlg #languageComboBox QAbstractItemView::item:hover,"
    " LoginDlg #languageComboBox QAbstractItemView::item:selected{ background: %3; }"
    "LoginDlg #languageComboBox QScrollBar:vertical{ width: 4px; background: transparent; border: none; }"
    "LoginDlg #languageComboBox QScrollBar::handle:vertical{ background: %3; border-radius: 2px; }"
    "LoginDlg #languageComboBox QScrollBar::add-line:vertical,"
    " LoginDlg #languageComboBox QScrollBar::sub-line:vertical{ height: 0px; }";

// %1 is the text colour and also the border colour while focused; %2 is the background.
const char* const kUserEditSheet =
    "QLineEdit{background: %2; font-size: 12px; font-weight: 400; color: %1;line-height: 20px; }"
    "QLineEdit:focus{background: %2; border-radius: 2px; border: 1px solid %1; color: %1; font-size: 12px;"
    " font-weight: 400; line-height: 20px; }";

// %1 is the normal background, %2 the background while hovered or pressed, %3 the text colour. The
// radius of 16 is half the button's height of 32, which gives it round ends.
const char* const kLoginBtnSheet =
    "QPushButton{ background-color: %1; border-radius: 16px; font-size: 13px; font-weight: 400;"
    " line - height: 18px; color:%3;}"
    "QPushButton:hover, QPushButton::pressed{ background-color: %2; border-radius: 16px; font-size: 13px;"
    " color:%3;}";

const char* const kCheckBoxToolTipSheet =
    "QToolTip{ border:none; background-color:#1D2024;color:#EEEEEE; font-size:12px;}";

// %1 is the text colour, %2 the message. nowrap keeps a long message on one line, where a
// rich-text tool tip would otherwise wrap.
const char* const kToolTipHtml = "<div style='color:%1; white-space: nowrap;'>%2</div>";

QIcon skinIcon(const char* path)
{
    return QIcon(SkinMgr::patchSkinPaths(QString::fromLatin1(path)));
}

} // namespace

// app is kept because a language change passes it to LanguageMgr::init. With allowCancel false the
// dialog can't be dismissed, only completed by a login.
LoginDlg::LoginDlg(LoginType type, QApplication* app, bool allowCancel, QWidget* parent)
    : QDialog(parent), m_pApp(app), m_bAllowCancel(allowCancel)
{
    initUI();
    // initUI asked the service already and built the reset overlay only when a super
    // administrator exists; the rest of the dialog follows that same answer, so the pages
    // of the two modes are never mixed.
    if (m_pForgetWidget) {
        initSecurityUI();
        // Comes before canAutoLogin, which relies on the state of the Auto Login box and on
        // m_lastUser and m_lastPassword.
        readParams();
        if (canAutoLogin(type)) {
            // Blocks a manual click during the wait, which would start a second login.
            // onConnectBtnClicked enables the button again on its way out. The timer is bound to
            // this dialog, so it doesn't fire if the dialog is destroyed first.
            m_pLoginBtn->setEnabled(false);
            QTimer::singleShot(KvLogic::designedWaitMs(kAutoLoginDelayMs), this,
                               &LoginDlg::onTimerSingleShot);
        }
        return;
    }
    firstLoginUI();
    initSecurityUI();
    m_pConfirmEdit->show();
    m_pRememberCheckBox->hide();
    m_pAutoLoginCheckBox->hide();
    m_pLoginBtn->setText(tr("Next"));
    // Moves the button from y 360 to 418, below the password rules that firstLoginUI adds; the
    // last of them ends at 340 + 70 = 410.
    m_pLoginBtn->setGeometry(575, 418, 240, 32);
}

LoginDlg::~LoginDlg() = default;

// Tells whether the constructor may start the delayed login. For AutoRelogin it also fills in the
// name and password, because the delayed login reads them from the edits; the Auto Login box plays
// no part there. Login types other than the two handled here return false.
bool LoginDlg::canAutoLogin(LoginType type)
{
    if (type == StartupLogin)
        return m_pAutoLoginCheckBox->isChecked();
    if (type == AutoRelogin) {
        // This run's own last login first: its password is on disk only when remembered.
        const bool held = !RunLogin::user().isEmpty();
        // Name and password are taken from the same source, so the name of this run's login is
        // never paired with a stored password of another user.
        const QString user = held ? RunLogin::user() : m_lastUser;
        const QString password = held ? RunLogin::password() : m_lastPassword;
        m_pUserEdit->setText(user);
        m_pPasswordEdit->setText(password);
        if (!user.isEmpty() && password.isEmpty()) {
            // Nothing remembered: the form waits for the password, the name filled in.
            m_pPasswordEdit->setFocus();
            return false;
        }
        return true;
    }
    return false;
}

// Asks the service on each call, so the answer can change while the dialog is open. Only the value
// 1 counts as "a super administrator exists"; any other result is treated as a first login.
bool LoginDlg::isFirstLogin()
{
    return kvLibWebCommMgr()->isHaveSuperUser() != 1;
}

// ---- Main page ---------------------------------------------------------------------

void LoginDlg::initUI()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMouseTracking(true);
    KvLogic::setMyFixedSize(this, kDialogWidth, kDialogHeight);

    auto* illustration = new QLabel(this);
    illustration->setObjectName(QStringLiteral("illustration"));

    auto* logo = new QLabel(this);
    const QPixmap logoPixmap =
        SkinMgr::loadPixmap(SkinMgr::patchSkinPaths(QStringLiteral("./skin/client/custom/loading_logo.png")));
    logo->setPixmap(logoPixmap);
    // The size is set in logical pixels, so a high-density pixmap isn't shown too large: 200 x 60
    // pixels at a ratio of 2 give a label of 100 x 30. A logo that failed to load leaves the
    // label's size alone.
    if (!logoPixmap.isNull())
        logo->setFixedSize(logoPixmap.deviceIndependentSize().toSize());
    logo->move(24, 30);

    // Created before the edits, boxes and buttons because later siblings stack above earlier ones;
    // built after them, the panel would cover them. Its minimum size comes to 860 - 540 = 320 by
    // 499.
    auto* panel = new QFrame(this);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Plain);
    panel->setLineWidth(0);
    // An empty frame has no size of its own and an aligned layout item keeps it at that
    // size: it covers the dialog right of the illustration, less the bottom margin.
    panel->setMinimumSize(kDialogWidth - kIllustrationWidth, kDialogHeight - 1);
    panel->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(SkinMgr::themeColor()));

    buildLanguageBox();
    buildUserEdit();
    buildPasswordEdit();
    buildCheckBoxes();
    elideCheckBoxes(kCheckBoxRowWidth);
    buildLoginButton();
    if (kvLibWebCommMgr()->isHaveSuperUser() == 1)
        forgetUI();
    buildWindowButtons();

    // The layout manages only the illustration and the panel. The other children keep the geometry
    // given to them by hand.
    auto* layout = new QHBoxLayout(this);
    KvLogic::setLayoutMarginsAndSpacing(layout, 0, 0, 0, 1, 0);
    layout->addWidget(illustration, 0, Qt::AlignLeft);
    layout->addWidget(panel, 0, Qt::AlignRight);
    // A border in the skin's colours, as the client's other windows have; it also takes
    // the dialog's bottom row, which the layout leaves free and which would show light.
    WindowPlacement::addBorder(this, SkinMgr::dlgBorderColor());
}

void LoginDlg::buildLanguageBox()
{
    m_pLanguageCombo = new LanguageComboBox(this);
    m_pLanguageCombo->setObjectName(QStringLiteral("languageComboBox"));
    m_pLanguageCombo->setGeometry(650, 80, 170, 24);
    // With a QListView of its own the popup follows the sheet's ::item rules, such as the 24-pixel
    // row height, which the default popup of a combo box may ignore.
    m_pLanguageCombo->setView(new QListView(m_pLanguageCombo));
    m_pLanguageCombo->setStyleSheet(SkinMgr::patchSkinPaths(
        QString::fromLatin1(kLanguageSheet)
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::oneLevelTextColor(), SkinMgr::listHover())));
    const QList<KvLanguage> languages = LanguageMgr::suportedLanguages();
    for (const KvLanguage& language : languages)
        m_pLanguageCombo->addItem(language.name, language.code);
    // findData gives -1 when the current language isn't in the list, and the box then shows no
    // selection.
    m_pLanguageCombo->setCurrentIndex(m_pLanguageCombo->findData(LanguageMgr::curCode()));
    // Connected last: filling the list and choosing the current language both change the index,
    // and would otherwise store the language and reload the translations while the dialog is still
    // being built.
    connect(m_pLanguageCombo, &QComboBox::currentIndexChanged, this,
            &LoginDlg::onLanguageCurrentIndexChanged);
}

void LoginDlg::setPlaceholderColor(QLineEdit* edit)
{
    QPalette palette = edit->palette();
    const QColor placeholder(SkinMgr::thirdLevelTextColor());
    // A palette keeps separate colours for each group, so setting just the active one would let
    // the hint change colour when the window loses focus or the edit is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    edit->setPalette(palette);
}

void LoginDlg::buildUserEdit()
{
    m_pUserEdit = new QLineEdit(this);
    m_pUserEdit->setPlaceholderText(tr("User Name"));
    m_pUserEdit->setGeometry(574, 137, 240, 32);
    m_pUserEdit->addAction(skinIcon("./skin/client/default/MainFrame/Login/login_account.png"),
                           QLineEdit::LeadingPosition);
    setPlaceholderColor(m_pUserEdit);
    m_pUserEdit->setStyleSheet(
        QString::fromLatin1(kUserEditSheet).arg(SkinMgr::oneLevelTextColor(), SkinMgr::loginLineEditColor()));

    m_pUserErrorLabel = new QLabel(this);
    // Sits in the gap between the two edits: the name ends at 137 + 32 = 169 and the password
    // starts at 193, so the middle of the gap is 181, which is also the middle of this label (166
    // + 15).
    m_pUserErrorLabel->setGeometry(574, 166, 240, 30);
    m_pUserErrorLabel->setStyleSheet(errorLabelSheet());

    // The message goes away with the first character entered. Emptying the edit leaves it, since
    // the name is then still missing.
    connect(m_pUserEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && !m_pUserErrorLabel->text().isEmpty())
            m_pUserErrorLabel->clear();
    });
}

void LoginDlg::buildPasswordEdit()
{
    m_pPasswordEdit =
        createPasswordEdit(this, QRect(574, 193, 240, 32), tr("Password"), QPoint(214, 8), QString());
    // One filter serves both edits and belongs to the dialog. The name edit must exist already, so
    // buildUserEdit has to run before this method.
    auto* filter = new LineEditEventFilter(this);
    m_pUserEdit->installEventFilter(filter);
    m_pPasswordEdit->installEventFilter(filter);
}

// Builds a password edit with its own show/hide box, for any page of the dialog. eyePos is
// relative to the edit: at (214, 8) the 16-pixel box is centred in a height of 32 and ends 10
// pixels before the right edge of a 240-pixel edit. An empty eyeSheet leaves the box with its
// inherited style.
QLineEdit* LoginDlg::createPasswordEdit(QWidget* parent, const QRect& geometry, const QString& placeholder,
                                        const QPoint& eyePos, const QString& eyeSheet)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setEchoMode(QLineEdit::Password);
    // Refuses typed characters outside the accepted set and a 17th character. It doesn't enforce
    // the minimum length for new passwords; that is up to the password rules.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(passwordPattern()), edit));
    edit->setGeometry(geometry);
    edit->addAction(skinIcon("./skin/client/default/MainFrame/Login/login_password.png"),
                    QLineEdit::LeadingPosition);
    setPlaceholderColor(edit);
    edit->setStyleSheet(editSheet());

    auto* showPassword = new QCheckBox(edit);
    showPassword->setObjectName(QStringLiteral("passwordCheckBox"));
    showPassword->setGeometry(eyePos.x(), eyePos.y(), 16, 16);
    if (!eyeSheet.isEmpty())
        showPassword->setStyleSheet(eyeSheet);
    connect(showPassword, &QCheckBox::stateChanged, edit,
            [edit](int state) { edit->setEchoMode(state != 0 ? QLineEdit::Normal : QLineEdit::Password); });
    return edit;
}

void LoginDlg::buildCheckBoxes()
{
    auto* row = new QWidget(this);
    row->setGeometry(574, 242, kCheckBoxRowWidth, 16);

    m_pRememberCheckBox = new QCheckBox(tr("Remember Password"), row);
    m_pRememberCheckBox->setObjectName(QStringLiteral("rememberCheckBox"));
    KvLogic::setMyFixedHeight(m_pRememberCheckBox, 16);
    // Both tool tips take the full caption now, before elideCheckBoxes may shorten it; afterwards
    // the tool tip is where the whole wording can still be read.
    m_pRememberCheckBox->setToolTip(m_pRememberCheckBox->text());

    m_pAutoLoginCheckBox = new QCheckBox(tr("Auto Login"), row);
    m_pAutoLoginCheckBox->setObjectName(QStringLiteral("rememberCheckBox"));
    KvLogic::setMyFixedHeight(m_pAutoLoginCheckBox, 16);
    m_pAutoLoginCheckBox->setToolTip(m_pAutoLoginCheckBox->text());

    auto* layout = new QHBoxLayout(row);
    KvLogic::setLayoutMarginsAndSpacing(layout, 0, 0, 0, 0, layout->spacing());
    layout->addWidget(m_pRememberCheckBox);
    layout->addStretch();
    layout->addWidget(m_pAutoLoginCheckBox);

    connect(m_pAutoLoginCheckBox, &QCheckBox::stateChanged, this, &LoginDlg::onAutoLoginStateChanged);
    connect(m_pRememberCheckBox, &QCheckBox::stateChanged, this, &LoginDlg::onRememberStateChanged);
}

// limit is in pixels and applies to both captions together. Widths of 130 and 90 make 220, within
// 240, so both stay whole although one is above 100. Widths of 150 and 100 make 250, so the first
// is cut to 100, while the second, not above 100, stays as it is.
void LoginDlg::elideCheckBoxes(int limit)
{
    // The font the style sheets give the boxes is known only once they are polished.
    m_pRememberCheckBox->ensurePolished();
    m_pAutoLoginCheckBox->ensurePolished();
    const QFontMetrics metrics = m_pRememberCheckBox->fontMetrics();
    const int together = metrics.horizontalAdvance(m_pRememberCheckBox->text()) +
                         metrics.horizontalAdvance(m_pAutoLoginCheckBox->text());
    if (together > limit) {
        setFontMetrics(m_pRememberCheckBox);
        setFontMetrics(m_pAutoLoginCheckBox);
    }
}

void LoginDlg::setFontMetrics(QCheckBox* checkBox)
{
    KV_ASSERT(checkBox, return);
    checkBox->ensurePolished();
    const QFontMetrics metrics(checkBox->font());
    const QString text = checkBox->text();
    const int textWidth = metrics.horizontalAdvance(text);
    if (textWidth > kCheckBoxTextLimit) {
        qCDebug(lcLogin) << "checkBox->text():" << text << "checkBox->width():" << checkBox->width()
                         << textWidth;
        // Replaces the caption itself, so a later call measures the shortened text. Set the full
        // caption again before calling this anew.
        checkBox->setText(metrics.elidedText(text, Qt::ElideRight, kCheckBoxTextLimit));
    }
    checkBox->setStyleSheet(QString::fromLatin1(kCheckBoxToolTipSheet));
}

void LoginDlg::buildLoginButton()
{
    m_pLoginBtn = new QPushButton(tr("Login"), this);
    m_pLoginBtn->setGeometry(575, 360, 240, 32);
    // Enter presses the dialog's default button, so it logs in from here until runFirstRunNext
    // hands that role to the security page's button.
    m_pLoginBtn->setDefault(true);
    m_pLoginBtn->setFocus();
    m_pLoginBtn->setStyleSheet(
        QString::fromLatin1(kLoginBtnSheet)
            .arg(SkinMgr::btnColor(), SkinMgr::hoverRedColor(), SkinMgr::btnTextColor()));
    connect(m_pLoginBtn, &QPushButton::clicked, this, &LoginDlg::onConnectBtnClicked);
}

void LoginDlg::buildWindowButtons()
{
    auto* closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setGeometry(824, 16, 20, 20);
    connect(closeBtn, &QPushButton::clicked, this, &LoginDlg::onCancelBtnClicked);

    auto* minBtn = new QPushButton(this);
    minBtn->setObjectName(QStringLiteral("minBtn"));
    minBtn->setGeometry(794, 16, 20, 20);
    connect(minBtn, &QPushButton::clicked, this, &QWidget::showMinimized);
}

// ---- Shared pieces -----------------------------------------------------------------

QString LoginDlg::passwordPattern()
{
    // Digits, ASCII letters and the punctuation the service accepts; 1 to 16 of them.
    return QStringLiteral(R"([0-9A-Za-z~!@#$%^&*()\-_=+\\|{}\[\];:'",<.>/?]{1,16})");
}

// %1 is the text and border colour while focused, %2 the text colour otherwise, %3 the background.
// The colours are read from the skin on each call, not cached.
QString LoginDlg::editSheet()
{
    return QStringLiteral(
               "QLineEdit{background: %3; border-radius: 2px; font-size: 12px; font-weight: 400;"
               " color: %2; line-height: 20px; }"
               "QLineEdit:focus{background: %3; border-radius: 2px; border: 1px solid %1; color: %1;"
               " font-size: 12px; font-weight: 400; line-height: 20px; }")
        .arg(SkinMgr::oneLevelTextColor(), SkinMgr::thirdLevelTextColor(), SkinMgr::loginLineEditColor());
}

QString LoginDlg::errorLabelSheet()
{
    return QStringLiteral("QLabel{ border: none; background: none; color: %1; font-size: 12px; }")
        .arg(SkinMgr::alarmRedColor());
}

// ---- Connect flow ------------------------------------------------------------------

void LoginDlg::onConnectBtnClicked()
{
    // The caption marks the first-run step: runFirstRunNext changes it to "Login" once the
    // password is accepted, and later clicks skip this branch. Code that sets the caption must
    // therefore use the same tr("Next"). The service is asked last, only when the first two tests
    // hold.
    if (m_pConfirmEdit && m_pLoginBtn->text() == tr("Next") && isFirstLogin()) {
        runFirstRunNext();
        return;
    }
    if (m_pUserEdit->text().isEmpty()) {
        m_pUserErrorLabel->setText(tr("Please enter the user name."));
        m_pUserEdit->setFocus();
        // Needed for the automatic login, for which the constructor disabled the button.
        m_pLoginBtn->setEnabled(true);
        return;
    }

    // Stays disabled during the call and the message boxes that follow. Every way out below has to
    // enable it again, or the user could not try a second time.
    m_pLoginBtn->setEnabled(false);
    LibWebCommMgr* session = kvLibWebCommMgr();
    QString message;
    // Preset so that it has a defined value even if the call doesn't write it; it is read only for
    // LOGIN_TOO_MANY_ATTEMPTS.
    int retryAfter = LibWebCommMgr::kNotLocked;
    const int result = session->userLogin(m_pUserEdit->text(), m_pPasswordEdit->text(), message, &retryAfter);
    if (result != LibWebCommMgr::LOGIN_SUCCESS) {
        QString text;
        if (result == LibWebCommMgr::LOGIN_UNREACHABLE)
            text = tr("Connection failed");
        else if (result == LibWebCommMgr::LOGIN_WRONG_USER_OR_PASSWORD)
            text = tr("Authenticate Failed,Please Check the User or Password");
        else if (result == LibWebCommMgr::LOGIN_TOO_MANY_ATTEMPTS)
            text = AttemptLimit::tooManyAttemptsText(retryAfter);
        else
            text = tr("Error") + QStringLiteral("!");
        // Logs the result code only, without the user name or the password.
        qCInfo(lcLogin) << "login refused, result" << result;
        KvMessageBox::information(this, text, tr("Information"), QMessageBox::Ok, QMessageBox::NoButton);
        m_pLoginBtn->setEnabled(true);
        return;
    }

    // Reached only after the service accepted the login, so a refused name or password is never
    // stored.
    writeParams();
    kvClientData()->Init();

    // The offer is made to a super administrator without security questions, and only while the
    // question page is closed; with the page already open, another login goes straight to
    // accept(). isHidden() tells whether the page itself was hidden, whether or not the dialog is
    // on screen.
    if (session->getUserType() == KV::USER_TYPE_SUPER_ADMINISTRATOR && !session->isSetSecurity() &&
        m_pSecurityPage->isHidden()) {
        const int answer =
            KvMessageBox::question(this,
                                   tr("To protect your account security, please set security "
                                      "questions to retrieve your account if you forget your "
                                      "password"),
                                   tr("Note"), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes) {
            // The user is logged in by now, but the dialog stays open for the questions, so
            // accept() isn't called here. Answering No falls through to it.
            m_pSecurityPage->show();
            m_pLoginBtn->setEnabled(true);
            return;
        }
    }
    m_pLoginBtn->setEnabled(true);
    accept();
}

// The automatic login takes the same path as a click, so a refusal shows the same messages and
// leaves the form ready for another try.
void LoginDlg::onTimerSingleShot()
{
    onConnectBtnClicked();
}

// Keeps the rule, together with onRememberStateChanged, that Auto Login is never checked without
// Remember Password. The two don't call each other endlessly: checking Auto Login checks Remember,
// whose slot then finds it checked and does nothing.
void LoginDlg::onAutoLoginStateChanged()
{
    if (m_pAutoLoginCheckBox->isChecked())
        m_pRememberCheckBox->setChecked(true);
}

void LoginDlg::onRememberStateChanged()
{
    if (!m_pRememberCheckBox->isChecked())
        m_pAutoLoginCheckBox->setChecked(false);
}

// ---- Closing and window handling ---------------------------------------------------

void LoginDlg::onCancelBtnClicked()
{
    if (m_bAllowCancel) {
        reject();
        return;
    }
    showNoPermission();
}

void LoginDlg::reject()
{
    if (!m_bAllowCancel) {
        showNoPermission();
        return;
    }
    // Calls the base class by name; a plain reject() would call this override again.
    QDialog::reject();
}

void LoginDlg::showNoPermission()
{
    KvLowerRightCornerMessageBox::success(this, tr("No permission"), tr("Note"), false);
}

void LoginDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // With a width of 860 a drag starts for x from 0 to 827; at 828 the strip of the window
    // buttons begins.
    if (event->button() == Qt::LeftButton && pos.x() < width() - kNoDragStripWidth) {
        m_dragPos = pos;
        m_bDragging = true;
    }
    QDialog::mousePressEvent(event);
}

void LoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the grabbed point under the cursor. With the dialog at (100, 100), grabbed at (50, 20)
    // and the cursor now at (60, 25) inside it, the dialog moves to (110, 105) and the cursor is
    // at (50, 20) again. The button is tested too, because mouse tracking also delivers moves with
    // no button held.
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(pos() + event->position().toPoint() - m_dragPos);
    QDialog::mouseMoveEvent(event);
}

void LoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}

// ---- Language and tool tips --------------------------------------------------------

void LoginDlg::onLanguageCurrentIndexChanged(int /*index*/)
{
    const QString code = m_pLanguageCombo->currentData().toString();
    ParamsMgr::setCurrentLanCode(code);
    // The order matters: the choice is stored, the translations are loaded, and only then are the
    // captions set again, since tr() answers with the translation installed at the time of the
    // call.
    LanguageMgr::init(m_pApp);
    onUpdateTextUI();
}

// pos is in global screen coordinates, as QToolTip::showText expects. Colour and text are passed
// in one arg() call, so a "%1" inside the text is not replaced.
void LoginDlg::onShowRedToolTip(QPoint pos, QString text)
{
    QToolTip::showText(pos, QString::fromLatin1(kToolTipHtml).arg(SkinMgr::defaultRedColor(), text), this);
}

void LoginDlg::onShowWhiteToolTip(QPoint pos, QString text)
{
    QToolTip::showText(pos, QString::fromLatin1(kToolTipHtml).arg(SkinMgr::oneLevelTextColor(), text), this);
}

#include "moc_LoginDlg.cpp"
