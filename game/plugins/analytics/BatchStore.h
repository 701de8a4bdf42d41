#pragma once
// BatchStore: batches of analytics events kept on disk until an upload takes
// them: each in a folder of the data folder named after the batch's
// identifier, with its header file and its events file. A folder that does
// not load whole (no header, a damaged one, no events) is discarded.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsDirectory.h"
#include "game/plugins/analytics/BatchHeader.h"
#include "game/plugins/analytics/EventQueue.h"

namespace game
{

class BatchStore final : public pravik::Object
{
    PRAVIK_OBJECT(BatchStore, pravik::Object)
public:
    static constexpr const char* kHeaderPrefix = "header_";
    static constexpr const char* kEventsPrefix = "events_";

    void Ctor(AnalyticsDirectory* root, pravik::Object* fileSystem, BatchHeaderFactory* headers,
              EventQueueFactory* queues);

    // Nothing when the header does not write.
    void Save(BatchHeader* header, EventQueue* queue);
    void Delete(BatchHeader* header);
    // The first stored batch that loads (its header in *header), or none.
    EventQueue* TakeFirst(BatchHeader** header);

    AnalyticsDirectory* Root = nullptr;
    pravik::Object* FileSystem = nullptr;
    BatchHeaderFactory* HeaderFactory = nullptr;
    EventQueueFactory* QueueFactory = nullptr;

private:
    EventQueue* Load(AnalyticsDirectory* folder, BatchHeader** header);
};

} // namespace game
