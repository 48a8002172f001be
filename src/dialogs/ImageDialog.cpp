#include "dialogs/ImageDialog.h"

#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "common/KvLogging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kTopBarHeight = 44;
constexpr int kBottomBarHeight = 64;
constexpr int kCloseButtonSide = 25;
constexpr int kOpenButtonSide = 32;
constexpr int kPathHeight = 32;
constexpr int kFailureWidth = 360;
constexpr int kFailureHeight = 120;

QVBoxLayout* makeColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

ImageDialog::ImageDialog(const QString& filePath, QWidget* parent)
    : QDialog(parent), m_pImageLabel(new QLabel(this)), m_pTitleLabel(new QLabel(this)), m_filePath(filePath)
{
    // A dialog window even when a parent is given; frameless, dragged by the pointer.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("background-color: %1;").arg(kvSkinMgr()->themeThirdColor()));
    m_pImageLabel->setObjectName(QLatin1String(kImageLabelName));
    WindowPlacement::addBorder(this, kvSkinMgr()->dlgBorderColor());

    // Built before loading because both outcomes put it at the top of their layout.
    QWidget* topBar = buildTopBar();

    QPixmap picture;
    // On failure the constructor ends here without a bottom bar, so m_pPathLabel and m_pOpenBtn
    // stay null; code using them must allow for that.
    if (!picture.load(m_filePath)) {
        qCWarning(lcDialogs, "Image could not be loaded.");
        showLoadFailure(topBar);
        return;
    }
    showPicture(picture);

    QVBoxLayout* layout = makeColumn(this);
    layout->addWidget(topBar);
    layout->addWidget(m_pImageLabel);
    layout->addWidget(buildBottomBar());
}

QWidget* ImageDialog::buildTopBar()
{
    m_pTitleLabel->setObjectName(QLatin1String(kTitleLabelName));
    m_pTitleLabel->setText(QFileInfo(m_filePath).fileName());
    m_pTitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kvSkinMgr()->oneLevelTextColor()));

    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QLatin1String(kCloseButtonName));
    m_pCloseBtn->setStyleSheet(SkinMgr::patchSkinPaths(QStringLiteral(
        "QPushButton { border: none; image: url(./skin/client/default/MainFrameUI/icon_close.png); }")));
    m_pCloseBtn->setFixedSize(kCloseButtonSide, kCloseButtonSide);
    m_pCloseBtn->setFlat(true);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* topBar = new QWidget(this);
    topBar->setStyleSheet(QStringLiteral("background: %1;").arg(kvSkinMgr()->themeThirdColor()));
    topBar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(topBar);
    row->setContentsMargins(20, 10, 20, 10);
    row->addWidget(m_pTitleLabel);
    row->addWidget(m_pCloseBtn);
    return topBar;
}

QWidget* ImageDialog::buildBottomBar()
{
    m_pPathLabel = new QLabel(this);
    m_pPathLabel->setObjectName(QLatin1String(kPathLabelName));
    m_pPathLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kvSkinMgr()->oneLevelTextColor()));
    m_pPathLabel->setText(shownPath(m_filePath, m_pPathLabel->fontMetrics()));
    m_pPathLabel->setFixedHeight(kPathHeight);

    m_pOpenBtn = new QPushButton(this);
    m_pOpenBtn->setObjectName(QLatin1String(kOpenButtonName));
    m_pOpenBtn->setStyleSheet(SkinMgr::patchSkinPaths(QStringLiteral(
        "QPushButton { border: none; image: url(./skin/client/default/CommonUI/icon_openFile.png); }")));
    m_pOpenBtn->setFixedSize(kOpenButtonSide, kOpenButtonSide);
    connect(m_pOpenBtn, &QPushButton::clicked, this, &ImageDialog::openPath);

    auto* bottomBar = new QWidget(this);
    bottomBar->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.4); border-radius: 2px;"));
    bottomBar->setFixedHeight(kBottomBarHeight);
    auto* row = new QHBoxLayout(bottomBar);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(0);
    // The stretch gives the path all the spare width, which keeps the open button at the right
    // edge.
    row->addWidget(m_pPathLabel, 1);
    row->addWidget(m_pOpenBtn);
    return bottomBar;
}

void ImageDialog::showPicture(const QPixmap& picture)
{
    // A 1920 by 1080 picture is shown at 720 by 405, limited by the width; a 100 by 100 one grows
    // to 560 by 560, limited by the height.
    m_pImageLabel->setPixmap(
        picture.scaled(shownSize(picture.size()), Qt::KeepAspectRatio, Qt::FastTransformation));
    m_pImageLabel->setScaledContents(true);
}

void ImageDialog::showLoadFailure(QWidget* topBar)
{
    // The dialog is still run, so it keeps its title bar and close button.
    m_pImageLabel->setText(tr("The picture could not be loaded."));
    m_pImageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kvSkinMgr()->oneLevelTextColor()));
    m_pImageLabel->setAlignment(Qt::AlignCenter);
    // Without a picture nothing else would give the dialog a reasonable size.
    m_pImageLabel->setMinimumSize(kFailureWidth, kFailureHeight);

    QVBoxLayout* layout = makeColumn(this);
    layout->addWidget(topBar);
    layout->addWidget(m_pImageLabel, 1);
}

QSize ImageDialog::shownSize(const QSize& pictureSize)
{
    return pictureSize.scaled(kMaxPictureWidth, kMaxPictureHeight, Qt::KeepAspectRatio);
}

QString ImageDialog::shownPath(const QString& filePath, const QFontMetrics& metrics)
{
    // Eliding at the right drops the end of a long path first, so the file name may vanish here;
    // the title bar still shows it.
    return metrics.elidedText(filePath, Qt::ElideRight, kPathWidth);
}

void ImageDialog::setFolderOpener(FolderOpener opener)
{
    // An empty function restores the desktop's handler, so the stored opener can be called without
    // a check.
    folderOpener() = opener ? std::move(opener) : FolderOpener(&QDesktopServices::openUrl);
}

ImageDialog::FolderOpener& ImageDialog::folderOpener()
{
    // Created on first use and kept for the whole run, so a replacement also applies to dialogs
    // that are already open.
    static FolderOpener opener(&QDesktopServices::openUrl);
    return opener;
}

void ImageDialog::openPath()
{
    // For /a/b/c.png this gives the folder /a/b; a relative path is resolved against the current
    // working directory.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(m_filePath).absolutePath());
    if (!folderOpener()(folder))
        qCWarning(lcDialogs) << "the picture's folder could not be opened";
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored, and must not move the dialog.
void ImageDialog::showEvent(QShowEvent* e)
{
    // Placed once, at its size, before it first appears.
    if (!m_bPlaced && !e->spontaneous()) {
        m_bPlaced = true;
        WindowPlacement::placeOverMainWindow(this);
    }
    QDialog::showEvent(e);
}

void ImageDialog::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(e);
        return;
    }
    // The distance from the window's corner to the pointer stays fixed during a drag: pressed at
    // (500, 300) with the corner at (400, 250) it is (100, 50), so a pointer at (520, 310) puts
    // the corner at (420, 260).
    m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
}

void ImageDialog::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(e);
        return;
    }
    move(e->globalPosition().toPoint() - m_dragOffset);
    e->accept();
}

#include "moc_ImageDialog.cpp"
