/*
 * Shows a small self-closing notice in the lower right corner of the parent's window, or of the
 * screen when that window offers no usable area. success() builds the notice, sizes and places it,
 * adds it to the shared list of shown notices, shows it and then starts its timer, in that order.
 * If a link is requested and the text names an existing local path, the notice also gets an open
 * button and a separate display time. The timer, the close button and the open button all end in
 * close(), which deletes the object, and the destructor takes it off the list.
 */
#include "KvLowerRightCornerMessageBox.h"

#include "SkinMgr.h"
#include "platform/kvcommonui/CommonUiLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 320;
constexpr int kMargin = 12;

// Notices on screen, oldest first, so that a new one goes above them.
QList<QPointer<KvLowerRightCornerMessageBox>>& shownNotices()
{
    static QList<QPointer<KvLowerRightCornerMessageBox>> list;
    return list;
}

} // namespace

// Gives a file URL only for an absolute path that exists, and an empty QUrl for everything else.
// C:\docs\a.txt has the one-letter scheme "c" and so takes the path branch; docs/a.txt is relative
// and yields nothing.
QUrl KvLowerRightCornerMessageBox::localOpenTarget(const QString& shownPath)
{
    const QString trimmed = shownPath.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    QString local;
    const QUrl asUrl(trimmed);
    // One-letter schemes are Windows drive letters, not URL schemes.
    if (asUrl.isValid() && asUrl.scheme().size() > 1) {
        // Web addresses and other non-file schemes stop here, so the open button only ever gets a
        // local path.
        if (!asUrl.isLocalFile())
            return QUrl();
        local = asUrl.toLocalFile();
    } else {
        // fromNativeSeparators() converts backslashes on Windows only; the replace() does it on
        // every platform.
        local = QDir::fromNativeSeparators(QString(trimmed).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    const QFileInfo info(local);
    if (!info.isAbsolute() || !info.exists())
        return QUrl();
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

KvLowerRightCornerMessageBox::KvLowerRightCornerMessageBox(QWidget* parent, const QString& text,
                                                           const QString& title, bool openUrl)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("KvLowerRightCornerMessageBox"));
    // close() destroys the notice, so a pointer to it must not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    setStyleSheet(
        QStringLiteral("#KvLowerRightCornerMessageBox{background:%1;border:1px solid %2;border-radius:4px;}"
                       "QLabel{color:%3;background:transparent;border:none;}"
                       "#noticeTitle{font-size:14px;font-weight:500;}"
                       "#noticeText{font-size:12px;}"
                       "#noticeOpenBtn{border:none;background:transparent;color:%4;text-align:left;}"
                       "#noticeCloseBtn{border:none;background:transparent;color:%3;}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor(),
                 SkinMgr::hoverRedColor()));

    // Has to run before the layout and the timer are set up: both depend on whether m_target is
    // empty.
    if (openUrl)
        m_target = localOpenTarget(text);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("noticeTitle"));
    // Markup in the title, and in the text below, appears as typed instead of being rendered.
    titleLabel->setTextFormat(Qt::PlainText);
    auto* closeBtn = new QPushButton(QStringLiteral("\u00d7"), this);
    closeBtn->setObjectName(QStringLiteral("noticeCloseBtn"));
    closeBtn->setFixedSize(20, 20);
    closeBtn->setToolTip(tr("Close"));
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("noticeText"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(titleLabel, 1);
    top->addWidget(closeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 14);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(textLabel);
    if (!m_target.isEmpty()) {
        auto* openBtn = new QPushButton(
            QFileInfo(m_target.toLocalFile()).isDir() ? tr("Open folder") : tr("Open file"), this);
        openBtn->setObjectName(QStringLiteral("noticeOpenBtn"));
        openBtn->setCursor(Qt::PointingHandCursor);
        connect(openBtn, &QPushButton::clicked, this, &KvLowerRightCornerMessageBox::openTargetNow);
        layout->addWidget(openBtn, 0, Qt::AlignLeft);
    } else if (openUrl) {
        qCDebug(lcCommonUi) << "notice without link: the shown text is not an existing local path";
    }

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    // Only prepared here; success() starts the timer once the notice is shown.
    m_pTimer->setInterval(displayMs());
    connect(m_pTimer, &QTimer::timeout, this, &QWidget::close);
}

KvLowerRightCornerMessageBox::~KvLowerRightCornerMessageBox()
{
    // Removes this notice's own entry first, then any entries whose QPointer has already been
    // cleared.
    shownNotices().removeAll(QPointer<KvLowerRightCornerMessageBox>(this));
    shownNotices().removeAll(QPointer<KvLowerRightCornerMessageBox>());
}

int KvLowerRightCornerMessageBox::displayMs() const
{
    return m_target.isEmpty() ? kDisplayMs : kDisplayWithLinkMs;
}

KvLowerRightCornerMessageBox* KvLowerRightCornerMessageBox::success(QWidget* parent, const QString& text,
                                                                    const QString& title, const bool& openUrl)
{
    auto* notice = new KvLowerRightCornerMessageBox(parent, text, title, openUrl);
    notice->adjustSize();
    notice->placeInCorner();
    shownNotices().append(notice);
    notice->show();
    notice->m_pTimer->start();
    return notice;
}

// Picks the rectangle whose corner is used: the on-screen part of the parent's window, or the
// whole available screen if there is no parent, the window is hidden or minimized, or too little
// of it shows. Too little means under 320 + 2 * 12 = 344 pixels wide or 2 * 12 + 60 = 84 high.
QRect KvLowerRightCornerMessageBox::cornerArea(const QWidget* parent)
{
    const QWidget* window = parent ? parent->window() : nullptr;
    QScreen* s = window ? window->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    const QRect screenArea = s ? s->availableGeometry() : QRect();
    if (!window || !window->isVisible() || window->isMinimized())
        return screenArea;
    const QRect windowArea = window->frameGeometry();
    const QRect shown = screenArea.isValid() ? windowArea.intersected(screenArea) : windowArea;
    // A window that is almost off the screen leaves no room: the screen's corner then.
    if (shown.width() < kWidth + 2 * kMargin || shown.height() < 2 * kMargin + 60)
        return screenArea;
    return shown;
}

void KvLowerRightCornerMessageBox::placeInCorner()
{
    const QRect area = cornerArea(parentWidget());
    if (!area.isValid())
        return;
    // Remembered so that later notices stack only above those placed against the same area.
    m_area = area;
    int bottom = area.bottom() - kMargin;
    for (const auto& other : std::as_const(shownNotices()))
        if (other && other != this && other->isVisible() && other->m_area == area)
            bottom = qMin(bottom, other->geometry().top() - kMargin);
    const QSize size = sizeHint().expandedTo(QSize(kWidth, 0));
    resize(kWidth, size.height());
    // QRect's right() and bottom() are inclusive, hence the + 1. In an area of 1920 x 1040 at the
    // origin, a notice 100 high lands at x = 1919 - 12 - 320 + 1 = 1588 and y = 1027 - 100 + 1 =
    // 928, which leaves 12 free pixels on both sides.
    move(area.right() - kMargin - kWidth + 1, bottom - height() + 1);
}

// Closes the notice whether or not the target could be opened; a failure is only logged.
void KvLowerRightCornerMessageBox::openTargetNow()
{
    // Re-checked at click time: the file may have gone since the notice appeared.
    const QUrl target = localOpenTarget(m_target.toLocalFile());
    if (target.isEmpty() || !QDesktopServices::openUrl(target))
        qCWarning(lcCommonUi) << "could not open the shown path";
    close();
}

void KvLowerRightCornerMessageBox::enterEvent(QEnterEvent* e)
{
    // A notice being read does not go away under the pointer.
    m_pTimer->stop();
    QWidget::enterEvent(e);
}

void KvLowerRightCornerMessageBox::leaveEvent(QEvent* e)
{
    // Restarts the full display time, not just what was left when the pointer entered.
    m_pTimer->start();
    QWidget::leaveEvent(e);
}
