/*
 * Holds a batch's lines in a list whose live part begins at head, so taking from the front mostly
 * just advances an index. Methods that touch the list take lockObject, and some call each other
 * while holding it, which works only because the lock is re-entrant. Save and Load move the live
 * lines to and from a file.
 */
#include "game/plugins/analytics/EventQueue.h"

#include <algorithm>
#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Monitor.h"

namespace game
{

PRAVIK_DEFINE_CLASS(EventQueue, {.image = kGameImage, .name = "EventQueue"});
PRAVIK_DEFINE_CLASS(EventQueueFactory, {.image = kGameImage, .name = "EventQueueFactory"});

namespace
{
using System::String;
using System::Threading::Lock;
} // namespace

void EventQueue::Ctor()
{
    lockObject = pravik::New<pravik::Object>();
    lines = pravik::New<Lines>();
}

int32_t EventQueue::get_Count()
{
    Lock held(lockObject);
    // Lines before head are already removed but may still be in the list, so the list's own count
    // can be too high.
    return pravik::NotNull(lines)->get_Count() - head;
}

void EventQueue::Enqueue(String* line)
{
    int32_t count = 0;
    {
        Lock held(lockObject);
        pravik::NotNull(lines)->Add(line);
        // Read under the lock, so the logged number belongs to this line; the logging itself runs
        // after the lock is released.
        count = lines->get_Count() - head;
    }
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(
            String::Concat(String::New("Analytics: queued event " + std::to_string(count) + ": "), line));
}

void EventQueue::Save(AnalyticsDirectory* directory, String* fileName)
{
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(String::New("Analytics: saving events to "), fileName));
    Lock held(lockObject);
    pravik::Array<String*>* all = Peek(get_Count());
    // Peek gives null for an empty queue, and an empty array is written in its place.
    pravik::NotNull(directory)->WriteAllLines(fileName,
                                              all != nullptr ? all : pravik::Array<String*>::New(0));
}

bool EventQueue::Load(AnalyticsDirectory* directory, String* fileName)
{
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(String::New("Analytics: loading events from "), fileName));
    Lock held(lockObject);
    pravik::Array<String*>* read = pravik::NotNull(directory)->ReadAllLines(fileName);
    // Indexes into the old list mean nothing for the new one, so head goes back to 0 whether or
    // not the file could be read.
    head = 0;
    if (read == nullptr)
    {
        lines = nullptr;
        return false;
    }
    lines = pravik::New<Lines>();
    for (uint32_t i = 0; i < read->Length(); ++i)
        lines->Add(read->Data()[i]);
    return true;
}

void EventQueue::Clear()
{
    Lock held(lockObject);
    pravik::NotNull(lines)->Clear();
    head = 0;
}

void EventQueue::RemoveFirst(int32_t count)
{
    Lock held(lockObject);
    int32_t n = std::min(count, get_Count());
    if (n < 1)
        return;
    head += n;
    // The taken lines go in one move once they are half the list, so taking
    // from the front stays cheap however long the queue.
    if (head * 2 >= lines->get_Count())
    {
        auto* kept = pravik::New<Lines>();
        for (int32_t i = head; i < lines->get_Count(); ++i)
            kept->Add(lines->get_Item(i));
        lines = kept;
        head = 0;
    }
}

// The lines stay queued; RemoveFirst drops them later, once their upload is confirmed.
pravik::Array<String*>* EventQueue::Peek(int32_t count)
{
    Lock held(lockObject);
    int32_t n = std::min(count, get_Count());
    if (n < 1)
        return nullptr;
    auto* first = pravik::Array<String*>::New(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
        first->Data()[i] = lines->get_Item(head + i);
    return first;
}

} // namespace game
