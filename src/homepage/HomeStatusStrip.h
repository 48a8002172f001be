#pragma once

#include "homepage/HomeStatus.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QVBoxLayout;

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
    // The rows of the newest events as shown, newest first; times in the default locale.
    QList<QPushButton*> eventRows() const;

    // Whether a click on an event may open the alarm information page; a row that may not
    // is dimmed with the tool tip "No permission".
    void setAlarmPageAllowed(bool allowed);

public slots:
    void refreshDevices();
    void refreshEvents();

signals:
    // An event row was clicked.
    void eventClicked(int eventId);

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
