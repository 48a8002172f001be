#pragma once

#include <QObject>
#include <QTimer>

class ServiceState;
class SdkHub;

// Demo life: every few seconds a random channel goes offline or back online, and now
// and then a channel raises an alarm.
class ActivityGenerator : public QObject
{
    Q_OBJECT
public:
    ActivityGenerator(ServiceState* state, SdkHub* sdk, QObject* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_timer.isActive(); }

    static constexpr int kTickMs = 4000;
    static constexpr int kAlarmEveryTicks = 4; // on average

private:
    void tick();

    ServiceState* m_state;
    SdkHub* m_sdk;
    QTimer m_timer;
};
