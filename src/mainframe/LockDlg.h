#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The screen lock: shows the logged-in user and closes only when that user's password
// is typed. No cancel button; Escape and closing the window are refused.
class LockDlg : public QDialog
{
    Q_OBJECT
public:
    explicit LockDlg(QWidget* parent);

    // Whether typed is the session's password. Runs in a time that does not depend on
    // where the texts differ; an empty password never matches.
    static bool isSessionPassword(const QString& typed, const QString& current);
    // The characters and length the password field admits.
    static const QString& passwordPattern();

    // Refused: the lock ends with accept() only.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void onUnlockBtnClicked();

private:
    void applyStyle();
    void buildIconAndTitle();
    void buildUserField();
    void buildPasswordField();
    void buildErrorLineAndButton();
    void onPasswordEdited(const QString& text);

    QLineEdit* m_pPasswordEdit = nullptr;
    QLabel* m_pErrorLabel = nullptr;
};
