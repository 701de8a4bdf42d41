/*
 * Posts buffered analytics lines in batches from an endless routine that waits, ticks and waits
 * again. A tick asks Limit how many lines may go, has the EventBuffer build the body and hands the
 * one shared Request to the sender; OnResponse later confirms the lines or moves on to the next
 * retry delay. InFlightLines above zero marks a post that awaits its answer and blocks another,
 * which is what lets the Request be reused. Active gates the work, not the routine: the waits go
 * on while it is false, until Resume or SendNow sets it.
 */
#include "game/plugins/analytics/UploadDispatcher.h"

#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "game/plugins/analytics/BatchHeader.h"
#include "platform/pravik/Cast.h"

namespace game
{

PRAVIK_DEFINE_CLASS(CoroutineHandle, {.image = kGameImage, .name = "CoroutineHandle"});
PRAVIK_DEFINE_CLASS(UploadDispatcher, {.image = kGameImage, .name = "UploadDispatcher"});

namespace
{
using System::String;

String* UploadDispatcherText(const std::string& s)
{
    return String::New(s);
}

void UploadDispatcherDebug(const std::string& text)
{
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(UploadDispatcherText("Analytics: " + text));
}

// The runner is held as a plain object, so each use goes through this checked cast; null and an
// object without the interface raise the same argument error.
IAnalyticsCoroutineRunner* RunnerOf(pravik::Object* runner)
{
    auto* typed = runner == nullptr ? nullptr : dynamic_cast<IAnalyticsCoroutineRunner*>(runner);
    if (typed == nullptr)
        pravik::ThrowArgument("The object runs no routines.", "runner");
    return typed;
}
} // namespace

void UploadDispatcher::Ctor(AnalyticsPlatform* platform, pravik::Object* runner, AnalyticsSettings* settings,
                            EventBuffer* source, AnalyticsRequestSender* sender)
{
    Platform = platform;
    Runner = runner;
    MaxLinesPerPost = settings->MaxLinesPerPost;
    MaxDeferrals = settings->MaxDeferrals;
    MinLinesForImmediatePost = settings->MinLinesForImmediatePost;
    Source = source;
    RetryDelays = settings->RetryDelaysSeconds;
    Active = true;
    // The routine's first step calls Wait, which reads Runner and RetryDelays, so both are set
    // before it is started. Tick comes only after that first wait, so Sender and Request can
    // follow below.
    pravik::Routine loop = Loop();
    LoopHandle = pravik::New<CoroutineHandle>(loop.Get());
    LoopHandle->Start();
    RunnerOf(Runner)->StartCoroutine(loop.Get());
    Sender = sender;
    Request = pravik::New<AnalyticsRequest>();
    Request->Url = settings->EventsUrl;
    Request->Method = AnalyticsRequestMethod::Post;
    Request->Callback = pravik::NewDelegate<AnalyticsResponseCallback, &UploadDispatcher::OnResponse>(this);
    if (settings->TestMode)
        Request->Headers->set_Item(UploadDispatcherText(BatchHeader::kTestModeKey),
                                   UploadDispatcherText("true"));
}

void UploadDispatcher::Start()
{
    UploadDispatcherDebug("uploads started");
    StateText = UploadDispatcherText(kStartedText);
    LoopHandle->Start();
}

void UploadDispatcher::Stop()
{
    UploadDispatcherDebug("uploads stopped with " + std::to_string(InFlightLines) + " lines in flight");
    // Set before the last TrySend, because Send copies StateText into the header and this post has
    // to carry the stopped state.
    StateText = UploadDispatcherText(kStoppedText);
    LoopHandle->Stop();
    if (InFlightLines == 0)
    {
        int64_t sent = TrySend();
        UploadDispatcherDebug("last upload before the stop: " + std::to_string(sent) + " lines");
    }
}

void UploadDispatcher::Resume()
{
    UploadDispatcherDebug("uploads resumed");
    LoopHandle->Start();
    Active = true;
}

// With a maximum of 30 and an immediate minimum of 10, 45 pending lines give 30, 12 give 12, and 4
// give 0 while the source can defer and Deferrals is below MaxDeferrals. Each held-back call
// raises Deferrals, so asking has an effect.
int64_t UploadDispatcher::Limit(int64_t pending)
{
    if (pending >= MaxLinesPerPost)
        return MaxLinesPerPost;
    if (pending >= MinLinesForImmediatePost)
        return pending;
    if (pending <= 0)
    {
        Deferrals = 0;
        return 0;
    }
    if (Deferrals >= MaxDeferrals)
        return pending;
    if (Source->CanDefer())
    {
        ++Deferrals;
        return 0;
    }
    return pending;
}

int64_t UploadDispatcher::TrySend()
{
    if (InFlightLines > 0)
        return 0;
    int64_t pending = Source->PendingLineCount();
    if (pending == 0)
        return 0;
    if (!Platform->IsInternetReachable())
        return 0;
    int64_t lines = Limit(pending);
    if (lines <= 0)
        return lines;
    // The buffer writes both in-flight counts here, before the send, so OnResponse finds them
    // whenever the answer comes.
    String* body = Source->BuildUploadBody(lines, &InFlightLines, &InFlightStarts);
    if (body == nullptr)
    {
        InFlightLines = 0;
        InFlightStarts = 0;
        return 0;
    }
    Deferrals = 0;
    Send(body);
    return lines;
}

void UploadDispatcher::Send(String* body)
{
    Request->Headers->set_Item(UploadDispatcherText(kStateHeader), StateText);
    Request->Body = body;
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(
            String::Concat(UploadDispatcherText("Analytics: posting\n"), Request->ToString()));
    Sender->Send(Request);
}

void UploadDispatcher::OnResponse(WebResponse* response)
{
    if (String* error = response->get_Error())
    {
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(
                UploadDispatcherText("Analytics: upload failed (" + std::to_string(InFlightLines) +
                                     " lines, " + std::to_string(InFlightStarts) + " starts, retry " +
                                     std::to_string(RetryIndex) + "): "),
                error));
        // With three delays, failures move the index from 0 to 1 to 2, and the next one clears
        // Active with the index left at 2. With no delays neither branch applies, and the loop
        // goes on at Wait's fallback.
        int32_t next = RetryIndex + 1;
        int32_t count = RetryDelays == nullptr ? 0 : RetryDelays->get_Length();
        if (next < count)
            RetryIndex = next;
        else if (next == count)
            Active = false;
    }
    else
    {
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(
                UploadDispatcherText("Analytics: upload accepted (" + std::to_string(InFlightLines) +
                                     " lines, " + std::to_string(InFlightStarts) + " starts)\n"),
                response->ToString()));
        RetryIndex = 0;
        Source->ConfirmUpload(InFlightLines, InFlightStarts);
    }
    // Cleared after ConfirmUpload has used them, and after a failure too; a count left above zero
    // would make TrySend refuse every later post.
    InFlightLines = 0;
    InFlightStarts = 0;
}

void UploadDispatcher::Tick()
{
    if (!Active)
        return;
    TrySend();
    // A post under way keeps the loop active, so later wakes can go on with the remaining lines.
    if (InFlightLines > 0)
        return;
    int64_t pending = Source->PendingLineCount();
    if (pending == 0 || !Platform->IsInternetReachable() || Limit(pending) == 0)
        Active = false;
}

pravik::Object* UploadDispatcher::Wait()
{
    // Entry 0 is also the ordinary pace between posts, not just a retry delay; one second stands
    // in when the index has no entry.
    int64_t seconds = 1;
    if (RetryDelays != nullptr && RetryIndex >= 0 && RetryIndex < RetryDelays->get_Length())
        seconds = RetryDelays->Data()[RetryIndex];
    return RunnerOf(Runner)->WaitFor(seconds);
}

pravik::Routine UploadDispatcher::Loop()
{
    for (;;)
    {
        co_yield Wait();
        Tick();
    }
}

} // namespace game
