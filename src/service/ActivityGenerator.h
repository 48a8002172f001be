#pragma once

#include "service/ServiceState.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

class SdkHub;

// Demo life: channels go offline and back online, and channels raise alarms. At the
// default pace a random channel changes its status every four seconds and one tick in
// four on average also raises an alarm. With a rate R (setRate, the service's
// --activity-rate) R status changes and R alarms happen every second, spread evenly over
// the second, for trying the client under load (an alarm storm, a busy site). Its changes
// reach the state file at most once a second (a crash loses at most that second of demo
// life), and the channels it picks from and their statuses are read again at most once a
// second (looking a channel's status up walks the whole device tree).
class ActivityGenerator : public QObject
{
    Q_OBJECT
public:
    ActivityGenerator(ServiceState* state, SdkHub* sdk, QObject* parent = nullptr);
    ~ActivityGenerator() override;

    void setOn(bool on);
    bool isOn() const { return m_timer.isActive(); }
    // Status changes and alarms per second; 0 (or less) for the default pace. Takes effect
    // at once when on.
    void setRate(double perSecond);
    double rate() const { return m_rate; }

    static constexpr int kTickMs = 4000;
    static constexpr int kAlarmEveryTicks = 4; // on average
    // Above this a tick does several events, so that the timer does not run faster.
    static constexpr int kFastestTickMs = 10;

private:
    void tick();
    void tickAtRate();
    // One status change of a random channel; with alarm, an alarm of another random one.
    void changeOne(bool alarm);
    void saveNow();

    ServiceState* m_state;
    SdkHub* m_sdk;
    QTimer m_timer;
    QTimer m_saveTimer; // one save a second at most
    QList<ChannelRef> m_channels;
    QJsonObject m_statuses; // {device: {channel number: status}} of m_channels, kept up to date
    QElapsedTimer m_channelsRead;
    double m_rate = 0;
    QElapsedTimer m_clock; // since the rate's start
    qint64 m_done = 0;     // events of each kind since then
};
