/*
 * Collects event lines in a current batch and builds uploads from a pending one, which is either
 * the same pair of objects or a separate batch; OwnsPendingBatch is true in the second case.
 * AddEvent fills, saves and rolls over the current batch. The dispatcher's path is
 * BuildUploadBody, then ConfirmUpload with the two counts it gave, which drops the sent lines and
 * moves on to the next batch. Suspend puts both batches on disk and picks a pending one afresh.
 */
#include "game/plugins/analytics/EventBuffer.h"

#include <algorithm>
#include <string>

#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/AnalyticsLog.h"

namespace game
{

PRAVIK_DEFINE_CLASS(EventBuffer, {.image = kGameImage, .name = "EventBuffer"});

namespace
{
using System::String;

String* EventBufferText(const std::string& s)
{
    return String::New(s);
}

void EventBufferDebug(const std::string& text)
{
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(EventBufferText("Analytics: " + text));
}

// Stands in the body for the events array until that is put in its place.
constexpr const char* kPlaceholder = "@events@";
} // namespace

void EventBuffer::Ctor(String* platformName, AnalyticsSettings* config, BatchStore* store,
                       BatchHeaderFactory* headers, EventQueueFactory* queues)
{
    PlatformName = platformName;
    Config = config;
    Store = store;
    HeaderFactory = headers;
    QueueFactory = queues;
}

void EventBuffer::StartSession(String* appId, String* userId, int64_t sessionId)
{
    EventBufferDebug("session " + std::to_string(sessionId) + " starts a batch");
    CurrentHeader = HeaderFactory->Create(appId, userId, sessionId, PlatformName);
    // Set before the first save, so the flag reaches the stored header as well as the uploads.
    CurrentHeader->TestMode = Config != nullptr && Config->TestMode;
    CurrentQueue = QueueFactory->Create();
    LoadPending();
}

// The order matters. The current batch is saved before its lines are cleared, and cleared before
// LoadPending, which may bring that same batch back from disk; uncleared, its lines would be held
// twice. FinishPending must also run before LoadPending, which replaces the pending fields.
void EventBuffer::Suspend()
{
    EventBufferDebug("suspending the batches");
    if (CurrentQueue != nullptr)
    {
        CloseCurrent();
        ClearCurrent();
    }
    FinishPending();
    LoadPending();
}

void EventBuffer::Resume()
{
    EventBufferDebug("resuming the batches");
    LoadPending();
}

bool EventBuffer::AddEvent(AnalyticsEvent* event)
{
    if (CurrentQueue == nullptr)
        return false;
    int64_t limit = Config != nullptr ? Config->MaxEventsPerBatch : 300;
    // Checked before the line is added: with a limit of 300, the 301st event closes the full batch
    // and becomes the first line of the next.
    if (CurrentQueue->get_Count() >= limit)
        RollOver();
    CurrentQueue->Enqueue(event->ToLine());
    if (event->IsSessionStart())
    {
        // Counted before the save, so the stored header already includes this start.
        ++CurrentHeader->StartEventCount;
        CloseCurrent();
    }
    if (event->IsDeviceInfo())
        CloseCurrent();
    return true;
}

// Stored batches come first. Only when none loads do the pending fields point at the current
// batch, and from then on new events show up in the pending queue too.
void EventBuffer::LoadPending()
{
    PendingChanged = false;
    BatchHeader* header = nullptr;
    EventQueue* queue = Store->TakeFirst(&header);
    if (queue != nullptr)
    {
        PendingQueue = queue;
        PendingHeader = header;
        OwnsPendingBatch = true;
        return;
    }
    PendingQueue = CurrentQueue;
    PendingHeader = CurrentHeader;
    OwnsPendingBatch = false;
}

void EventBuffer::CloseCurrent()
{
    if (CurrentQueue->get_Count() == 0)
        return;
    // The number is given at the first save and kept, so later saves of the growing batch go to
    // the same folder. An empty batch is not saved and gets none.
    if (CurrentHeader->BatchId == 0)
        CurrentHeader->BatchId = AnalyticsTimeStamp::Now()->Milliseconds;
    EventBufferDebug("saving batch " + std::to_string(CurrentHeader->BatchId));
    Store->Save(CurrentHeader, CurrentQueue);
}

// Works in place on the objects, so a pending batch that is the current one is emptied as well.
// Both callers run CloseCurrent first, because the lines leave memory here.
void EventBuffer::ClearCurrent()
{
    CurrentQueue->Clear();
    CurrentHeader->ResetForNextBatch();
}

void EventBuffer::RollOver()
{
    CloseCurrent();
    // The pending batch is a separate one, so the full current batch can wait on disk and its
    // objects are used again.
    if (OwnsPendingBatch)
    {
        ClearCurrent();
        return;
    }
    // The full batch is the pending one too: it stays whole for the
    // dispatcher (and on disk), and a new current batch of the same session
    // starts beside it.
    CurrentHeader = CurrentHeader->Clone();
    // The clone carries the full batch's BatchId; without the reset the new batch would be saved
    // over it.
    CurrentHeader->ResetForNextBatch();
    CurrentQueue = QueueFactory->Create();
    OwnsPendingBatch = true;
}

void EventBuffer::FinishPending()
{
    // An unchanged batch needs no write, and a pending batch that is the current one is saved by
    // CloseCurrent instead.
    if (!PendingChanged || !OwnsPendingBatch)
        return;
    if (PendingQueue->get_Count() == 0)
        Store->Delete(PendingHeader);
    else
        Store->Save(PendingHeader, PendingQueue);
    PendingQueue = nullptr;
    PendingHeader = nullptr;
}

int32_t EventBuffer::PendingLineCount()
{
    return PendingQueue == nullptr ? 0 : PendingQueue->get_Count();
}

bool EventBuffer::CanDefer()
{
    if (OwnsPendingBatch || PendingHeader == nullptr)
        return false;
    return PendingHeader->StartEventCount == 0;
}

String* EventBuffer::BuildUploadBody(int64_t maxLines, int32_t* lines, int32_t* flagged)
{
    *lines = static_cast<int32_t>(std::min<int64_t>(PendingLineCount(), std::max<int64_t>(maxLines, 0)));
    return BuildBody(*lines, flagged);
}

String* EventBuffer::BuildBody(int32_t lines, int32_t* flagged)
{
    *flagged = 0;
    if (lines == 0)
        return nullptr;
    auto* header = pravik::New<AnalyticsJson::Dictionary>();
    PendingHeader->WriteTo(header, false);
    auto* body = pravik::New<AnalyticsJson::Dictionary>();
    body->set_Item(EventBufferText(kHeaderKey), header);
    body->set_Item(EventBufferText(kEventsKey), EventBufferText(kPlaceholder));
    String* text = AnalyticsJson::Serialize(body);
    if (text == nullptr)
        return nullptr;
    // The stored lines already hold JSON, so they are joined as text and put in place of the
    // placeholder rather than parsed and serialized again.
    std::u16string events = u"[";
    pravik::Array<String*>* taken = PendingQueue->Peek(lines);
    for (uint32_t i = 0; taken != nullptr && i < taken->Length(); ++i)
    {
        int32_t flags = 0;
        String* json = AnalyticsEvent::ParseLine(taken->Data()[i], &flags);
        if (json == nullptr)
            continue; // a damaged stored line; its place in the count stays
        // The test looks at what was added, not at i, so a skipped line leaves no stray comma: a,
        // a damaged line and c give [a,c], while the count stays 3 and ConfirmUpload removes all
        // three.
        if (events.size() > 1)
            events += u',';
        events += json->View();
        if ((flags & AnalyticsEvent::SessionStartFlag) != 0)
            ++*flagged;
    }
    events += u']';
    // The quotes are part of the match, so the array replaces the whole JSON string. The search
    // resumes after the inserted text, which leaves the events themselves untouched.
    std::u16string placeholder = u"\"@events@\"";
    std::u16string out(text->View());
    for (size_t at = out.find(placeholder); at != std::u16string::npos;
         at = out.find(placeholder, at + events.size()))
        out.replace(at, placeholder.size(), events);
    String* result = String::NewUtf16(out.data(), static_cast<int32_t>(out.size()));
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(EventBufferText("Analytics: upload body "), result));
    return result;
}

// The pending batch must still be the one the body was built from. Lines added since then are at
// the back, so removing from the front takes just the uploaded ones.
void EventBuffer::ConfirmUpload(int32_t lines, int32_t flagged)
{
    EventBufferDebug("upload of " + std::to_string(lines) + " lines confirmed (" + std::to_string(flagged) +
                     " flagged)");
    PendingChanged = true;
    if (flagged >= 1 && PendingHeader->StartEventCount >= flagged)
        PendingHeader->StartEventCount -= flagged;
    PendingQueue->RemoveFirst(lines);
    if (PendingQueue->get_Count() > 0)
        return;
    Store->Delete(PendingHeader);
    // The emptied batch is also the current one, so it stays in use and takes the next events.
    if (!OwnsPendingBatch)
        return;
    PendingQueue = nullptr;
    PendingHeader = nullptr;
    LoadPending();
}

} // namespace game
