#pragma once
// EventQueue: the event lines of one analytics batch, first in first out,
// under the queue's own re-entrant lock (file reads and writes too), saved
// to and loaded from one file of the data folder, a line each.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsDirectory.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class EventQueue final : public pravik::Object
{
    PRAVIK_OBJECT(EventQueue, pravik::Object)
public:
    using Lines = System::Collections::Generic::List<System::String*>;

    void Ctor();

    void Enqueue(System::String* line);
    void Save(AnalyticsDirectory* directory, System::String* fileName);
    // False, and the queue left without lines (every later use raises
    // NullReferenceException), when the file gives none.
    bool Load(AnalyticsDirectory* directory, System::String* fileName);
    void Clear();
    // min(count, Count) lines from the front; none for a count below 1.
    void RemoveFirst(int32_t count);
    // A new array of the first min(count, Count) lines, or none when that is
    // below 1.
    pravik::Array<System::String*>* Peek(int32_t count);
    int32_t get_Count();

    pravik::Object* lockObject = nullptr;
    Lines* lines = nullptr; // kept in order; the front is index `head`
    int32_t head = 0;
};

class EventQueueFactory final : public pravik::Object
{
    PRAVIK_OBJECT(EventQueueFactory, pravik::Object)
public:
    EventQueue* Create() { return pravik::New<EventQueue>(); }
};

} // namespace game
