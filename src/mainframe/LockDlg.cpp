#include "mainframe/LockDlg.h"

#include "LibWebCommMgr.h"
#include "LineEditEventFilter.h"
#include "SkinMgr.h"

#include "common/ScreenLock.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace {

// The children have fixed places in the box: the fields and the button start at x 80 and are 240
// wide, which leaves 80 on the right (80 + 240 + 80 = 400). A new width needs new child geometry
// too.
constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 311;
constexpr int kMaxPasswordLength = 16;

const char* const kCoverName = "lockCover";

// The lock that is open; a dialog's own pointer, cleared when it ends.

const char* const kSheet = R"(
LockDlg { background: %8; }
QFrame#lockBox { background: %1; border: 1px solid %6; }
QLabel { color: %4; }
QLineEdit#passwordEdit {
    border: 1px solid %6; background: %5; font-size: 14px; font-weight: 400; color: %4; line-height: 20px;
}
QCheckBox#passwordCheckBox::indicator:unchecked {
    image: url(./skin/client/default/MainFrame/Login/login_disvisable.png); background: transparent; border: none;
}
QCheckBox#passwordCheckBox::indicator:checked {
    image: url(./skin/client/default/MainFrame/Login/login_visable.png); background: transparent; border: none;
}
QPushButton#unlockBtn {
    background: %2; border-radius: 16px; font-size: 13px; font-weight: 400; color: %7; line-height: 18px;
}
QPushButton#unlockBtn:hover, QPushButton#unlockBtn:pressed { background: %3; }
QToolTip { font-size: 13px; color: %2; }
)";

// SHA-256 gives 32 bytes for a text of any length, so isSessionPassword() can pair the bytes of
// two digests without a length test.
QByteArray passwordDigest(const QString& password)
{
    QByteArray utf8 = password.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256);
    // Overwrites the UTF-8 copy before its memory is released; the caller's text is left as it is.
    utf8.fill('\0');
    return digest;
}

QIcon skinIcon(const QString& path)
{
    return QIcon(SkinMgr::patchSkinPaths(path));
}

} // namespace

LockDlg::LockDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Nothing else of the client takes input while it is locked.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground, true);
    m_pBox = new QFrame(this);
    m_pBox->setObjectName(QStringLiteral("lockBox"));
    m_pBox->setFixedSize(boxSize());
    applyStyle();
    buildIconAndTitle();
    buildUserField();
    buildPasswordField();
    buildErrorLineAndButton();
    coverParent();
    ScreenLock::setCurrent(this);
}

// The layers are children of other windows and would outlive a dialog that is destroyed without
// passing through done(). After done() the list is empty. s_current needs no care here, as a
// QPointer turns null with its object.
LockDlg::~LockDlg()
{
    removeCovers();
}

QSize LockDlg::boxSize()
{
    return {kDialogWidth, kDialogHeight};
}

LockDlg* LockDlg::current()
{
    return qobject_cast<LockDlg*>(ScreenLock::current());
}

void LockDlg::coverParent()
{
    // The layer takes the parent window's place; without one it takes the screen's.
    QRect area;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (!area.isValid())
        area = QRect(QPoint(0, 0), boxSize());
    // A parent of 300 x 200 gives a layer of 400 x 311 with the box at (0, 0). One of 1200 x 800
    // keeps its size and has the box at (400, 244), since 489 / 2 is cut to 244.
    setFixedSize(area.size().expandedTo(boxSize()));
    move(area.topLeft());
    m_pBox->move((width() - m_pBox->width()) / 2, (height() - m_pBox->height()) / 2);
}

// Each layer is a child of the window it covers, so it moves and hides with it; raise() puts it
// over the children already there. The parent is skipped because the dialog itself lies over it.
void LockDlg::coverWindows(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        if (!window || window == parentWidget())
            continue;
        auto* cover = new QWidget(window);
        cover->setObjectName(QLatin1String(kCoverName));
        cover->setAttribute(Qt::WA_StyledBackground, true);
        cover->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }")
                                 .arg(QLatin1String(kCoverName), SkinMgr::mainBackgroundColor()));
        cover->setGeometry(window->rect());
        cover->raise();
        cover->show();
        m_covers.append(cover);
    }
}

void LockDlg::removeCovers()
{
    // A window closed meanwhile took its layer with it.
    for (const QPointer<QWidget>& cover : std::as_const(m_covers))
        delete cover.data();
    m_covers.clear();
}

void LockDlg::showEvent(QShowEvent* e)
{
    // The parent may have been moved or resized since the constructor measured it.
    coverParent();
    QDialog::showEvent(e);
}

void LockDlg::done(int result)
{
    removeCovers();
    if (ScreenLock::current() == this)
        ScreenLock::setCurrent(nullptr);
    QDialog::done(result);
}

// Only %1 is a place marker; the % in the character list is followed by ^, not by a digit, so
// arg() leaves it alone. The static lives until the program ends, which keeps the returned
// reference valid.
const QString& LockDlg::passwordPattern()
{
    static const QString pattern =
        QStringLiteral(R"([0-9A-Za-z~!@#$%^&*()\-_=+\\|{}\[\];:'",<.>/?]{1,%1})").arg(kMaxPasswordLength);
    return pattern;
}

bool LockDlg::isSessionPassword(const QString& typed, const QString& current)
{
    if (typed.isEmpty() || current.isEmpty())
        return false;
    // Equal digests of the exact texts, compared without an early exit.
    const QByteArray a = passwordDigest(typed);
    const QByteArray b = passwordDigest(current);
    // Collects the differing bits of all byte pairs: 0x5A against 0x5B leaves 0x01, and later
    // pairs can add bits but not clear them.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// A single arg() call fills %1 to %8 of kSheet in the order of its arguments: the box background
// is the first, the layer around it the last.
void LockDlg::applyStyle()
{
    setStyleSheet(SkinMgr::patchSkinPaths(QString::fromLatin1(kSheet).arg(
        SkinMgr::dlgBackgroundColor(), SkinMgr::modifyRedColor(), SkinMgr::hoverRedColor(),
        SkinMgr::oneLevelTextColor(), SkinMgr::lineEditColor(), SkinMgr::dlgBorderColor(),
        SkinMgr::btnTextColor(), SkinMgr::mainBackgroundColor())));
}

void LockDlg::buildIconAndTitle()
{
    auto* icon = new QLabel(m_pBox);
    icon->setGeometry(80, 52, 32, 32);
    icon->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("font-size: 16px;background: transparent;"
                       "border-image:url(./skin/client/default/MainFrameUI/lock.png);")));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* title = new QLabel(tr("Software locked"), m_pBox);
    title->setGeometry(122, 52, 240, 32);
    title->setStyleSheet(QStringLiteral("font-size: 16px;background: transparent;"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

// Bears the object name of the password field to share its style rule, so a lookup by that name
// matches both fields.
void LockDlg::buildUserField()
{
    auto* userEdit = new QLineEdit(m_pBox);
    userEdit->setObjectName(QStringLiteral("passwordEdit"));
    userEdit->setGeometry(80, 112, 240, 32);
    userEdit->setText(kvLibWebCommMgr()->currentUserName());
    userEdit->setEnabled(false);
    userEdit->addAction(skinIcon(QStringLiteral("./skin/client/default/MainFrame/Login/login_account.png")),
                        QLineEdit::LeadingPosition);
}

void LockDlg::buildPasswordField()
{
    m_pPasswordEdit = new QLineEdit(m_pBox);
    m_pPasswordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_pPasswordEdit->setGeometry(80, 168, 240, 32);
    m_pPasswordEdit->setPlaceholderText(tr("Password"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    // Refuses characters outside the pattern and a 17th character. Empty text counts as
    // unfinished, not as wrong, so the field can be cleared and onUnlockBtnClicked() has to test
    // for empty text itself.
    m_pPasswordEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(passwordPattern()), m_pPasswordEdit));
    m_pPasswordEdit->addAction(
        skinIcon(QStringLiteral("./skin/client/default/MainFrame/Login/login_password.png")),
        QLineEdit::LeadingPosition);
    m_pPasswordEdit->installEventFilter(new LineEditEventFilter(m_pPasswordEdit));

    QPalette palette = m_pPasswordEdit->palette();
    const QColor placeholder(SkinMgr::thirdLevelTextColor());
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    m_pPasswordEdit->setPalette(palette);
    connect(m_pPasswordEdit, &QLineEdit::textChanged, this, &LockDlg::onPasswordEdited);

    // Placed in the field's own coordinates: 214 + 16 ends 10 pixels before its right edge at 240.
    auto* showPassword = new QCheckBox(m_pPasswordEdit);
    showPassword->setObjectName(QStringLiteral("passwordCheckBox"));
    showPassword->setGeometry(214, 8, 16, 16);
    connect(showPassword, &QCheckBox::toggled, this, [this](bool clear) {
        m_pPasswordEdit->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    });
}

void LockDlg::buildErrorLineAndButton()
{
    m_pErrorLabel = new QLabel(m_pBox);
    m_pErrorLabel->setGeometry(80, 200, 240, 30);
    m_pErrorLabel->setStyleSheet(
        QStringLiteral("QLabel{ border: none; background: none; color: %1; font-size: 13px; }")
            .arg(SkinMgr::alarmRedColor()));

    auto* unlockBtn = new QPushButton(tr("Unlock"), m_pBox);
    unlockBtn->setObjectName(QStringLiteral("unlockBtn"));
    unlockBtn->setGeometry(80, 240, 240, 32);
    unlockBtn->setDefault(true);
    unlockBtn->setFocus();
    connect(unlockBtn, &QPushButton::clicked, this, &LockDlg::onUnlockBtnClicked);
}

void LockDlg::onUnlockBtnClicked()
{
    if (m_pPasswordEdit->text().isEmpty()) {
        m_pPasswordEdit->setFocus();
        m_pErrorLabel->setText(tr("Password is Invalid"));
        return;
    }
    if (isSessionPassword(m_pPasswordEdit->text(), kvLibWebCommMgr()->currentPassWord())) {
        accept();
        return;
    }
    m_pPasswordEdit->setFocus();
    m_pErrorLabel->setText(tr("Password error!"));
}

void LockDlg::onPasswordEdited(const QString& text)
{
    if (!text.isEmpty() && !m_pErrorLabel->text().isEmpty())
        m_pErrorLabel->clear();
}

void LockDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void LockDlg::reject()
{
    // Closing the window (or any other path to reject) must not unlock the client.
}

#include "moc_LockDlg.cpp"
