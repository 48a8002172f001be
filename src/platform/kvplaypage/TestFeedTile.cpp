/*
 * Paints a moving test picture for one tile, drawn entirely in code. The setters store state and
 * request a repaint; those that affect motion also go through updateAnimation, the one place that
 * starts the frame timer. Each timeout advances m_frame, and paintEvent works out the moving
 * positions from that counter.
 */
#include "TestFeedTile.h"

#include "SkinMgr.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
// 25 frames a second; paintEvent moves things by pixels per frame, so changing this also changes
// their speed.
constexpr int kFrameMs = 40;
}

TestFeedTile::TestFeedTile(int index, QWidget* parent) : QWidget(parent), m_index(index)
{
    setObjectName(QStringLiteral("feedTile%1").arg(index));
    setMinimumSize(80, 60);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kFrameMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        ++m_frame;
        update();
    });
}

TestFeedTile::~TestFeedTile() = default;

void TestFeedTile::setChannel(const std::string& guid, const QString& name, bool online)
{
    m_guid = guid;
    m_name = name;
    m_bOnline = online;
    // A REC mark belongs to the previous channel and must not carry over.
    m_bRecording = false;
    m_frame = 0;
    updateAnimation();
    update();
}

void TestFeedTile::clearChannel()
{
    m_guid.clear();
    m_name.clear();
    m_bOnline = false;
    m_bRecording = false;
    updateAnimation();
    update();
}

void TestFeedTile::setChannelName(const QString& name)
{
    m_name = name;
    update();
}

void TestFeedTile::setOnline(bool online)
{
    m_bOnline = online;
    updateAnimation();
    update();
}

void TestFeedTile::setRecording(bool recording)
{
    m_bRecording = recording;
    update();
}

void TestFeedTile::setPlaybackPosition(const QDateTime& position)
{
    m_playbackStart = position;
    // Pairs the position with the wall clock, so shownTime can advance it without a timer; an
    // invalid position puts the tile back on the current time.
    m_playbackStartedAtMs = QDateTime::currentMSecsSinceEpoch();
    update();
}

QDateTime TestFeedTile::shownTime() const
{
    if (!m_playbackStart.isValid())
        return QDateTime::currentDateTime();
    // A position of 10:00:00 set 5 s ago gives 10:00:05; time spent hidden or stalled counts too.
    return m_playbackStart.addMSecs(QDateTime::currentMSecsSinceEpoch() - m_playbackStartedAtMs);
}

void TestFeedTile::setStalled(bool stalled)
{
    m_bStalled = stalled;
    updateAnimation();
    update();
}

void TestFeedTile::reloadFeed()
{
    m_bStalled = false;
    m_frame = 0;
    updateAnimation();
    update();
}

void TestFeedTile::setSelected(bool selected)
{
    m_bSelected = selected;
    update();
}

bool TestFeedTile::isAnimating() const
{
    return m_pTimer->isActive();
}

void TestFeedTile::updateAnimation()
{
    // Drawing costs nothing when nobody can see it.
    const bool run = isVisible() && hasChannel() && m_bOnline && !m_bStalled;
    // Calling start() on a running timer restarts its interval, so calls arriving faster than
    // every 40 ms could hold back frames indefinitely.
    if (run && !m_pTimer->isActive())
        m_pTimer->start();
    else if (!run)
        m_pTimer->stop();
}

void TestFeedTile::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    updateAnimation();
}

void TestFeedTile::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Stops directly rather than through updateAnimation, because widgets in a minimised window
    // still report isVisible() as true.
    m_pTimer->stop();
}

// Qt delivers a press before a double-click, so listeners get clicked first and doubleClicked
// after it.
void TestFeedTile::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked(m_index);
    QWidget::mousePressEvent(e);
}

void TestFeedTile::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked(m_index);
    QWidget::mouseDoubleClickEvent(e);
}

void TestFeedTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(SkinMgr::themeThirdColor()));
    const QColor text(SkinMgr::oneLevelTextColor());
    if (hasChannel()) {
        if (m_bOnline) {
            // Colour bars that slide sideways, and a square that bounces: motion a user
            // sees at a glance.
            static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                          Qt::magenta, Qt::red,    Qt::blue};
            const int barCount = int(std::size(bars));
            const int barWidth = qMax(1, r.width() / barCount);
            const int shift = (m_frame * 3) % qMax(1, r.width());
            for (int i = 0; i < barCount + 1; ++i) {
                const int x = (i * barWidth + shift) % (barCount * barWidth) - barWidth;
                QColor c = bars[i % barCount];
                c.setAlpha(150);
                p.fillRect(QRect(x, r.height() / 4, barWidth, r.height() / 2), c);
            }
            const int side = qMax(8, r.height() / 8);
            const int travel = qMax(1, r.width() - side);
            // Folds a sawtooth into a back-and-forth path: with travel 72, frame 25 gives pos 100
            // and x 44, on the way back.
            const int pos = m_frame * 4 % (2 * travel);
            const int x = pos < travel ? pos : 2 * travel - pos;
            p.fillRect(QRect(x, r.height() - side - 4, side, side), QColor(SkinMgr::hoverRedColor()));
        } else {
            p.setPen(QColor(SkinMgr::thirdLevelTextColor()));
            p.drawText(r, Qt::AlignCenter, tr("Offline"));
        }
        // Dims only what is drawn so far; the name, time and REC mark come later and stay bright.
        if (m_bStalled) {
            p.fillRect(r, QColor(0, 0, 0, 120));
            p.setPen(text);
            p.drawText(r, Qt::AlignCenter, tr("Reconnecting..."));
        }
        p.setPen(text);
        p.drawText(r.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, m_name);
        p.drawText(r.adjusted(8, 6, -8, -6), Qt::AlignRight | Qt::AlignTop,
                   shownTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (m_bRecording) {
            p.setPen(QColor(SkinMgr::alarmRedColor()));
            p.drawText(r.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignBottom, tr("REC"));
        }
    } else {
        p.setPen(QColor(SkinMgr::thirdLevelTextColor()));
        p.drawText(r, Qt::AlignCenter, tr("Double-click a channel to open it here"));
    }
    p.setPen(QPen(m_bSelected ? QColor(SkinMgr::hoverRedColor()) : QColor(SkinMgr::dlgBorderColor()), 1));
    // With a 1-pixel pen drawRect covers one pixel more than the given width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
