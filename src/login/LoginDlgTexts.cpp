#include "login/LoginDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Retranslation of every page after a change of language.

namespace {

// After a change of language the check-box row leaves a little room for the longer
// texts of other languages.
constexpr int kRetranslatedCheckBoxLimit = 220;

} // namespace

void LoginDlg::onUpdateTextUI()
{
    retranslateMainPage();
    // The pages of the mode the dialog was built for: the reset overlay exists only when
    // a super administrator existed, the first-run title only when none did.
    if (m_pForgetWidget)
        retranslateResetOverlay();
    else if (m_pFirstRunTitle)
        retranslateFirstRun();
    retranslateSecurityPage();

    m_pRememberCheckBox->setToolTip(m_pRememberCheckBox->text());
    m_pAutoLoginCheckBox->setToolTip(m_pAutoLoginCheckBox->text());
    elideCheckBoxes(kRetranslatedCheckBoxLimit);
}

void LoginDlg::retranslateMainPage()
{
    m_pUserEdit->setPlaceholderText(tr("User Name"));
    m_pPasswordEdit->setPlaceholderText(tr("Password"));
    m_pRememberCheckBox->setText(tr("Remember Password"));
    m_pAutoLoginCheckBox->setText(tr("Auto Login"));
    m_pLoginBtn->setText(tr("Login"));
    if (m_pSecurityBtn)
        m_pSecurityBtn->setText(tr("Login"));
    if (m_pLengthRuleLabel) {
        m_pLengthRuleLabel->setText(tr("8 to 16 characters"));
        m_pLengthRuleLabel->setToolTip(m_pLengthRuleLabel->text());
    }
    if (m_pMixRuleLabel) {
        m_pMixRuleLabel->setText(mixRuleText());
        m_pMixRuleLabel->setToolTip(m_pMixRuleLabel->text());
    }
}

void LoginDlg::retranslateResetOverlay()
{
    m_pForgetBtn->setText(tr("Forget password"));
    m_pResetTitle->setText(tr("Reset Password"));
    m_pStepLabel1->setText(tr("Verify Identification"));
    m_pStepLabel2->setText(tr("Set New Password"));
    m_pStepLabel3->setText(tr("Reset Successful"));
    m_pOkBtn->setText(tr("OK"));
    for (QLineEdit* answer : {m_pResetAnswer1, m_pResetAnswer2, m_pResetAnswer3})
        answer->setPlaceholderText(tr("Please enter the answer"));
    m_pNewPasswordEdit->setPlaceholderText(tr("Password"));
    m_pNewConfirmEdit->setPlaceholderText(tr("Please comfirm the password"));
    fillStoredQuestions();
}

void LoginDlg::retranslateFirstRun()
{
    m_pFirstRunTitle->setText(tr("Create Super Administrator"));
    m_pFirstRunTitle->setToolTip(m_pFirstRunTitle->text());
    m_pLoginBtn->setText(tr("Next"));
    m_pConfirmEdit->setPlaceholderText(tr("Please comfirm the password"));
}

void LoginDlg::retranslateSecurityPage()
{
    if (!m_pSecurityPage)
        return;
    m_pSecurityTitle->setText(tr("Password protection"));
    // The answers' placeholders follow the language in both modes, so that no page keeps
    // a text of the previous language.
    for (QLineEdit* answer : {m_pAnswerEdit1, m_pAnswerEdit2, m_pAnswerEdit3})
        answer->setPlaceholderText(tr("Please enter the answer"));
    fillQuestionCombos();
}
