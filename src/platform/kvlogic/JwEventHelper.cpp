/*
 * Makes, tracks and frees the event records that travel from the SDK to their receivers. A set of
 * live pointers, guarded by one mutex and shared by the whole process, decides whether a record
 * handed back may be deleted. Signals carry only the pointer, so ownership travels with it.
 */
#include "JwEventHelper.h"

#include "KvAssert.h"
#include "platform/kvlogic/SdkLog.h"

#include <mutex>
#include <unordered_set>

namespace {

// Every record the library made and nobody handed back yet. Checking membership before
// freeing turns a second hand-back into a warning instead of a double free.
struct LiveRecords
{
    std::mutex mutex;
    std::unordered_set<JW_EVENT_INFO*> records;
    long long released = 0;
};

LiveRecords& liveRecords()
{
    static LiveRecords live;
    return live;
}

} // namespace

JwEventHelper::JwEventHelper(QObject* parent) : QObject(parent)
{
    // Needed for the pointer type to pass through queued connections between threads.
    qRegisterMetaType<JW_EVENT_INFO*>();
}

void JwEventHelper::sendEventInfoToMainThread(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    KV_ASSERT(eventInfo, return);
    // Not released here: the receiver has to hand the record back.
    emit eventInfoReceived(eventInfo, eventNum, channelIndex);
}

JW_EVENT_INFO* JwEventHelper::allocateEventInfo()
{
    auto* record = new JW_EVENT_INFO;
    LiveRecords& live = liveRecords();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.records.insert(record);
    return record;
}

bool JwEventHelper::releaseEventInfo(JW_EVENT_INFO* eventInfo)
{
    KV_ASSERT(eventInfo, return false);
    LiveRecords& live = liveRecords();
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        // Only the pointer value is looked up, so a record that is already freed is not read.
        if (live.records.erase(eventInfo) == 0) {
            qCWarning(lcKvSdk) << "event record handed back twice or not made by the SDK; ignored";
            return false;
        }
        ++live.released;
    }
    // Out of the set by now, so no other caller can delete it, and the lock need not be held.
    delete eventInfo;
    return true;
}

int JwEventHelper::liveRecordCount()
{
    LiveRecords& live = liveRecords();
    std::lock_guard<std::mutex> lock(live.mutex);
    return static_cast<int>(live.records.size());
}

long long JwEventHelper::releasedRecordCount()
{
    LiveRecords& live = liveRecords();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.released;
}
