#pragma once

#include "ClientData.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QVBoxLayout;

// What the status strip of the home page shows, worked out without widgets.
namespace HomeStatus {

// Devices and channels by state. A device counts as online while at least one of its
// channels is online (a device without channels: its own online flag), offline
// otherwise. Channel status 1 is online, anything else offline.
struct DeviceCounts
{
    int devicesOnline = 0;
    int devicesOffline = 0;
    int channelsOnline = 0;
    int channelsOffline = 0;
    bool operator==(const DeviceCounts& other) const
    {
        return devicesOnline == other.devicesOnline && devicesOffline == other.devicesOffline &&
               channelsOnline == other.channelsOnline && channelsOffline == other.channelsOffline;
    }
};
DeviceCounts countDevices(const std::vector<ClientData::Group>& groups);

// One event of the service's list (GET /api/events).
struct EventRow
{
    int id = 0;
    qint64 time = 0; // seconds since 1970, UTC
    QString deviceName;
    QString channelName;
    QString description;
    bool acknowledged = false;
};

// The strip's reading of an answer of GET /api/events: whether it was one (code 0 with
// an "events" array), how many events are not acknowledged, and the newest events
// (the service lists newest first) up to newestCount. Members of the wrong type read as
// empty; entries that are not objects are skipped.
struct EventSummary
{
    bool valid = false;
    int code = -1; // the service's result code; -1 when the text is no answer
    int unacknowledged = 0;
    QList<EventRow> newest;
};
EventSummary summarizeEvents(const QByteArray& answer, int newestCount = 5);

// When an event happened, for its row: the time alone for an event of the same local day
// as now, the date and time otherwise, both in the locale's short formats.
QString eventTimeText(qint64 eventTime, qint64 now, const QLocale& locale);
// The place of an event: the channel's name, after the device's name unless the
// channel's name already begins with it (so the device is named once).
QString eventPlaceText(const EventRow& row);
// A whole row: time, place and description, separated by two spaces.
QString eventRowText(const EventRow& row, qint64 now, const QLocale& locale);

} // namespace HomeStatus

// The band under the home page's panels: devices online and offline, the alarms not yet
// acknowledged, and the five newest events, each opening the alarm information page.
//
// It follows what the client already receives: device statuses pushed by the service
// (through the web relay, after the client data took them) recount the devices; an
// alarm pushed by the service ("vms.notify.alarm") reloads the events list, as does the
// home page coming into view (acknowledgements are made on the alarm pages, and the
// service pushes nothing for them). There is no polling: nothing is asked while the
// strip is hidden, and at most one request runs at a time (a push meanwhile asks once
// more when it ends).
class HomeStatusStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNewestEvents = 5;

    explicit HomeStatusStrip(QWidget* parent = nullptr);
    ~HomeStatusStrip() override;

    HomeStatus::DeviceCounts deviceCounts() const { return m_counts; }
    // Unacknowledged alarms as last read; -1 when unknown (no answer yet, no right).
    int unacknowledgedAlarms() const { return m_unacknowledged; }
    // The rows of the newest events as shown, newest first.
    QList<QPushButton*> eventRows() const;
    // How many event list requests have been answered (for tests and diagnostics).
    int eventLoads() const { return m_eventLoads; }

    // Whether a click on an event may open the alarm information page; a row that may not
    // is dimmed with the tool tip "No permission".
    void setAlarmPageAllowed(bool allowed);

public slots:
    void refreshDevices();
    void refreshEvents();

signals:
    // An event row was clicked.
    void eventClicked(int eventId);
    void eventsLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onDataCache(const QString& key);
    void onEventsReply(QNetworkReply* reply);
    void showEvents(const HomeStatus::EventSummary& summary, bool allowed);
    void retranslate();
    void updateRows();

    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QNetworkReply> m_pPending;
    bool m_bAskAgain = false;
    HomeStatus::DeviceCounts m_counts;
    int m_unacknowledged = -1;
    int m_eventLoads = 0;
    bool m_bAlarmPageAllowed = true;
    bool m_bEventsAllowed = true;
    HomeStatus::EventSummary m_summary; // the last answer as read
    QList<HomeStatus::EventRow> m_events;

    QLabel* m_pOnlineValue = nullptr;
    QLabel* m_pOnlineCaption = nullptr;
    QLabel* m_pOnlineDetail = nullptr;
    QLabel* m_pOfflineValue = nullptr;
    QLabel* m_pOfflineCaption = nullptr;
    QLabel* m_pOfflineDetail = nullptr;
    QLabel* m_pAlarmValue = nullptr;
    QLabel* m_pAlarmCaption = nullptr;
    QLabel* m_pEventsCaption = nullptr;
    QLabel* m_pEventsEmpty = nullptr;
    QVBoxLayout* m_pRowsLayout = nullptr;
    QList<QPushButton*> m_rows;
};
