#include "mainframe/AboutDlg.h"

#include "KvLogic.h"
#include "KvMessageBox.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kDialogWidth = 410;
constexpr int kDialogHeight = 230;
constexpr int kLogoSide = 64;
constexpr int kLicenseTextWidth = 250;
constexpr int kLicenseBtnHeight = 20;
constexpr int kInfoSpacing = 26;
// The close button's strip at the right, where a press does not start a drag.
constexpr int kCloseStripWidth = 32;

// Filled in by applyStyle(): %1 dialog background, %2 button, %3 text, %4 hover, %5 border, %6
// button text. The selectors rely on the object names and the buttonType property set by the build
// methods, so a rename must be made in both places.
const char* const kSheet = R"(
AboutDlg { background: %1; border: 1px solid %5; }
QLabel { border: none; }
QLabel#title { font-weight: 500; font-size: 16px; line-height: 22px; text-align: left; color: %3; }
QLabel#text { font-weight: 400; font-size: 13px; line-height: 18px; text-align: left; color: %3; }
QLabel#logo { border-image: url(./skin/client/custom/about_logo.png); }
QPushButton[buttonType="licenseBtn"] {
    font-weight: 400; font-size: 12px; line-height: 18px; text-align: left; background: transparent;
}
QPushButton[buttonType="licenseBtn"]:checked { background: transparent; }
QPushButton#closeBtn {
    border-image: url(./skin/client/default/MainFrameUI/close.png); background: transparent; border: none;
}
QPushButton#ok {
    background: %2; border-radius: 16px; font-weight: 400; font-size: 14px; line-height: 24px;
    text-align: center; color: %6; border: none;
}
QPushButton#ok:hover, QPushButton#ok:pressed { background: %4; border-radius: 16px; font-size: 14px; }
)";

QLabel* newInfoLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Shared by the name and version labels: it serves as the style sheet's selector, not as a
    // unique key.
    label->setObjectName(QStringLiteral("text"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

bool openWithSystem(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace

// One opener for all instances of the dialog. It may be set to an empty function, which
// openLicenseFolder() treats as a failed opening.
AboutDlg::FolderOpener AboutDlg::s_folderOpener = openWithSystem;

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    KvLogic::setMyFixedSize(this, kDialogWidth, kDialogHeight);
    applyStyle();
    buildTitleAndClose();
    buildInfoArea();
    buildOkButton();
}

QString AboutDlg::licenseFolderPath(const QString& appDir)
{
    return appDir + QStringLiteral("/Open Source Software Licenses/");
}

AboutDlg::ElidedText AboutDlg::elideLicenseText(const QString& text, const QFont& font, int maxWidth)
{
    // elidedText() returns a text that fits unchanged, so the comparison tells whether it was cut.
    // With maxWidth 250, a text 240 pixels wide comes back whole with an empty tool tip; one of
    // 300 pixels is cut and keeps its full wording in the tool tip.
    const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, maxWidth);
    return {elided, elided == text ? QString() : text};
}

void AboutDlg::applyStyle()
{
    // The values go into a single arg() call, so a percent sign inside one of them cannot be taken
    // for a later marker.
    setStyleSheet(SkinMgr::patchSkinPaths(QString::fromLatin1(kSheet).arg(
        SkinMgr::dlgBackgroundColor(), SkinMgr::btnColor(), SkinMgr::oneLevelTextColor(),
        SkinMgr::hoverRedColor(), SkinMgr::dlgBorderColor(), SkinMgr::btnTextColor())));
}

void AboutDlg::buildTitleAndClose()
{
    auto* title = new QLabel(tr("About"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setGeometry(30, 30, 250, 32);

    auto* closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setGeometry(370, 30, 20, 20);
    // Push buttons in a dialog are auto-default and would take the Enter key while focused.
    // Switching that off here and on the licence button leaves Enter to OK.
    closeBtn->setAutoDefault(false);
    // Ends in accept() just as OK does, so the dialog's result does not tell the two apart.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDlg::buildInfoArea()
{
    auto* info = new QWidget(this);
    info->setGeometry(30, 81, 360, 64);
    auto* grid = new QGridLayout(info);
    grid->setContentsMargins(0, 0, 0, 0);
    // Of the area's 360 pixels, the 64 of the logo and this gap of 26 leave 270 for the text
    // column, enough for a licence text of up to 250.
    grid->setHorizontalSpacing(kInfoSpacing);
    grid->setColumnMinimumWidth(0, 0);

    auto* logo = new QLabel(info);
    logo->setObjectName(QStringLiteral("logo"));
    KvLogic::setMyFixedSize(logo, kLogoSide, kLogoSide);
    grid->addWidget(logo, 0, 0, 4, 1);

    const QString separator = QStringLiteral(": ");
    grid->addWidget(newInfoLabel(tr("Name") + separator + ParamsMgr::appName(), info), 0, 1, Qt::AlignLeft);
    grid->addWidget(newInfoLabel(tr("Version") + separator + ParamsMgr::version(), info), 1, 1,
                    Qt::AlignLeft);

    m_pLicenseBtn = new QPushButton(info);
    // Must be set before ensurePolished() below: the sheet's rules for this button select on the
    // property, and the font measured there comes from them.
    m_pLicenseBtn->setProperty("buttonType", QStringLiteral("licenseBtn"));
    m_pLicenseBtn->setAutoDefault(false);
    KvLogic::setMyFixedHeight(m_pLicenseBtn, kLicenseBtnHeight);
    // Elided in the font the style sheet gives the button, not the default one.
    m_pLicenseBtn->ensurePolished();
    const ElidedText label =
        elideLicenseText(tr("Open Source Software Licenses"), m_pLicenseBtn->font(), kLicenseTextWidth);
    m_pLicenseBtn->setText(label.text);
    m_pLicenseBtn->setToolTip(label.toolTip);
    grid->addWidget(m_pLicenseBtn, 2, 1, Qt::AlignLeft);
    connect(m_pLicenseBtn, &QPushButton::clicked, this, &AboutDlg::openLicense);
}

void AboutDlg::buildOkButton()
{
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(300, 168, 90, 32);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDlg::openLicense()
{
    const QString path = licenseFolderPath(QCoreApplication::applicationDirPath());
    qCDebug(lcMainFrame).noquote() << QStringLiteral("path: ") + path;
    openLicenseFolder(path);
}

void AboutDlg::openLicenseFolder(const QString& path)
{
    // Used only in the messages; the check and the URL take the path as it was given.
    const QString shown = QDir::toNativeSeparators(path);
    // A folder that is not there would leave the user with a file browser error, or with
    // nothing at all: say what is missing instead.
    if (!QFileInfo(path).isDir()) {
        qCWarning(lcMainFrame).noquote() << "no licence folder at" << path;
        KvMessageBox::critical(this, tr("The open source software licenses were not found in %1.").arg(shown),
                               tr("Information"));
        return;
    }
    // The opener is tested first because calling an empty std::function throws.
    if (!s_folderOpener || !s_folderOpener(QUrl::fromLocalFile(path))) {
        qCWarning(lcMainFrame).noquote() << "the file browser did not open" << path;
        KvMessageBox::critical(this, tr("The folder %1 could not be opened.").arg(shown), tr("Information"));
    }
}

void AboutDlg::mousePressEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    // The strip runs the full height: at a width of 410, presses at x 0 to 377 start a drag and
    // those at 378 to 409 do not.
    if (e->button() == Qt::LeftButton && rect().adjusted(0, 0, -kCloseStripWidth, 0).contains(point)) {
        m_pressPos = point;
        m_bDragging = true;
    }
    QDialog::mousePressEvent(e);
}

void AboutDlg::mouseMoveEvent(QMouseEvent* e)
{
    // Both positions are relative to the dialog, which follows the pointer, so m_pressPos stays
    // fixed during a drag. Pressed at x 100 and now at 103, the dialog moves 3 pixels right, which
    // puts the pointer back at 100. The flag keeps out moves whose press began in the close
    // button's strip.
    if ((e->buttons() & Qt::LeftButton) && m_bDragging)
        move(pos() + (e->position().toPoint() - m_pressPos));
    QDialog::mouseMoveEvent(e);
}

void AboutDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_bDragging = false;
    QDialog::mouseReleaseEvent(e);
}

#include "moc_AboutDlg.cpp"
