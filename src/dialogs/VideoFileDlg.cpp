#include "dialogs/VideoFileDlg.h"

#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "dialogs/ClientPageDialogs.h"
#include "dialogs/MyPushButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

constexpr int kButtonSide = 20;
constexpr int kButtonTop = 10;

} // namespace

VideoFileDlg::VideoFileDlg(const QString& url, QWidget* parent) : QDialog(parent), m_webWidgets(this)
{
    // The page's requests for a picture, a video or the alarm prompt open the client's windows.
    ClientPageDialogs::install();
    installEventFilter(&m_keyFilter);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMouseTracking(true);

    m_webWidgets.setViewSize(kMinimumWidth, kMinimumHeight);
    m_webWidgets.loadUrl(url);

    m_pMaxBtn =
        makeButton(kMaxButtonName, QStringLiteral("./skin/client/default/MainFrameUI/title_smallpage.png"));
    m_pRestoreBtn =
        makeButton(kRestoreButtonName, QStringLiteral("./skin/client/default/MainFrameUI/title_allpage.png"));
    m_pRestoreBtn->hide();
    m_pCloseBtn =
        makeButton(kCloseButtonName, QStringLiteral("./skin/client/default/MainFrameUI/icon_close.png"));

    connect(m_pCloseBtn, &QPushButton::clicked, this, &VideoFileDlg::onCloseClicked);
    connect(m_pMaxBtn, &QPushButton::clicked, this, &VideoFileDlg::onMaxClicked);
    connect(m_pRestoreBtn, &QPushButton::clicked, this, &VideoFileDlg::onRestoreClicked);
    placeButtons();
    WindowPlacement::addBorder(this, SkinMgr::dlgBorderColor());
}

MyPushButton* VideoFileDlg::makeButton(const char* objectName, const QString& image)
{
    auto* button = new MyPushButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setStyleSheet(
        SkinMgr::patchSkinPaths(QStringLiteral("background:transparent ;border-image:url(%1);").arg(image)));
    // A key press goes to the widget with the focus first, so the filter on the window alone would
    // not see it before a focused button does.
    button->installEventFilter(&m_keyFilter);
    return button;
}

void VideoFileDlg::placeButtons()
{
    // At the minimum width of 1100 these two start at x 1040 and the close button at 1070, which
    // leaves 10 pixels between them and 10 to the window's edge.
    m_pMaxBtn->setGeometry(width() - 60, kButtonTop, kButtonSide, kButtonSide);
    m_pRestoreBtn->setGeometry(width() - 60, kButtonTop, kButtonSide, kButtonSide);
    m_pCloseBtn->setGeometry(width() - 30, kButtonTop, kButtonSide, kButtonSide);
    // The page's view was made first; the buttons stay above it.
    m_pMaxBtn->raise();
    m_pRestoreBtn->raise();
    m_pCloseBtn->raise();
}

void VideoFileDlg::placeWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* other = qobject_cast<VideoFileDlg*>(window);
        // The list of top-level windows can hold this window itself and file windows that were
        // closed, since closing only hides them. A maximised window leaves no room beside it and
        // is passed over too.
        if (other && other != this && other->isVisible() && !other->isMaximized()) {
            WindowPlacement::placeBeside(this, other);
            return;
        }
    }
    WindowPlacement::placeOverMainWindow(this);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored, and do not place the window.
void VideoFileDlg::showEvent(QShowEvent* e)
{
    // Placed once, before it first appears; later shows keep where the user left it.
    if (!m_bPlaced && !e->spontaneous()) {
        m_bPlaced = true;
        placeWindow();
    }
    QDialog::showEvent(e);
}

void VideoFileDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    placeButtons();
    m_webWidgets.setViewSize(width(), height());
}

void VideoFileDlg::keyPressEvent(QKeyEvent* e)
{
    if (EnterKeyFilter::isFilteredKey(e->key())) {
        e->ignore();
        return;
    }
    // Not QDialog's handling: no default button, and Escape does not reject.
    QWidget::keyPressEvent(e);
}

void VideoFileDlg::closeEvent(QCloseEvent* e)
{
    // A close from outside (the system's close shortcut) ends the window as its close
    // button does, so that its owner can let it go and open a new one later.
    e->ignore();
    // A close request on a hidden window emits nothing, so one closing is not reported twice. As
    // the event is ignored, close() returns false even though the window is hidden.
    if (isVisible())
        onCloseClicked();
}

void VideoFileDlg::onCloseClicked()
{
    hide();
    emit emitOnClose();
}

void VideoFileDlg::onMaxClicked()
{
    showMaximized();
    m_pMaxBtn->hide();
    m_pRestoreBtn->show();
}

void VideoFileDlg::onRestoreClicked()
{
    showNormal();
    m_pMaxBtn->show();
    m_pRestoreBtn->hide();
}

#include "moc_VideoFileDlg.cpp"
