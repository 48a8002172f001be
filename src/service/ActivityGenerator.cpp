#include "ActivityGenerator.h"

#include "SdkHub.h"
#include "ServiceEvents.h"
#include "ServiceState.h"

#include <QRandomGenerator>

ActivityGenerator::ActivityGenerator(ServiceState* state, SdkHub* sdk, QObject* parent)
    : QObject(parent), m_state(state), m_sdk(sdk)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ActivityGenerator::tick);
}

void ActivityGenerator::setOn(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void ActivityGenerator::tick()
{
    const QList<ChannelRef> channels = m_state->allChannels();
    if (channels.isEmpty())
        return;
    QRandomGenerator* random = QRandomGenerator::global();
    const ChannelRef& ref = channels.at(random->bounded(int(channels.size())));
    const int current = m_state->statusMap({ref.deviceGuid})
                            .value(ref.deviceGuid)
                            .toObject()
                            .value(QString::number(ref.channelNo))
                            .toInt();
    ServiceEvents::changeStatus(m_state, m_sdk, ref.deviceGuid, ref.channelNo, current == 1 ? 0 : 1);
    if (random->bounded(kAlarmEveryTicks) == 0) {
        const ChannelRef& alarmed = channels.at(random->bounded(int(channels.size())));
        ServiceEvents::raiseAlarm(m_state, m_sdk, alarmed, 1, QStringLiteral("Motion detected"));
    }
}
