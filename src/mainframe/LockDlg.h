#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;

// The screen lock: shows the logged-in user and closes only when that user's password
// is typed. No cancel button; Escape and closing the window are refused. The lock box
// lies in front of an opaque layer that covers the whole parent window, so nothing of
// the client can be read or clicked while it is locked; other windows can be covered too.
class LockDlg : public QDialog
{
    Q_OBJECT
public:
    explicit LockDlg(QWidget* parent);
    ~LockDlg() override;

    // Size of the lock box in front of the layer.
    static QSize boxSize();
    // The lock that is open, if any: prompts wait while it is.
    static LockDlg* current();

    // Lays an opaque layer over each window until the lock ends.
    void coverWindows(const QList<QWidget*>& windows);
    QFrame* box() const { return m_pBox; }

    // Whether typed is the session's password. Runs in a time that does not depend on
    // where the texts differ; an empty password never matches.
    static bool isSessionPassword(const QString& typed, const QString& current);
    // The characters and length the password field admits.
    static const QString& passwordPattern();

    // Refused: the lock ends with accept() only.
    void reject() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private slots:
    void onUnlockBtnClicked();

private:
    void applyStyle();
    void buildIconAndTitle();
    void buildUserField();
    void buildPasswordField();
    void buildErrorLineAndButton();
    void onPasswordEdited(const QString& text);
    void coverParent();
    void removeCovers();

    QFrame* m_pBox = nullptr;
    QList<QPointer<QWidget>> m_covers;

    QLineEdit* m_pPasswordEdit = nullptr;
    QLabel* m_pErrorLabel = nullptr;
};
