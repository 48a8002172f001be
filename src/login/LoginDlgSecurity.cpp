#include "login/LoginDlg.h"

#include "ClientData.h"
#include "KvLogic.h"
#include "KvMessageBox.h"
#include "LibWebCommMgr.h"
#include "LineEditEventFilter.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "login/AttemptLimit.h"
#include "login/SecurityQuestions.h"
#include "login/widgets/CircleWidget.h"
#include "login/widgets/CustomListView.h"
#include "login/widgets/LineWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

// The security-question page and the three-step password-reset overlay.

namespace {

constexpr int kResetDoneDelayMs = 500;

// %1 is the background of the opened list, %2 the text colour, %3 the background of the closed box
// and of the hovered or selected item. The selectors match by object name, so a box without the
// name "securityQuestion" gets none of this.
const char* const kQuestionSheet =
    "LoginDlg #securityQuestion{ background: %3; border: none; border-radius: 2px; font-size: 13px; color: "
    "%2;"
    " padding: 0px 8px; }"
    "LoginDlg #securityQuestion::drop-down{ subcontrol-origin: padding; subcontrol-position: center right;"
    " width: 20px; border: none; }"
    "LoginDlg #securityQuestion QAbstractItemView{ background: %1; border: none; outline: 0px; color: %2;"
    " font-size: 13px; }"
    "LoginDlg #securityQuestion QAbstractItemView::item{ height: 32px; }"
    "LoginDlg #securityQuestion QAbstractItemView::item:hover,"
    " LoginDlg #securityQuestion QAbstractItemView::item:selected{ background: %3; }";

// There is no %2 here. Each arg() call replaces the lowest marker still left, so the first call
// fills %1 and the second fills %3.
const char* const kSecurityBtnSheet = "QPushButton{ background: %1; border-radius: 16px; font-size: 13px;"
                                      " font-weight: 400; line - height: 18px; color:%3;}";

// %1 is the normal background, %2 the one under the mouse, %3 the text colour.
const char* const kOkBtnSheet =
    "QPushButton{background: %1;border-radius: 16px; font-size: 12px;color: %3; }"
    "QPushButton:hover, QPushButton::pressed{ background-color: %2; border-radius: 16px; font-size: 12px;"
    " color: %3; }";

const char* const kStepLabelSheet =
    "QLabel{font-weight: 400; font-size: 13px; color: %1; line-height: 18px; text-align: center;}";

// Clears an error line as soon as its field gets a text again.
void clearOnTyping(QLineEdit* edit, QLabel* error)
{
    // The label is the context object of the connection, so Qt drops the connection when the label
    // is destroyed and the captured pointer is not used afterwards. An emptied field leaves the
    // error standing; code that clears a field must clear its label as well.
    QObject::connect(edit, &QLineEdit::textChanged, error, [error](const QString& text) {
        if (!text.isEmpty() && !error->text().isEmpty())
            error->clear();
    });
}

} // namespace

QString LoginDlg::backButtonSheet()
{
    return SkinMgr::patchSkinPaths(QStringLiteral(
        "QPushButton{ border-image: url(./skin/client/default/MainFrame/Login/page_last_nor.png);}"
        "QPushButton:pressed{background:#666666;}"));
}

// ---- Question page -----------------------------------------------------------------

void LoginDlg::initSecurityUI()
{
    // Built hidden as a child of the dialog; runFirstRunNext() shows it once the password is
    // accepted.
    m_pSecurityPage = new QWidget(this);
    // Right of the illustration (not over its edge) down to the dialog's bottom, so the
    // page covers the login page's panel exactly.
    m_pSecurityPage->setGeometry(kSecurityPageArea);
    // The QWidget selector also reaches the children of the page, so a field that needs another
    // background sets its own sheet.
    m_pSecurityPage->setStyleSheet(
        QStringLiteral("QWidget{background-color: %1;}").arg(SkinMgr::themeColor()));
    m_pSecurityPage->hide();

    m_pSecurityTitle = new QLabel(tr("Password protection"), m_pSecurityPage);
    // The title is placed by hand and is not part of the layout. It shares the row with the back
    // button, which the layout puts at x 15 to 39, so the title starts right of it at 46.
    m_pSecurityTitle->setGeometry(46, 10, 260, 32);
    m_pSecurityTitle->setStyleSheet(
        QStringLiteral("QLabel{font-weight: 600; font-size: 20px; line-height: 22px; text-align: left;}"));

    auto* backBtn = new QPushButton(m_pSecurityPage);
    KvLogic::setMyFixedSize(backBtn, 24, 24);
    backBtn->setStyleSheet(backButtonSheet());
    connect(backBtn, &QPushButton::clicked, this, [this] {
        // Only hides the page: chosen questions and typed answers are still there when it is
        // opened again. The login button takes back the text and the default role that
        // runFirstRunNext() had changed.
        m_pSecurityPage->hide();
        m_pLoginBtn->setText(tr("Next"));
        m_pLoginBtn->setDefault(true);
        m_pLoginBtn->setFocus();
    });

    auto* layout = new QVBoxLayout(m_pSecurityPage);
    // Side margins of 15 leave 320 - 30 = 290 pixels of the page, exactly the fixed width of the
    // boxes, answers and error lines.
    KvLogic::setLayoutMarginsAndSpacing(layout, 15, 0, 15, 0, 5);
    layout->addSpacing(12);
    layout->addWidget(backBtn, 0, Qt::AlignLeft);
    layout->addSpacing(27);
    buildSecurityFields(m_pSecurityPage, layout);
    layout->addSpacing(20);

    m_pSecurityBtn = new QPushButton(tr("Login"), m_pSecurityPage);
    KvLogic::setMyFixedSize(m_pSecurityBtn, 240, 32);
    m_pSecurityBtn->setStyleSheet(
        QString::fromLatin1(kSecurityBtnSheet).arg(SkinMgr::btnColor()).arg(SkinMgr::btnTextColor()));
    connect(m_pSecurityBtn, &QPushButton::clicked, this, &LoginDlg::onSetSecuritytBtnClicked);
    layout->addWidget(m_pSecurityBtn, 0, Qt::AlignHCenter);
}

// Adds three blocks of question box, answer and error line to the layout and stores them in the
// members. The arrays hold the addresses of the members, so index k means the same block in all
// three.
void LoginDlg::buildSecurityFields(QWidget* page, QVBoxLayout* layout)
{
    const QString comboSheet =
        QString::fromLatin1(kQuestionSheet)
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::oneLevelTextColor(), SkinMgr::loginLineEditColor());
    const QString answerSheet =
        QStringLiteral("QLineEdit{background: %1; border-radius: 2px;}").arg(SkinMgr::loginLineEditColor());
    QComboBox** combos[] = {&m_pQuestionCombo1, &m_pQuestionCombo2, &m_pQuestionCombo3};
    QLineEdit** answers[] = {&m_pAnswerEdit1, &m_pAnswerEdit2, &m_pAnswerEdit3};
    QLabel** errors[] = {&m_pAnswerError1, &m_pAnswerError2, &m_pAnswerError3};
    for (int k = 0; k < 3; ++k) {
        auto* combo = new QComboBox(page);
        KvLogic::setMyFixedSize(combo, 290, 32);
        // Must match the #securityQuestion selector in kQuestionSheet.
        combo->setObjectName(QStringLiteral("securityQuestion"));
        // The box takes ownership of the view, so it needs no parent here.
        combo->setView(new CustomListView());
        combo->setStyleSheet(comboSheet);
        *combos[k] = combo;

        auto* answer = new QLineEdit(page);
        KvLogic::setMyFixedSize(answer, 290, 32);
        answer->setPlaceholderText(tr("Please enter the answer"));
        answer->setStyleSheet(answerSheet);
        *answers[k] = answer;

        auto* error = new QLabel(page);
        // As wide as its answer, inside the page.
        KvLogic::setMyFixedSize(error, 290, 12);
        error->setStyleSheet(errorLabelSheet());
        *errors[k] = error;
        clearOnTyping(answer, error);

        layout->addWidget(combo);
        layout->addWidget(answer);
        layout->addWidget(error);
    }
    fillQuestionCombos();
    // Connected after the boxes are filled, so the handler first runs on a real change. k is
    // captured by value because the loop variable is gone by the time the signal arrives.
    for (int k = 0; k < 3; ++k)
        connect(*combos[k], &QComboBox::currentIndexChanged, this, [this, k] { onQuestionChanged(k); });
}

// Gives every box the full list of questions and starts them at items 0, 1 and 2, so the three
// differ from the beginning. Calling it again discards the user's choice and returns to these
// items.
void LoginDlg::fillQuestionCombos()
{
    const QStringList questions = securityQuestionTexts();
    int item = 0;
    for (QComboBox* combo : {m_pQuestionCombo1, m_pQuestionCombo2, m_pQuestionCombo3}) {
        // clear() and addItems() change the current index. Unblocked, they would call
        // onQuestionChanged() while other boxes are still empty or hold their old items.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(questions);
        combo->setCurrentIndex(item++);
    }
}

// Keeps the three questions different after the user picked one: distinctQuestions() gets the
// three current indexes and the number of the changed box, and its result is written to the other
// two.
void LoginDlg::onQuestionChanged(int changedBox)
{
    QComboBox* combos[] = {m_pQuestionCombo1, m_pQuestionCombo2, m_pQuestionCombo3};
    const QuestionIndexes shown{combos[0]->currentIndex(), combos[1]->currentIndex(),
                                combos[2]->currentIndex()};
    const QuestionIndexes wanted = distinctQuestions(shown, changedBox);
    for (int k = 0; k < 3; ++k) {
        // The box just changed is left alone, so the user's own choice stands and the others give
        // way.
        if (k == changedBox)
            continue;
        // Without the block, setting this index would emit the signal again and re-enter this
        // method with another box as the changed one.
        const QSignalBlocker blocker(combos[k]);
        combos[k]->setCurrentIndex(wanted[k]);
    }
}

// Accepts the dialog only when every step went through. Otherwise the page stays open with its
// entries, and the button can be pressed again.
void LoginDlg::onSetSecuritytBtnClicked()
{
    // A super administrator this dialog created counts as still to be created: the retry
    // then logs it in again, whatever failed after the creation.
    if (setSecurityQuestion(isFirstLogin() || m_bSuperUserCreated))
        accept();
}

// Stores the three answers, after creating and logging in the super administrator if asked to.
// Returns true only when the service took the answers.
bool LoginDlg::setSecurityQuestion(bool createSuperUser)
{
    const QLineEdit* answers[] = {m_pAnswerEdit1, m_pAnswerEdit2, m_pAnswerEdit3};
    QLabel* errors[] = {m_pAnswerError1, m_pAnswerError2, m_pAnswerError3};
    // Checked before anything is sent, so a forgotten answer cannot leave a new account without
    // its questions. The first empty field ends the check; later ones are reported on the next
    // press.
    for (int k = 0; k < 3; ++k) {
        if (answers[k]->text().isEmpty()) {
            errors[k]->setText(tr("The answer cannot be empty"));
            return false;
        }
    }
    if (createSuperUser && !createAndLogInSuperUser())
        return false;

    const QComboBox* combos[] = {m_pQuestionCombo1, m_pQuestionCombo2, m_pQuestionCombo3};
    LibWebCommMgr::SecurityAnswerList list;
    // Question ids count from 1 while box items count from 0: the first item is sent as id 1. The
    // order of securityQuestionTexts() is thus part of the stored data, and reordering it would
    // change the meaning of saved ids. The answer goes out as typed, neither trimmed nor changed
    // in case.
    for (int k = 0; k < 3; ++k)
        list.append({qint32(combos[k]->currentIndex() + 1), answers[k]->text().toUtf8()});
    if (!kvLibWebCommMgr()->setUserSecurity(list)) {
        qCWarning(lcLogin) << "the security questions were not stored";
        return false;
    }
    // Comes last and has no result: a missing view does not undo the stored questions.
    renameFirstView();
    return true;
}

// Renames the first child of the first group in the view tree to "2X2". Each level is tested
// before first() is called, because first() on an empty list is undefined; a tree without such a
// view is left as it is.
void LoginDlg::renameFirstView()
{
    const std::shared_ptr<CTreeNodeInfo> root = kvClientData()->GetViewGroupTree();
    if (!root || root->GetChildrenNode().isEmpty())
        return;
    const CTreeNodeInfo::Ptr group = root->GetChildrenNode().first();
    if (!group || group->GetChildrenNode().isEmpty())
        return;
    kvClientData()->ReNameViewGroup(group->GetChildrenNode().first()->GetNodeGuid(), QStringLiteral("2X2"));
}

// ---- Reset overlay -----------------------------------------------------------------

void LoginDlg::forgetUI()
{
    LibWebCommMgr* session = kvLibWebCommMgr();
    m_pForgetBtn = new QPushButton(tr("Forget password"), this);
    m_pForgetBtn->setGeometry(575, 408, 240, 25);
    m_pForgetBtn->setStyleSheet(QStringLiteral("QPushButton{background:transparent ;font-weight: 400;"
                                               " font-size: 12px;color: #0477EB; line-height: 17px;"
                                               " text-align: right;}"));
    // One question to the service for both: whether the questions are set and which.
    m_pSecurityRecord = session->securityRecord();
    m_pForgetBtn->setVisible(m_pSecurityRecord->isSet);

    m_pForgetWidget = new QWidget(this);
    m_pForgetWidget->setObjectName(QStringLiteral("forgetWidget"));
    m_pForgetWidget->setGeometry(0, 0, 860, 500);
    KvLogic::setMyFixedSize(m_pForgetWidget, 860, 500);
    m_pForgetWidget->setStyleSheet(
        QStringLiteral("LoginDlg #forgetWidget{background-color: %1; border: 1px solid %2;}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor()));
    m_pForgetWidget->hide();
    connect(m_pForgetBtn, &QPushButton::clicked, this, [this] {
        m_pForgetWidget->show();
        m_pOkBtn->setDefault(true);
    });

    auto* backBtn = new QPushButton(m_pForgetWidget);
    backBtn->setGeometry(16, 18, 24, 24);
    backBtn->setStyleSheet(backButtonSheet());
    connect(backBtn, &QPushButton::clicked, this, &LoginDlg::onClearForgetWidget);

    m_pResetTitle = new QLabel(tr("Reset Password"), m_pForgetWidget);
    m_pResetTitle->setGeometry(42, 18, 240, 24);
    m_pResetTitle->setStyleSheet(
        QStringLiteral("QLabel{font-weight: 400; font-size: 14px; line-height: 20px; text-align: left; }"));

    buildResetSteps();
    buildVerifyPage();
    buildNewPasswordPage();

    m_pOkBtn = new QPushButton(tr("OK"), m_pForgetWidget);
    m_pOkBtn->setGeometry(490, 418, 110, 32);
    m_pOkBtn->setStyleSheet(QString::fromLatin1(kOkBtnSheet)
                                .arg(SkinMgr::btnColor(), SkinMgr::hoverRedColor(), SkinMgr::btnTextColor()));
    connect(m_pOkBtn, &QPushButton::clicked, this, &LoginDlg::onForgetConfirmBtnClick);

    m_pResetDoneTimer = new QTimer(this);
    m_pResetDoneTimer->setSingleShot(true);
    m_pResetDoneTimer->setInterval(kResetDoneDelayMs);
    connect(m_pResetDoneTimer, &QTimer::timeout, this, &LoginDlg::onForgetConfirmBtnClick);
}

// The circles stand 212 pixels apart at 203, 415 and 627. Each line starts 46 right of its
// circle's left edge, 203 + 46 = 249 and 415 + 46 = 461, which leaves 12 pixels behind the 34-wide
// circle and 16 before the next one.
void LoginDlg::buildResetSteps()
{
    m_pStepCircle1 = new CircleWidget(QStringLiteral("1"), m_pForgetWidget);
    m_pStepCircle1->setGeometry(203, 50, 34, 34);
    m_pStepCircle2 = new CircleWidget(QStringLiteral("2"), m_pForgetWidget);
    m_pStepCircle2->setGeometry(415, 50, 34, 34);
    m_pStepCircle3 = new CircleWidget(QStringLiteral("3"), m_pForgetWidget);
    m_pStepCircle3->setGeometry(627, 50, 34, 34);
    setStepCurrent(m_pStepCircle1);

    m_pStepLine1 = new LineWidget(m_pForgetWidget);
    m_pStepLine1->setGeometry(249, 63, 150, 4);
    m_pStepLine2 = new LineWidget(m_pForgetWidget);
    m_pStepLine2->setGeometry(461, 63, 150, 4);

    const QString currentSheet = QString::fromLatin1(kStepLabelSheet).arg(SkinMgr::oneLevelTextColor());
    const QString otherSheet = QString::fromLatin1(kStepLabelSheet).arg(SkinMgr::secondLevelTextColor());
    const struct
    {
        QLabel** label;
        QString text;
        QRect geometry;
        // A reference to one of the two local sheets above, which is valid because the table is
        // used only inside this method.
        const QString& sheet;
    } steps[] = {
        {&m_pStepLabel1, tr("Verify Identification"), QRect(122, 89, 200, 20), currentSheet},
        {&m_pStepLabel2, tr("Set New Password"), QRect(332, 89, 200, 20), otherSheet},
        {&m_pStepLabel3, tr("Reset Successful"), QRect(544, 89, 200, 20), otherSheet},
    };
    for (const auto& step : steps) {
        auto* label = new QLabel(step.text, m_pForgetWidget);
        label->setGeometry(step.geometry);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(step.sheet);
        *step.label = label;
    }
}

// Step 1: the stored questions, each with an answer field and an error line.
void LoginDlg::buildVerifyPage()
{
    m_pVerifyPage = new QWidget(m_pForgetWidget);
    // One pixel in from each side (1 + 858 = 859 of 860), so the border of the overlay stays
    // visible. The new-password page has the same rectangle; the two are swapped by show() and
    // hide().
    m_pVerifyPage->setGeometry(1, 152, 858, 256);
    m_pVerifyPage->setStyleSheet(
        QStringLiteral("QWidget{background-color: %1;}").arg(SkinMgr::dlgBackgroundColor()));
    auto* layout = new QVBoxLayout(m_pVerifyPage);
    // The three blocks need 3 * (25 + 32 + 18) = 225 of the 256 pixels in height. The left margin
    // of 260 brings them to the middle of the overlay.
    KvLogic::setLayoutMarginsAndSpacing(layout, 260, 0, 0, 0, 0);

    const QString questionSheet =
        QStringLiteral(
            "QLineEdit{ border: none; font-size: 13px; font-weight: 400; color: %1;line-height: 20px; }")
            .arg(SkinMgr::oneLevelTextColor());
    const QString errorSheet = QStringLiteral("QLabel{ background: none; color: %1; font-size: 12px; }")
                                   .arg(SkinMgr::alarmRedColor());
    QLineEdit** questions[] = {&m_pQuestionShow1, &m_pQuestionShow2, &m_pQuestionShow3};
    QLineEdit** answers[] = {&m_pResetAnswer1, &m_pResetAnswer2, &m_pResetAnswer3};
    QLabel** errors[] = {&m_pResetAnswerError1, &m_pResetAnswerError2, &m_pResetAnswerError3};
    for (int k = 0; k < 3; ++k) {
        auto* question = new QLineEdit(m_pVerifyPage);
        KvLogic::setMyFixedSize(question, 340, 25);
        // Only displays the question; disabled, it takes neither text nor focus.
        question->setEnabled(false);
        question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        question->setStyleSheet(questionSheet);
        *questions[k] = question;

        auto* answer = new QLineEdit(m_pVerifyPage);
        KvLogic::setMyFixedSize(answer, 340, 32);
        answer->setPlaceholderText(tr("Please enter the answer"));
        answer->setStyleSheet(editSheet());
        *answers[k] = answer;

        auto* error = new QLabel(m_pVerifyPage);
        KvLogic::setMyFixedSize(error, 340, 18);
        error->setStyleSheet(errorSheet);
        *errors[k] = error;
        clearOnTyping(answer, error);

        layout->addWidget(question);
        layout->addWidget(answer);
        layout->addWidget(error);
    }
    fillStoredQuestions();
}

// The ids behind the visible questions, three at most, or an empty list when no questions are set.
// Display and check both use this list, so answer field k always belongs to the question shown
// above it.
QList<qint32> LoginDlg::storedQuestionIds() const
{
    if (!m_pSecurityRecord || !m_pSecurityRecord->isSet)
        return {};
    return m_pSecurityRecord->questionIds.mid(0, 3);
}

void LoginDlg::fillStoredQuestions()
{
    if (!m_pSecurityRecord || !m_pSecurityRecord->isSet)
        return;
    const QList<qint32> ids = storedQuestionIds();
    QLineEdit* fields[] = {m_pQuestionShow1, m_pQuestionShow2, m_pQuestionShow3};
    // Fields beyond the stored ids are blanked: with two ids the third field becomes empty.
    for (int k = 0; k < 3; ++k)
        fields[k]->setText(k < ids.size() ? securityQuestionText(ids.at(k)) : QString());
}

// Step 2: the new password, its confirmation and the rule display. The bars, rule boxes and rule
// labels go into the members that firstLoginUI() sets as well, so building both pages in one
// dialog would leave the earlier page's meter dead.
void LoginDlg::buildNewPasswordPage()
{
    m_pNewPasswordPage = new QWidget(m_pForgetWidget);
    m_pNewPasswordPage->setGeometry(1, 152, 858, 256);
    m_pNewPasswordPage->hide();

    auto* filter = new LineEditEventFilter(m_pNewPasswordPage);
    // For display only: resetSurperUserPassword() is given a password and no name.
    m_pResetUserEdit = new QLineEdit(QStringLiteral("admin"), m_pNewPasswordPage);
    m_pResetUserEdit->setEnabled(false);
    m_pResetUserEdit->setGeometry(259, 0, 340, 32);
    m_pResetUserEdit->addAction(QIcon(SkinMgr::patchSkinPaths(QStringLiteral(
                                    "./skin/client/default/MainFrame/Login/login_account.png"))),
                                QLineEdit::LeadingPosition);
    setPlaceholderColor(m_pResetUserEdit);
    m_pResetUserEdit->installEventFilter(filter);
    m_pResetUserEdit->setStyleSheet(
        QStringLiteral("QLineEdit{font-size: 12px;background: rgba(255, 255, 255, 0.05);"
                       " border-radius: 2px; color: %1;}")
            .arg(SkinMgr::thirdLevelTextColor()));

    const QString eyeSheet = QStringLiteral("QCheckBox { background-color: transparent; }");
    m_pNewPasswordEdit = createPasswordEdit(m_pNewPasswordPage, QRect(259, 56, 340, 32), tr("Password"),
                                            QPoint(316, 8), eyeSheet);
    m_pNewPasswordEdit->installEventFilter(filter);
    connect(m_pNewPasswordEdit, &QLineEdit::textChanged, this, &LoginDlg::updateStrength);
    m_pNewConfirmEdit = createPasswordEdit(m_pNewPasswordPage, QRect(259, 112, 340, 32),
                                           tr("Please comfirm the password"), QPoint(316, 8), eyeSheet);
    m_pNewConfirmEdit->installEventFilter(filter);

    // With a margin of 1 the 4-pixel bars fill the holder exactly: 1 + 4 + 1 = 6.
    createStrengthBars(m_pNewPasswordPage, QRect(259, 94, 240, 6), 1);
    m_pLengthRuleBox = createRuleBox(m_pNewPasswordPage, QRect(259, 177, 16, 16));
    m_pMixRuleBox = createRuleBox(m_pNewPasswordPage, QRect(259, 203, 16, 16));

    const QString ruleSheet =
        QStringLiteral("QLabel{ font-size: 12px; color: %1; }").arg(SkinMgr::oneLevelTextColor());
    m_pLengthRuleLabel = new QLabel(tr("8 to 16 characters"), m_pNewPasswordPage);
    m_pLengthRuleLabel->setToolTip(m_pLengthRuleLabel->text());
    m_pLengthRuleLabel->setGeometry(284, 177, 215, 20);
    m_pLengthRuleLabel->setStyleSheet(ruleSheet);
    m_pMixRuleLabel = new QLabel(mixRuleText(), m_pNewPasswordPage);
    m_pMixRuleLabel->setToolTip(m_pMixRuleLabel->text());
    m_pMixRuleLabel->setGeometry(284, 203, 415, 60);
    m_pMixRuleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pMixRuleLabel->setWordWrap(true);
    m_pMixRuleLabel->setStyleSheet(ruleSheet);
}

// Marks a step as reached, with ring and fill in one colour and a white number. Used for the first
// step when the overlay is built and for each later one as it is reached.
void LoginDlg::setStepCurrent(CircleWidget* circle)
{
    const QColor step(SkinMgr::setPasswordStepColor());
    circle->m_ringColor = step;
    circle->m_fillColor = step;
    circle->m_textColor = QColor(Qt::white);
    // The colours are plain members, so writing them draws nothing; update() schedules the
    // repaint.
    circle->update();
}

// The opposite of setStepCurrent(): the fill takes the background colour, so only the ring and the
// number stand out.
void LoginDlg::setStepPending(CircleWidget* circle)
{
    circle->m_ringColor = QColor(SkinMgr::secondLevelTextColor());
    circle->m_textColor = QColor(SkinMgr::secondLevelTextColor());
    circle->m_fillColor = QColor(SkinMgr::dlgBackgroundColor());
    circle->update();
}

void LoginDlg::setLineColor(LineWidget* line, const QString& color)
{
    line->m_lineColor = QColor(color);
    line->update();
}

// ---- Reset wizard ------------------------------------------------------------------

void LoginDlg::onForgetConfirmBtnClick()
{
    // Runs the action of the current step. The handlers raise m_resetStep themselves, and only on
    // success, so a failed check leaves the same step to be tried again. In step 3 a press of OK
    // closes the overlay without waiting for the timer.
    switch (m_resetStep) {
    case 1:
        onCkeckSecurity();
        break;
    case 2:
        onSetSuperUserPsw();
        break;
    case 3:
        onClearForgetWidget();
        break;
    default:
        break;
    }
}

// Step 1: sends the answers with their question ids to the service and moves on to the password
// page if they are accepted.
void LoginDlg::onCkeckSecurity()
{
    QLineEdit* answers[] = {m_pResetAnswer1, m_pResetAnswer2, m_pResetAnswer3};
    QLabel* errors[] = {m_pResetAnswerError1, m_pResetAnswerError2, m_pResetAnswerError3};
    // An empty field is reported here without asking the service.
    for (int k = 0; k < 3; ++k) {
        if (answers[k]->text().isEmpty()) {
            errors[k]->setText(tr("The answer cannot be empty"));
            return;
        }
    }

    // The record is read as it was when the overlay was built; fewer than three stored
    // questions send fewer answers, which the service refuses as wrong.
    const QList<qint32> ids = storedQuestionIds();
    LibWebCommMgr::SecurityAnswerList list;
    // Bounded by the ids and not by 3; storedQuestionIds() returns no more than three, so
    // answers[k] stays inside its array. The text is converted just as in setSecurityQuestion(),
    // so the same typing gives the same bytes.
    for (int k = 0; k < ids.size(); ++k)
        list.append({ids.at(k), answers[k]->text().toUtf8()});
    LibWebCommMgr::SecurityCheckResults results;
    // Starts as "not locked", so any other value after the call means that the service refused to
    // judge the answers for now.
    int retryAfter = LibWebCommMgr::kNotLocked;
    if (kvLibWebCommMgr()->checkUserSecurity(list, results, &retryAfter)) {
        m_pVerifyPage->hide();
        m_pNewPasswordPage->show();
        setStepCurrent(m_pStepCircle2);
        setLineColor(m_pStepLine1, SkinMgr::setPasswordStepColor());
        // From here on OK leads to onSetSuperUserPsw().
        m_resetStep = 2;
        return;
    }
    if (retryAfter != LibWebCommMgr::kNotLocked) {
        // No answer was judged: the fields keep their state, the wait is told instead.
        KvMessageBox::critical(this, AttemptLimit::tooManyAttemptsText(retryAfter), tr("Information"),
                               QMessageBox::Ok);
        return;
    }
    // Marks the first wrong answer only and puts the cursor there. The second bound covers a
    // result list shorter than three.
    for (int k = 0; k < 3 && k < results.size(); ++k) {
        if (!results.at(k).second) {
            answers[k]->setFocus();
            errors[k]->setText(tr("wrong answer!"));
            return;
        }
    }
    // Reached when the check failed but no single entry is marked wrong, for example with an empty
    // result list; the user is told even so.
    KvMessageBox::critical(this, tr("wrong answer!"), tr("Information"), QMessageBox::Ok);
}

// Step 2: tests for an empty password, then for a differing confirmation, then for the rules, and
// changes the password only when all three pass.
void LoginDlg::onSetSuperUserPsw()
{
    const QString password = m_pNewPasswordEdit->text();
    if (password.isEmpty()) {
        // Tooltips take screen coordinates, so the point 20 pixels below the top of the field is
        // converted first.
        onShowRedToolTip(m_pNewPasswordEdit->mapToGlobal(QPoint(0, 20)), tr("Password cannot be empty"));
        return;
    }
    if (password != m_pNewConfirmEdit->text()) {
        m_pNewConfirmEdit->setFocus();
        onShowRedToolTip(m_pNewConfirmEdit->mapToGlobal(QPoint(0, 20)), tr("Password is not matched!"));
        return;
    }
    // The ticks belong to the text now in the field, because updateStrength() sets them on every
    // change.
    if (m_pLengthRuleBox->isChecked() && m_pMixRuleBox->isChecked()) {
        // A refusal leaves m_resetStep at 2 and the entries in place, so OK tries again.
        if (!kvLibWebCommMgr()->resetSurperUserPassword(password)) {
            qCWarning(lcLogin) << "the super administrator's password was not changed";
            return;
        }
        setStepCurrent(m_pStepCircle3);
        setLineColor(m_pStepLine2, SkinMgr::setPasswordStepColor());
        m_resetStep = 3;
        // Leaves the third step visible for kResetDoneDelayMs before the overlay closes.
        m_pResetDoneTimer->start();
        return;
    }
    KvMessageBox::critical(this, passwordRuleMessage(), tr("Information"), QMessageBox::Ok);
}

// Closes the overlay and undoes everything the steps changed. It serves the Back button in any
// step as well as the end of a successful reset.
void LoginDlg::onClearForgetWidget()
{
    // Closed before the half second after a reset (OK pressed again, Back): the timer
    // would otherwise run the first step's check on the hidden overlay.
    m_pResetDoneTimer->stop();
    m_pForgetWidget->hide();
    // The pages are swapped back while the overlay is hidden, so the next opening shows the
    // questions.
    m_pVerifyPage->show();
    m_pNewPasswordPage->hide();
    setLineColor(m_pStepLine1, SkinMgr::secondLevelTextColor());
    setLineColor(m_pStepLine2, SkinMgr::secondLevelTextColor());
    // Circle 1 is left out: it is coloured as reached when the overlay is built and no step
    // changes it.
    setStepPending(m_pStepCircle2);
    setStepPending(m_pStepCircle3);
    resetStrengthBars();
    for (QLineEdit* edit : {m_pResetAnswer1, m_pResetAnswer2, m_pResetAnswer3})
        edit->clear();
    // Clearing the answers does not do this, since clearOnTyping() reacts only to a text that is
    // not empty.
    for (QLabel* error : {m_pResetAnswerError1, m_pResetAnswerError2, m_pResetAnswerError3})
        error->clear();
    // The typed passwords do not stay in the hidden fields. If there was a text, clear() also runs
    // updateStrength() with an empty one.
    m_pNewPasswordEdit->clear();
    m_pNewConfirmEdit->clear();
    m_pLengthRuleBox->setChecked(false);
    m_pMixRuleBox->setChecked(false);
    // Set here because checkPasswordStrength() returns for an empty text before it reaches the
    // label colours.
    setRuleLabelColor(m_pLengthRuleLabel, false);
    setRuleLabelColor(m_pMixRuleLabel, false);
    // Goes together with the page swap above: with another value, OK would run a later step while
    // the questions are showing.
    m_resetStep = 1;
    m_pLoginBtn->setDefault(true);
    m_pLoginBtn->setFocus();
}
