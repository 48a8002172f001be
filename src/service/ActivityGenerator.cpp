/*
 * Drives demo activity from one timer: tick refreshes the cached channels and statuses, makes
 * changes through ServiceEvents and arms a delayed save. Without a rate a tick makes one status
 * change; with one, tickAtRate makes as many as the clock says are due. The state object must
 * outlive this one, since the destructor may still save through it.
 */
#include "service/ActivityGenerator.h"

#include "service/SdkHub.h"
#include "service/ServiceEvents.h"
#include "service/ServiceState.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

ActivityGenerator::ActivityGenerator(ServiceState* state, SdkHub* sdk, QObject* parent)
    : QObject(parent), m_state(state), m_sdk(sdk)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ActivityGenerator::tick);
    m_saveTimer.setInterval(1000);
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &ActivityGenerator::saveNow);
}

ActivityGenerator::~ActivityGenerator()
{
    saveNow();
}

void ActivityGenerator::saveNow()
{
    m_saveTimer.stop();
    if (m_state->hasUnsavedChanges())
        m_state->save();
}

void ActivityGenerator::setOn(bool on)
{
    if (on) {
        m_clock.start();
        m_done = 0;
        m_timer.start();
    } else {
        m_timer.stop();
        saveNow();
    }
}

void ActivityGenerator::setRate(double perSecond)
{
    m_rate = perSecond > 0 ? perSecond : 0;
    if (m_rate > 0) {
        m_timer.setTimerType(Qt::PreciseTimer);
        // A rate of 250 would need 4 ms, so the interval is held at 10 ms and a tick does two or
        // three events.
        m_timer.setInterval(std::clamp(int(1000 / m_rate), kFastestTickMs, 1000));
    } else {
        m_timer.setTimerType(Qt::CoarseTimer);
        m_timer.setInterval(kTickMs);
    }
    // Restarts the clock and the count together, as an m_done counted under the old rate cannot be
    // compared with the new one.
    if (m_timer.isActive())
        setOn(true);
}

void ActivityGenerator::tick()
{
    if (!m_channelsRead.isValid() || m_channelsRead.hasExpired(1000)) {
        m_channels = m_state->allChannels();
        m_statuses = m_state->statusMap({}); // every device's
        m_channelsRead.start();
    }
    m_state->holdSaves(true);
    if (m_rate > 0)
        tickAtRate();
    else
        changeOne(QRandomGenerator::global()->bounded(kAlarmEveryTicks) == 0);
    m_state->holdSaves(false);
    // A running save timer is left alone; restarting it on each tick could postpone the save for
    // as long as changes kept coming.
    if (m_state->hasUnsavedChanges() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void ActivityGenerator::tickAtRate()
{
    // As many as are due by the clock, so that the rate holds whatever the timer's
    // precision; after a stall at most one second's worth is caught up.
    const auto due = qint64(std::floor(m_rate * double(m_clock.elapsed()) / 1000.0));
    const qint64 catchUp = std::max<qint64>(1, qint64(std::ceil(m_rate)));
    // At rate 5, a 10 s stall from the start makes due 50 and moves m_done to 45, so five events
    // run and the rest are dropped.
    if (due - m_done > catchUp)
        m_done = due - catchUp;
    for (; m_done < due; ++m_done)
        changeOne(true);
}

void ActivityGenerator::changeOne(bool alarm)
{
    const QList<ChannelRef>& channels = m_channels;
    if (channels.isEmpty())
        return;
    QRandomGenerator* random = QRandomGenerator::global();
    const ChannelRef& ref = channels.at(random->bounded(int(channels.size())));
    QJsonObject device = m_statuses.value(ref.deviceGuid).toObject();
    const QString number = QString::number(ref.channelNo);
    const int next = device.value(number).toInt() == 1 ? 0 : 1;
    // The cache follows only a change reported as made; device is a copy, so it has to be put
    // back.
    if (ServiceEvents::changeStatus(m_state, m_sdk, ref.deviceGuid, ref.channelNo, next)) {
        device.insert(number, next);
        m_statuses.insert(ref.deviceGuid, device);
    }
    if (alarm) {
        // A separate draw, which can land on the same channel.
        const ChannelRef& alarmed = channels.at(random->bounded(int(channels.size())));
        ServiceEvents::raiseAlarm(m_state, m_sdk, alarmed, 1, QStringLiteral("Motion detected"));
    }
}

#include "moc_ActivityGenerator.cpp"
