#pragma once
// UploadDispatcher: posts the pending events. Its loop wakes after the
// current retry delay, takes up to MaxLinesPerPost lines, posts them and, on
// the service's answer, confirms them to the buffer or steps to the next
// delay. One request at a time; nothing while the internet is unreachable;
// idle when there is nothing to send or the last delay failed, until the
// session wakes it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsPlatform.h"
#include "game/plugins/analytics/AnalyticsSettings.h"
#include "game/plugins/analytics/EventBuffer.h"

namespace game
{

// One routine a runner was asked to run; stopping it freezes whoever steps
// the handle itself, not the engine's own stepping of the routine.
class CoroutineHandle final : public pravik::Object, public System::Collections::IEnumerator
{
    PRAVIK_OBJECT(CoroutineHandle, pravik::Object)
public:
    void Ctor(System::Collections::IEnumerator* inner) { Inner = inner; }
    void Start() { State = 1; }
    void Stop()
    {
        if (State == 1)
            State = 2;
    }
    bool MoveNext() override { return State == 1 ? Inner->MoveNext() : State == 2; }
    pravik::Object* get_Current() override { return Inner->get_Current(); }
    void Reset() override { pravik::ThrowNotSupported(); }

    System::Collections::IEnumerator* Inner = nullptr;
    int32_t State = 0; // 0 made, 1 running, 2 stopped
};

class UploadDispatcher final : public pravik::Object
{
    PRAVIK_OBJECT(UploadDispatcher, pravik::Object)
public:
    static constexpr const char* kStateHeader = "X-Tavro-Analytics-State";
    static constexpr const char* kStartedText = "started";
    static constexpr const char* kStoppedText = "stopped";

    // `runner` is a managed object implementing IAnalyticsCoroutineRunner.
    void Ctor(AnalyticsPlatform* platform, pravik::Object* runner, AnalyticsSettings* settings,
              EventBuffer* source, AnalyticsRequestSender* sender);

    void Start();
    void Stop();
    void Resume();
    void SendNow()
    {
        Active = true;
        RetryIndex = 0;
    }

    // Lines to post now out of n pending; 0 waits.
    int64_t Limit(int64_t pending);
    // Lines posted.
    int64_t TrySend();
    void OnResponse(WebResponse* response);
    // One wake of the loop, after its wait.
    void Tick();

    AnalyticsPlatform* Platform = nullptr;
    pravik::Object* Runner = nullptr;
    CoroutineHandle* LoopHandle = nullptr;
    AnalyticsRequestSender* Sender = nullptr;
    AnalyticsRequest* Request = nullptr;
    EventBuffer* Source = nullptr;
    int64_t MaxLinesPerPost = 30;
    int64_t MaxDeferrals = 300;
    int64_t MinLinesForImmediatePost = 1;
    int64_t Deferrals = 0;
    int32_t InFlightLines = 0;
    int32_t InFlightStarts = 0;
    int32_t RetryIndex = 0;
    pravik::Array<int64_t>* RetryDelays = nullptr;
    bool Active = true;
    System::String* StateText = nullptr;

private:
    pravik::Routine Loop();
    pravik::Object* Wait();
    void Send(System::String* body);
};

} // namespace game
