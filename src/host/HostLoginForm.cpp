/*
 * Builds the login dialog and keeps its two modes, logging in and creating the administrator, in
 * step with m_bCreate and m_adminName. A click on the button only emits submitted(); the receiver
 * is expected to fetch the input with takeCredentials() and to report a failure through
 * showError(). Since taking the credentials empties the password field, each further attempt needs
 * the password typed again.
 */
#include "HostLoginForm.h"

#include "ParamsMgr.h"
#include "SkinMgr.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

HostLoginForm::HostLoginForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hostLoginForm"));
    setWindowTitle(kvParamsMgr()->appName());

    m_pHintLabel = new QLabel(this);
    m_pHintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_pHintLabel->setWordWrap(true);
    m_pUserEdit = new QLineEdit(this);
    m_pUserEdit->setObjectName(QStringLiteral("userEdit"));
    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pLoginBtn = new QPushButton(this);
    m_pLoginBtn->setObjectName(QStringLiteral("loginBtn"));
    // As the default button it also answers the Return key in either field.
    m_pLoginBtn->setDefault(true);
    m_pErrorLabel = new QLabel(this);
    m_pErrorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_pErrorLabel->setWordWrap(true);
    m_pErrorLabel->hide();

    // Created without a parent; addLayout() below hands it to the dialog's layout.
    auto* fields = new QFormLayout;
    fields->addRow(tr("User name"), m_pUserEdit);
    fields->addRow(tr("Password"), m_pPasswordEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pHintLabel);
    layout->addLayout(fields);
    layout->addWidget(m_pErrorLabel);
    layout->addWidget(m_pLoginBtn);
    setMinimumWidth(360);
    // The seven colours go into one arg() call, numbered by position, so %2 serves both labels and
    // input text. They are read once, when the form is built.
    setStyleSheet(
        QStringLiteral("QDialog#hostLoginForm{background-color: %1;}"
                       "QLabel{color: %2;}"
                       "QLineEdit{background-color: %3; color: %2; border: 1px solid %4; padding: 4px;}"
                       "QPushButton#loginBtn{background-color: %5; color: %6; border: none; padding: 6px;}"
                       "QLabel#errorLabel{color: %7;}")
            .arg(kvSkinMgr()->dlgBackgroundColor(), kvSkinMgr()->oneLevelTextColor(),
                 kvSkinMgr()->loginLineEditColor(), kvSkinMgr()->dlgBorderColor(), kvSkinMgr()->btnColor(),
                 kvSkinMgr()->btnTextColor(), kvSkinMgr()->alarmRedColor()));

    connect(m_pLoginBtn, &QPushButton::clicked, this, &HostLoginForm::submitted);
    // Fills the button and the hint for the initial mode, plain login.
    updateTexts();
}

HostLoginForm::~HostLoginForm()
{
    m_pPasswordEdit->clear();
}

void HostLoginForm::setCreateAdministrator(bool create, const QString& adminName)
{
    // Both members are set before updateTexts(), which builds the texts from them.
    m_bCreate = create;
    m_adminName = adminName;
    if (create)
        m_pUserEdit->setText(adminName);
    // Leaving the create mode makes the field editable again but keeps the name in it.
    m_pUserEdit->setReadOnly(create);
    updateTexts();
}

// In create mode the given name is ignored, since the administrator's is fixed. The focus goes to
// the first field that still needs input: the user name if empty, otherwise the password.
void HostLoginForm::setUserName(const QString& user)
{
    if (!m_bCreate)
        m_pUserEdit->setText(user);
    (m_pUserEdit->text().isEmpty() ? m_pUserEdit : m_pPasswordEdit)->setFocus();
}

void HostLoginForm::showError(const QString& text)
{
    m_pErrorLabel->setText(text);
    m_pErrorLabel->setVisible(!text.isEmpty());
    m_pPasswordEdit->setFocus();
}

QString HostLoginForm::errorText() const
{
    return m_pErrorLabel->text();
}

HostCredentials HostLoginForm::takeCredentials()
{
    // Blanks around the user name are dropped, but the password is taken exactly as typed because
    // blanks may belong to it.
    HostCredentials credentials{m_pUserEdit->text().trimmed(), m_pPasswordEdit->text()};
    m_pPasswordEdit->clear();
    return credentials;
}

void HostLoginForm::updateTexts()
{
    m_pLoginBtn->setText(m_bCreate ? tr("Create administrator") : tr("Log in"));
    m_pHintLabel->setText(m_bCreate ? tr("This system has no administrator yet. Choose the password of "
                                         "the administrator \"%1\".")
                                          .arg(m_adminName)
                                    : tr("Log in to the local service."));
}
