/*
 * Turns the main page into the first-run page, rates the password as it is typed and creates the
 * super administrator. Each change of the password goes through updateStrength, which ticks the
 * two rule boxes and colours the strength bars. runFirstRunNext later reads those boxes as the
 * verdict and, if both are ticked, opens the security-question page without contacting the
 * service. The account itself is made in createAndLogInSuperUser, which takes the name and
 * password from the same edits and logs in with them.
 */
#include "login/LoginDlg.h"

#include "ClientData.h"
#include "KvAssert.h"
#include "KvLogic.h"
#include "KvMessageBox.h"
#include "LibWebCommMgr.h"
#include "LineEditEventFilter.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "common/PasswordRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

// The first-run page (creating the super administrator) and the password rules with
// their strength meter, which the password-reset page shares.

namespace {

constexpr int kBarWidth = 65;
constexpr int kBarHeight = 4;

} // namespace

// Reuses the name and password edits of the main page, so initUI must have run. It adds the
// strength bars, the confirmation edit and the password rules below them.
void LoginDlg::firstLoginUI()
{
    m_pUserEdit->setText(QStringLiteral("admin"));
    // Fixes the name of the first account; createAndLogInSuperUser reads it from this edit.
    m_pUserEdit->setEnabled(false);
    m_pUserEdit->setStyleSheet(
        QStringLiteral("QLineEdit{background: rgba(255, 255, 255, 0.05); border-radius: 2px; color: %1;}")
            .arg(SkinMgr::thirdLevelTextColor()));

    m_pFirstRunTitle = new QLabel(tr("Create Super Administrator"), this);
    m_pFirstRunTitle->setToolTip(m_pFirstRunTitle->text());
    m_pFirstRunTitle->setGeometry(574, 60, 280, 22);
    m_pFirstRunTitle->setStyleSheet(
        QStringLiteral("QLabel{font-weight: 600; font-size: 15px; line-height: 20px;}"));

    // Fits between the password edit, which ends at 193 + 32 = 225, and the confirmation edit,
    // which starts at 249.
    createStrengthBars(this, QRect(574, 234, 240, 6), 0);

    m_pConfirmEdit = createPasswordEdit(this, QRect(574, 249, 240, 32), tr("Please comfirm the password"),
                                        QPoint(214, 8), {});
    m_pConfirmEdit->installEventFilter(new LineEditEventFilter(m_pConfirmEdit));

    m_pMismatchLabel = new QLabel(this);
    m_pMismatchLabel->setGeometry(574, 281, 240, 30);
    m_pMismatchLabel->setStyleSheet(errorLabelSheet());

    m_pLengthRuleBox = createRuleBox(this, QRect(575, 314, 16, 16));
    m_pMixRuleBox = createRuleBox(this, QRect(575, 340, 16, 16));

    m_pLengthRuleLabel = new QLabel(tr("8 to 16 characters"), this);
    m_pLengthRuleLabel->setToolTip(m_pLengthRuleLabel->text());
    m_pLengthRuleLabel->setGeometry(600, 312, 215, 20);
    m_pLengthRuleLabel->setStyleSheet(ruleLabelSheet(SkinMgr::secondLevelTextColor()));

    m_pMixRuleLabel = new QLabel(mixRuleText(), this);
    m_pMixRuleLabel->setToolTip(m_pMixRuleLabel->text());
    m_pMixRuleLabel->setGeometry(600, 340, 215, 70);
    m_pMixRuleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pMixRuleLabel->setWordWrap(true);
    m_pMixRuleLabel->setStyleSheet(ruleLabelSheet(SkinMgr::secondLevelTextColor()));

    // Connected after the bars, boxes and labels exist, because the slot writes to them.
    connect(m_pPasswordEdit, &QLineEdit::textChanged, this, &LoginDlg::updateStrength);
    // Tab order follows creation, and the confirmation edit is created after the main page's check
    // boxes and buttons. Without this line Tab would visit those first.
    setTabOrder(m_pPasswordEdit, m_pConfirmEdit);
}

// Stores the new bars in m_pStrengthBar1 to 3, so a second call replaces the pointers and
// updateStrength then colours only the latest set. Three bars of 65 with gaps of 1 take 197
// pixels; the stretch fills the rest of the row.
QWidget* LoginDlg::createStrengthBars(QWidget* parent, const QRect& geometry, int margin)
{
    auto* bars = new QWidget(parent);
    bars->setGeometry(geometry);
    auto* layout = new QHBoxLayout(bars);
    KvLogic::setLayoutMarginsAndSpacing(layout, margin, margin, margin, margin, 1);
    for (QLabel** bar : {&m_pStrengthBar1, &m_pStrengthBar2, &m_pStrengthBar3}) {
        *bar = new QLabel(bars);
        KvLogic::setMyFixedSize(*bar, kBarWidth, kBarHeight);
        layout->addWidget(*bar);
    }
    layout->addStretch();
    resetStrengthBars();
    return bars;
}

QCheckBox* LoginDlg::createRuleBox(QWidget* parent, const QRect& geometry)
{
    auto* box = new QCheckBox(parent);
    // The box only displays a result: the user can't click it, while setChecked still works from
    // code.
    box->setEnabled(false);
    box->setGeometry(geometry);
    box->setStyleSheet(ruleBoxSheet());
    return box;
}

QString LoginDlg::ruleBoxSheet()
{
    return SkinMgr::patchSkinPaths(
        QStringLiteral("QCheckBox::indicator:unchecked { "
                       "image: url(./skin/client/default/MainFrame/Login/login_password_uncheck.png);}"
                       "QCheckBox::indicator:checked{ image: "
                       "url(./skin/client/custom_color/green/login_password_check.png);} "));
}

QString LoginDlg::mixRuleText()
{
    return tr(
        "At least two of uppercase letters, lowercase letters, numbers, and punctuation marks are required.");
}

QString LoginDlg::passwordRuleMessage()
{
    return tr(
        "The length of the password is 8-16 digits, and only two or more combinations of numbers, "
        "lowercase letters, uppercase letters, and special characters (~!@#$%^&*-_+=|;:,./?) can be used.");
}

QString LoginDlg::ruleLabelSheet(const QString& color)
{
    return QStringLiteral("QLabel{font-size: 12px;color: %1;line-height: 17px;}").arg(color);
}

void LoginDlg::setRuleLabelColor(QLabel* label, bool holds)
{
    label->setStyleSheet(
        ruleLabelSheet(holds ? SkinMgr::oneLevelTextColor() : SkinMgr::secondLevelTextColor()));
}

void LoginDlg::resetStrengthBars()
{
    const QString empty =
        QStringLiteral("QLabel{background-color: %1}").arg(SkinMgr::pssawordStrengthColor());
    for (QLabel* bar : {m_pStrengthBar1, m_pStrengthBar2, m_pStrengthBar3}) {
        // Bars that haven't been created are skipped, so this may be called before there are any.
        if (bar)
            bar->setStyleSheet(empty);
    }
}

// Returns the strength level and, as a side effect, brings the rule boxes up to date, which
// runFirstRunNext depends on. Without the boxes it still returns the level.
int LoginDlg::checkPasswordStrength(const QString& password)
{
    KV_ASSERT(m_pLengthRuleBox && m_pMixRuleBox, return passwordStrength(password));
    if (password.isEmpty()) {
        m_pLengthRuleBox->setChecked(false);
        m_pMixRuleBox->setChecked(false);
        return PasswordEmpty;
    }
    const PasswordCheck check = checkPassword(password);
    m_pLengthRuleBox->setChecked(check.lengthRule);
    setRuleLabelColor(m_pLengthRuleLabel, check.lengthRule);
    m_pMixRuleBox->setChecked(check.mixRule);
    setRuleLabelColor(m_pMixRuleLabel, check.mixRule);
    return check.strength;
}

void LoginDlg::updateStrength(QString password)
{
    const int level = checkPasswordStrength(password);
    // Clears all three first, so that bars lit for a stronger password go out when it gets weaker.
    // Level 2 then colours the first two bars and leaves the third empty; a level above 3 stops at
    // the last bar.
    resetStrengthBars();
    const QString coloured = QStringLiteral("QLabel{background-color: %1;}").arg(strengthBarColor(level));
    const QList<QLabel*> bars{m_pStrengthBar1, m_pStrengthBar2, m_pStrengthBar3};
    for (int i = 0; i < level && i < bars.size(); ++i) {
        if (bars.at(i))
            bars.at(i)->setStyleSheet(coloured);
    }
}

void LoginDlg::runFirstRunNext()
{
    if (m_pUserEdit->text().isEmpty()) {
        m_pUserEdit->setFocus();
        m_pUserErrorLabel->setText(tr("Please enter the user name."));
        return;
    }
    // Two empty edits count as equal here; they are stopped below, because an empty password
    // leaves both rule boxes unticked.
    if (m_pPasswordEdit->text() != m_pConfirmEdit->text()) {
        m_pConfirmEdit->setFocus();
        m_pMismatchLabel->setText(tr("Password is not matched!"));
        m_pMismatchLabel->show();
        return;
    }
    m_pMismatchLabel->hide();
    m_pMismatchLabel->clear();

    if (m_pLengthRuleBox->isChecked() && m_pMixRuleBox->isChecked()) {
        m_pSecurityPage->show();
        m_pAnswerEdit1->setFocus();
        // Enter now goes to the question page's button. The new caption of the login button also
        // ends the first-run branch in onConnectBtnClicked.
        m_pSecurityBtn->setDefault(true);
        m_pLoginBtn->setText(tr("Login"));
        return;
    }
    KvMessageBox::critical(this, passwordRuleMessage(), tr("Information"), QMessageBox::Ok);
}

// When this returns false, a message box has already told the user why, and the call can be
// repeated.
bool LoginDlg::createAndLogInSuperUser()
{
    LibWebCommMgr* session = kvLibWebCommMgr();
    const QString user = m_pUserEdit->text();
    const QString password = m_pPasswordEdit->text();
    if (!m_bSuperUserCreated) {
        if (!session->addSuperUser(user, password)) {
            KvMessageBox::critical(this, tr("Add user failed!"), tr("Information"), QMessageBox::Ok);
            return false;
        }
        // Set before the login is tried. If the service then can't be reached, the next call skips
        // addSuperUser and goes straight to userLogin.
        m_bSuperUserCreated = true;
    }

    QString message;
    const int result = session->userLogin(user, password, message);
    if (result == LibWebCommMgr::LOGIN_SUCCESS) {
        // The same two steps, in the same order, as after a normal login in onConnectBtnClicked.
        writeParams();
        kvClientData()->Init();
    } else if (result == LibWebCommMgr::LOGIN_UNREACHABLE) {
        KvMessageBox::critical(this, tr("Connection failed"), tr("Information"), QMessageBox::Ok);
        return false;
    } else {
        qCWarning(lcLogin) << "login after creating the super administrator refused, result" << result;
    }
    return true;
}
