/*
 * Checks a typed password change locally, passes it to a caller-supplied function and turns the
 * returned code into a message. OK runs onOk(), which asks entryProblem() first, calls the sender
 * only when that returns an empty string, and closes the dialog only on code 0. On another outcome
 * the dialog stays open with the reason in its message label, so the user can correct the entry
 * and press OK again.
 */
#include "mainframe/ChangePasswordDlg.h"

#include "SkinMgr.h"
#include "common/PasswordRules.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edit belongs to parent, which deletes it. The echo mode only masks what is displayed; text()
// still returns the typed characters, which onOk() relies on.
QLineEdit* passwordEdit(QWidget* parent, const QString& objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

ChangePasswordDlg::ChangePasswordDlg(Sender sender, QWidget* parent)
    : QDialog(parent), m_sender(std::move(sender))
{
    // This name, messageLabel and okBtn are selectors of the style sheet in applySkin(); renaming
    // one here alone drops its styling.
    setObjectName(QStringLiteral("changePasswordDlg"));
    setWindowTitle(tr("Change password"));
    m_oldEdit = passwordEdit(this, QStringLiteral("oldPasswordEdit"));
    m_newEdit = passwordEdit(this, QStringLiteral("newPasswordEdit"));
    m_confirmEdit = passwordEdit(this, QStringLiteral("confirmPasswordEdit"));
    auto* rule = new QLabel(tr("8 to 16 characters, with a letter and a digit or special character."), this);
    rule->setWordWrap(true);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Old password"), m_oldEdit);
    form->addRow(tr("New password"), m_newEdit);
    form->addRow(tr("Confirm password"), m_confirmEdit);
    form->addRow(QString(), rule);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okBtn = buttons->button(QDialogButtonBox::Ok);
    m_okBtn->setObjectName(QStringLiteral("okBtn"));
    m_okBtn->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelBtn"));
    // Plain text buttons, as in the client's other dialogs (some styles add icons).
    m_okBtn->setIcon(QIcon());
    buttons->button(QDialogButtonBox::Cancel)->setIcon(QIcon());
    // Connected to onOk() rather than accept(), so that OK does not by itself close the dialog;
    // Cancel goes straight to reject() and sends nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordDlg::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    applySkin();
}

void ChangePasswordDlg::applySkin()
{
    // The client's dark dialog colours with a 1 px border, so the box reads as part of it.
    setStyleSheet(
        QStringLiteral("QDialog#changePasswordDlg{background:%1;border:1px solid %2;}"
                       "QLabel{color:%3;background:transparent;}"
                       "QLabel#messageLabel{color:%4;}"
                       "QLineEdit{background:%5;color:%3;border:1px solid %2;border-radius:2px;"
                       "min-height:28px;padding:0 6px;}"
                       "QPushButton{min-width:80px;min-height:28px;border-radius:4px;border:1px solid %2;"
                       "color:%3;background:transparent;}"
                       "QPushButton#okBtn{background:%6;color:%7;border:none;}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor(),
                 SkinMgr::alarmRedColor(), SkinMgr::lineEditColor(), SkinMgr::btnColor(),
                 SkinMgr::btnTextColor()));
}

// The first failing check wins: an empty old password is reported before a new one that breaks the
// rules, and the comparison with the confirmation comes last.
QString ChangePasswordDlg::entryProblem(const QString& oldPassword, const QString& newPassword,
                                        const QString& confirm)
{
    if (oldPassword.isEmpty())
        return tr("Enter the old password.");
    if (!passwordMeetsRules(newPassword))
        return tr("8 to 16 characters, with a letter and a digit or special character.");
    if (newPassword != confirm)
        return tr("The passwords do not match.");
    return QString();
}

// Code 0 gives an empty string, though onOk() accepts on 0 before asking for a text. The -1 of a
// missing sender lands in the default branch.
QString ChangePasswordDlg::codeMessage(int code)
{
    switch (code) {
    case 0:
        return QString();
    case 1:
        return tr("8 to 16 characters, with a letter and a digit or special character.");
    case 2:
        return tr("The old password is wrong.");
    case 8:
        return tr("Too many wrong passwords. Try again later.");
    default:
        return tr("The password could not be changed.");
    }
}

QString ChangePasswordDlg::message() const
{
    return m_message->text();
}

void ChangePasswordDlg::onOk()
{
    const QString problem = entryProblem(m_oldEdit->text(), m_newEdit->text(), m_confirmEdit->text());
    if (!problem.isEmpty()) {
        m_message->setText(problem);
        return;
    }
    // The sender runs inside the click handler, so the dialog waits here for its result. Calling
    // an empty std::function would throw, hence the test.
    const int code = m_sender ? m_sender(m_oldEdit->text(), m_newEdit->text()) : -1;
    if (code == 0) {
        accept();
        return;
    }
    m_message->setText(codeMessage(code));
    // Only code 2 empties the old password, so an immediate second OK stops at entryProblem();
    // after other failures the three entries stay for another try.
    if (code == 2)
        m_oldEdit->clear();
}

#include "moc_ChangePasswordDlg.cpp"
