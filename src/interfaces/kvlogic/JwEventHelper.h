#pragma once

#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <QMetaType>
#include <QObject>

// Carries SDK event records to the GUI thread and hands them back. Records are created by
// the logic library (allocateEventInfo) and live until releaseEventInfo; a record handed
// back twice, or one that the library never made, is refused with a warning instead of
// being freed again. liveRecordCount() shows records that were never handed back.
class KVLOGIC_EXPORT JwEventHelper : public QObject
{
    Q_OBJECT
public:
    explicit JwEventHelper(QObject* parent = nullptr);

    // Emits eventInfoReceived; a receiver on the GUI thread gets it queued there (automatic
    // connection) and then owns the record. A null record is ignored.
    void sendEventInfoToMainThread(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex);

    // New empty record, registered as live.
    static JW_EVENT_INFO* allocateEventInfo();
    // Frees a live record; any thread. Returns false (and frees nothing) for null, a record
    // already handed back, or one not made by allocateEventInfo.
    static bool releaseEventInfo(JW_EVENT_INFO* eventInfo);
    // Records allocated and not yet handed back.
    static int liveRecordCount();
    // Records handed back since the process started.
    static long long releasedRecordCount();

signals:
    void eventInfoReceived(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
};

Q_DECLARE_METATYPE(JW_EVENT_INFO*)
