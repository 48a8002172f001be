#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The user's own new password, after the old one: the new one is held to the account
// password rules and typed twice before it is sent. The sender gives the service's code
// (0 changed, 2 wrong old password, 8 locked out for a while, 1 refused by the rules,
// anything else: not reached or failed).
class ChangePasswordDlg : public QDialog
{
    Q_OBJECT

public:
    using Sender = std::function<int(const QString& oldPassword, const QString& newPassword)>;
    explicit ChangePasswordDlg(Sender sender, QWidget* parent = nullptr);

    // The text shown for an entry the dialog does not send, or for the service's code;
    // empty when the entry may be sent.
    static QString entryProblem(const QString& oldPassword, const QString& newPassword,
                                const QString& confirm);
    static QString codeMessage(int code);

    QString message() const;

private:
    void onOk();
    void applySkin();

    Sender m_sender;
    QLineEdit* m_oldEdit = nullptr;
    QLineEdit* m_newEdit = nullptr;
    QLineEdit* m_confirmEdit = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_okBtn = nullptr;
};
