#pragma once

#include "HostCredentials.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The host's small login form: user name, password (echoed as dots), one button and an
// error line. It does not log in itself: the button emits submitted(), the host tries the
// credentials and either accepts the form or shows an error in it. On a system without a
// super administrator it creates one: the user name is fixed to the administrator's and
// the button reads "Create administrator".
//
// Object names for tests: "hostLoginForm", "userEdit", "passwordEdit", "loginBtn",
// "errorLabel", "hintLabel".
class HostLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit HostLoginForm(QWidget* parent = nullptr);
    ~HostLoginForm() override;

    // Switches between logging in and creating the administrator adminName.
    void setCreateAdministrator(bool create, const QString& adminName);
    bool isCreateAdministrator() const { return m_bCreate; }

    void setUserName(const QString& user);
    // Shows text on the error line (hidden when text is empty) and gives the password
    // field the focus again.
    void showError(const QString& text);
    QString errorText() const;

    // The credentials typed; the password field is emptied.
    HostCredentials takeCredentials();

signals:
    void submitted();

private:
    void updateTexts();

    QLabel* m_pHintLabel = nullptr;
    QLineEdit* m_pUserEdit = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
    QPushButton* m_pLoginBtn = nullptr;
    QLabel* m_pErrorLabel = nullptr;
    QString m_adminName;
    bool m_bCreate = false;
};
