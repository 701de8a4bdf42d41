#pragma once
// EventBuffer: between the session, which records events, and the upload
// dispatcher, which posts them. New lines go to the current batch; uploads
// take theirs from the pending batch, which is the current one unless a
// batch was taken back from disk or split off when the current one filled.
// A batch is saved to disk as soon as it holds an event with flags, when it
// fills and when the application pauses, so nothing recorded is lost.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsEvent.h"
#include "game/plugins/analytics/AnalyticsSettings.h"
#include "game/plugins/analytics/BatchStore.h"

namespace game
{

class EventBuffer final : public pravik::Object
{
    PRAVIK_OBJECT(EventBuffer, pravik::Object)
public:
    static constexpr const char* kHeaderKey = "header";
    static constexpr const char* kEventsKey = "events";

    void Ctor(System::String* platformName, AnalyticsSettings* config, BatchStore* store,
              BatchHeaderFactory* headers, EventQueueFactory* queues);

    void StartSession(System::String* appId, System::String* userId, int64_t sessionId);
    void Suspend();
    void Resume();
    // False before a session started.
    bool AddEvent(AnalyticsEvent* event);
    bool HasOpenBatch() const { return CurrentHeader != nullptr; }
    int64_t CurrentSessionId() const { return CurrentHeader == nullptr ? 0 : CurrentHeader->SessionId; }

    int32_t PendingLineCount();
    // Only a current batch without unconfirmed session starts may wait.
    bool CanDefer();
    // The body of an upload of the first min(maxLines, pending) lines: the
    // header object and the events as they were recorded; none for no line.
    System::String* BuildUploadBody(int64_t maxLines, int32_t* lines, int32_t* flagged);
    void ConfirmUpload(int32_t lines, int32_t flagged);

    System::String* PlatformName = nullptr;
    AnalyticsSettings* Config = nullptr;
    BatchHeaderFactory* HeaderFactory = nullptr;
    EventQueueFactory* QueueFactory = nullptr;
    EventQueue* CurrentQueue = nullptr;
    BatchHeader* CurrentHeader = nullptr;
    bool PendingChanged = false;
    bool OwnsPendingBatch = false;
    EventQueue* PendingQueue = nullptr;
    BatchHeader* PendingHeader = nullptr;
    BatchStore* Store = nullptr;

private:
    void LoadPending();
    void CloseCurrent();
    void ClearCurrent();
    void RollOver();
    void FinishPending();
    System::String* BuildBody(int32_t lines, int32_t* flagged);
};

} // namespace game
