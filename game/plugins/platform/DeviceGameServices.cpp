/*
 * Runs each game services request against the platform at once, but tells the caller later. The
 * result is kept in a completion object together with the caller's handler, and added to a
 * class-wide pending list until DeliverPending hands it over. Queueing also makes sure the
 * dispatcher object exists in the engine. PlatformBinding makes the device's service on first use
 * and installs it where no other is in place.
 */
#include "game/plugins/platform/DeviceGameServices.h"

#include <ctime>

#include "managed/engine/core/GameObject.h"
#include "platform/uikit/LocalGameServices.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;

// Null until the first request with a handler; each delivery replaces the list with a new one.
List<PendingServicesCompletion*>* DeviceGameServices::Pending = nullptr;
GameServicesDispatcher* GameServicesDispatcher::Instance = nullptr;
GameServices* PlatformBinding::Services = nullptr;

// A request fills in just one of the three handlers, so one of these calls runs. Sign-in and
// report share the success flag, while loading passes its list.
void PendingServicesCompletion::Deliver()
{
    if (signIn != nullptr)
        signIn->OnSignInFinished(success);
    if (loaded != nullptr)
        loaded->OnAchievementsLoaded(achievements);
    if (report != nullptr)
        report->OnReportFinished(success);
}

void DeviceGameServices::Queue(PendingServicesCompletion* completion)
{
    if (Pending == nullptr)
        Pending = pravik::New<List<PendingServicesCompletion*>>();
    Pending->Add(completion);
    // Asked on every queueing, not just the first, so a dispatcher that has gone is made again.
    GameServicesDispatcher::Ensure();
}

void DeviceGameServices::DeliverPending()
{
    // Leaves early when nothing waits, which spares idle calls a new list.
    if (Pending == nullptr || Pending->get_Count() == 0)
        return;
    // A completion may queue the next request; that one waits a frame.
    List<PendingServicesCompletion*>* due = Pending;
    // The swap must come before the handlers run, so that the list being walked does not grow.
    // With two completions due and the first queueing a third, this call delivers two and
    // PendingCount is then 1.
    Pending = pravik::New<List<PendingServicesCompletion*>>();
    for (PendingServicesCompletion* completion : *due)
        completion->Deliver();
}

int32_t DeviceGameServices::PendingCount()
{
    return Pending != nullptr ? Pending->get_Count() : 0;
}

bool DeviceGameServices::IsSignedIn()
{
    return UIKitGetGameServices().IsSignedIn();
}

// The sign-in is tried even without a handler; only the notice is left out. The success delivered
// is the one seen at the time of the request.
void DeviceGameServices::Authenticate(SignInHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->signIn = handler;
    completion->success = UIKitGetGameServices().SignIn();
    if (handler != nullptr)
        Queue(completion);
}

void DeviceGameServices::LoadAchievements(AchievementsLoadedHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->loaded = handler;
    // The list is made only when signed in, so an empty list means an account without
    // achievements, while a signed-out request carries no list at all.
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
            // A tick is 100 nanoseconds, so a second is 10,000,000 of them. A reported value of 0
            // gives the start of 1970, and 86400 adds 864,000,000,000 ticks, which is 2 January
            // 1970. The sum is in UTC and marked so.
            achievement->lastReportedDate = System::DateTime::FromTicks(
                kUnixEpochTicks + platform.reported * 10000000, System::DateTimeKind::Utc);
            completion->achievements->Add(achievement);
        }
    }
    if (handler != nullptr)
        Queue(completion);
}

void DeviceGameServices::ReportAchievement(String* identifier, double percent,
                                           AchievementReportHandler* handler)
{
    auto* completion = pravik::New<PendingServicesCompletion>();
    completion->report = handler;
    // A null identifier counts as a failed report: the platform is not called, but the handler
    // still hears false. The test must stand before the conversion to UTF-8. The report is stamped
    // with the device's current time.
    completion->success =
        identifier != nullptr &&
        UIKitGetGameServices().ReportProgress(identifier->ToUtf8(), percent, int64_t(std::time(nullptr)));
    if (handler != nullptr)
        Queue(completion);
}

void GameServicesDispatcher::Ensure()
{
    // Goes through the engine's own comparison rather than testing the raw pointer.
    if (TavroEngine::Object::op_Inequality(Instance, nullptr))
        return;
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New(kObjectName));
    // A request may outlast the scene it was made in, so the holder has to survive scene loads.
    TavroEngine::Object::DontDestroyOnLoad(holder);
    Instance = holder->AddComponent<GameServicesDispatcher>();
}

// Makes and keeps the device's service without installing it; later calls return the same object.
GameServices* PlatformBinding::GetGameServices()
{
    if (Services == nullptr)
        Services = pravik::New<DeviceGameServices>();
    return Services;
}

// An instance already in place wins, and then no device service is made here. The result is
// whatever is installed, so it need not be the device's own, and calling again changes nothing.
GameServices* PlatformBinding::Install()
{
    if (GameServices::get_Instance() == nullptr)
        GameServices::set_Instance(GetGameServices());
    return GameServices::get_Instance();
}

namespace
{
pravik::FieldInfo kDeviceFields[] = {
    PRAVIK_STATIC_FIELD(DeviceGameServices, Pending, pravik::kFieldPrivate),
};
// These override methods of GameServices, so they carry no new-slot flag.
pravik::MethodInfo kDeviceMethods[] = {
    PRAVIK_CTOR(DeviceGameServices, kPublicMethod),
    PRAVIK_METHOD(DeviceGameServices, IsSignedIn, kVirtualMethod),
    PRAVIK_METHOD(DeviceGameServices, Authenticate, kVirtualMethod),
    PRAVIK_METHOD(DeviceGameServices, LoadAchievements, kVirtualMethod),
    PRAVIK_METHOD(DeviceGameServices, ReportAchievement, kVirtualMethod),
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
pravik::MethodInfo kDispatcherMethods[] = {
    PRAVIK_CTOR(GameServicesDispatcher, kPublicMethod),
    PRAVIK_METHOD(GameServicesDispatcher, Update, kPrivateMethod),
};
pravik::FieldInfo kBindingFields[] = {
    PRAVIK_STATIC_FIELD(PlatformBinding, Services, pravik::kFieldPrivate),
};
pravik::MethodInfo kBindingMethods[] = {
    PRAVIK_METHOD(PlatformBinding, GetGameServices, kStaticMethod),
    PRAVIK_METHOD(PlatformBinding, Install, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DeviceGameServices, {.image = kGameImage,
                                         .name = "DeviceGameServices",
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
// Flagged abstract and sealed, the mark of a static class: it has no constructor entry and is used
// through its static methods alone.
PRAVIK_DEFINE_CLASS(PlatformBinding,
                    {.image = kGameImage,
                     .name = "PlatformBinding",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kBindingFields,
                     .methods = kBindingMethods});

} // namespace game
