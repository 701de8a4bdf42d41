/*
 * Runs sign-in, achievement loading and progress reports against the device's game services at
 * once, but hands each result to its handler later. A request stores its handler and result in a
 * completion, Queue adds that to the shared Pending list and makes sure the dispatcher exists, and
 * the dispatcher's Update drains the list through DeliverPending. A request without a handler
 * still does its work, and its completion is dropped.
 */
#include "game/plugins/platform/GameServicesIOS.h"

#include <ctime>

#include "managed/engine/core/GameObject.h"
#include "platform/uikit/LocalGameServices.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;

// Null until the first completion is queued, so the readers below test for null before they ask
// for the count.
List<PendingServicesCompletion*>* GameServicesIOS::Pending = nullptr;
GameServicesDispatcher* GameServicesDispatcher::Instance = nullptr;

// Each request sets one of the three handlers, so one callback runs per completion. The tests rely
// on the handlers that were not set being null.
void PendingServicesCompletion::Deliver()
{
    if (signIn != nullptr)
        signIn->OnSignInFinished(success);
    if (loaded != nullptr)
        loaded->OnAchievementsLoaded(achievements);
    if (report != nullptr)
        report->OnReportFinished(success);
}

void GameServicesIOS::Queue(PendingServicesCompletion* completion)
{
    if (Pending == nullptr)
        Pending = pravik::New<List<PendingServicesCompletion*>>();
    Pending->Add(completion);
    // Called for each completion, not just the first, so the dispatcher is made again if the
    // stored instance no longer compares as present.
    GameServicesDispatcher::Ensure();
}

void GameServicesIOS::DeliverPending()
{
    if (Pending == nullptr || Pending->get_Count() == 0)
        return;
    // A completion may queue the next request; that one waits a frame.
    List<PendingServicesCompletion*>* due = Pending;
    // The swap has to come before the loop. With two completions due, if the first one's handler
    // signs in again, the new completion lands in the fresh list; the loop still walks its two
    // entries undisturbed, and the third is delivered by the next Update.
    Pending = pravik::New<List<PendingServicesCompletion*>>();
    for (PendingServicesCompletion* completion : *due)
        completion->Deliver();
}

// While DeliverPending is running, this counts just what the handlers have queued since the swap,
// not the completions still to be delivered in that pass.
int32_t GameServicesIOS::PendingCount()
{
    return Pending != nullptr ? Pending->get_Count() : 0;
}

bool GameServicesIOS::IsSignedIn()
{
    return UIKitGetGameServices().IsSignedIn();
}

void GameServicesIOS::Authenticate(SignInHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->signIn = handler;
    // The result is fixed here, at the time of the request; the handler hears this value even if
    // the sign-in state changes before delivery.
    completion->success = UIKitGetGameServices().SignIn();
    if (handler != nullptr)
        Queue(completion);
}

void GameServicesIOS::LoadAchievements(AchievementsLoadedHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->loaded = handler;
    // When not signed in, the list is left unset and the handler gets null. A signed-in player
    // without achievements gives an empty list instead, so handlers can tell the two apart and
    // must accept null.
    if (UIKitGetGameServices().IsSignedIn())
    {
        completion->achievements = pravik::New<List<GameAchievement*>>();
        for (const UIKitGameAchievement& platform : UIKitGetGameServices().LoadAchievements())
        {
            auto* achievement = pravik::New<GameAchievement>();
            achievement->identifier = String::New(platform.identifier);
            achievement->percentComplete = platform.percent;
            // Unix seconds to ticks of the managed clock (from year 1).
            constexpr int64_t kUnixEpochTicks = 621355968000000000;
            // A tick is 100 nanoseconds, so a second is 10000000 ticks. A reported time of 86400,
            // one day after the Unix epoch, adds 864000000000 and gives 621356832000000000, which
            // is 2 January 1970 UTC.
            achievement->lastReportedDate = System::DateTime::FromTicks(
                kUnixEpochTicks + platform.reported * 10000000, System::DateTimeKind::Utc);
            completion->achievements->Add(achievement);
        }
    }
    if (handler != nullptr)
        Queue(completion);
}

void GameServicesIOS::ReportAchievement(String* identifier, double percent, AchievementReportHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->report = handler;
    // The null test comes first and short-circuits, so a null identifier never reaches ToUtf8 and
    // is reported as a failure. The time is sent in Unix seconds, the unit LoadAchievements
    // converts from.
    completion->success =
        identifier != nullptr &&
        UIKitGetGameServices().ReportProgress(identifier->ToUtf8(), percent, int64_t(std::time(nullptr)));
    if (handler != nullptr)
        Queue(completion);
}

void GameServicesDispatcher::Ensure()
{
    // Goes through the engine's own comparison instead of a plain pointer test. While the instance
    // is present, nothing further is made, so one dispatcher serves all requests.
    if (TavroEngine::Object::op_Inequality(Instance, nullptr))
        return;
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New(kObjectName));
    // Keeps the holder across scene loads, so completions queued just before a scene change still
    // have an Update to deliver them.
    TavroEngine::Object::DontDestroyOnLoad(holder);
    Instance = holder->AddComponent<GameServicesDispatcher>();
}

namespace
{
pravik::FieldInfo kDeviceFields[] = {
    PRAVIK_STATIC_FIELD(GameServicesIOS, Pending, pravik::kFieldPrivate),
};
pravik::MethodInfo kDeviceMethods[] = {
    PRAVIK_CTOR(GameServicesIOS, kPublicMethod),
    PRAVIK_METHOD(GameServicesIOS, IsSignedIn, kVirtualMethod),
    PRAVIK_METHOD(GameServicesIOS, Authenticate, kVirtualMethod),
    PRAVIK_METHOD(GameServicesIOS, LoadAchievements, kVirtualMethod),
    PRAVIK_METHOD(GameServicesIOS, ReportAchievement, kVirtualMethod),
};
pravik::FieldInfo kCompletionFields[] = {
    PRAVIK_FIELD(PendingServicesCompletion, signIn, pravik::kFieldPublic),
    PRAVIK_FIELD(PendingServicesCompletion, loaded, pravik::kFieldPublic),
    PRAVIK_FIELD(PendingServicesCompletion, report, pravik::kFieldPublic),
    PRAVIK_FIELD(PendingServicesCompletion, success, pravik::kFieldPublic),
    PRAVIK_FIELD(PendingServicesCompletion, achievements, pravik::kFieldPublic),
};
pravik::MethodInfo kDeviceGameServicesCompletionMethods[] = {
    PRAVIK_CTOR(PendingServicesCompletion, kPublicMethod),
};
pravik::FieldInfo kDispatcherFields[] = {
    PRAVIK_STATIC_FIELD(GameServicesDispatcher, Instance, pravik::kFieldPrivate),
};
// Update is listed along with the constructor because it is what drives delivery each frame.
pravik::MethodInfo kDispatcherMethods[] = {
    PRAVIK_CTOR(GameServicesDispatcher, kPublicMethod),
    PRAVIK_METHOD(GameServicesDispatcher, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameServicesIOS, {.image = kGameImage,
                                      .name = "GameServicesIOS",
                                      .fields = kDeviceFields,
                                      .methods = kDeviceMethods});
PRAVIK_DEFINE_CLASS(PendingServicesCompletion, {.image = kGameImage,
                                                .name = "PendingServicesCompletion",
                                                .fields = kCompletionFields,
                                                .methods = kDeviceGameServicesCompletionMethods});
PRAVIK_DEFINE_CLASS(GameServicesDispatcher, {.image = kGameImage,
                                             .name = "GameServicesDispatcher",
                                             .fields = kDispatcherFields,
                                             .methods = kDispatcherMethods});
} // namespace game
