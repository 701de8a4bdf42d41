#pragma once
// GameServicesIOS: the device's variant of the game-services component,
// over the device's game services (UIKitGetGameServices). Completions are queued and delivered on
// the main thread from the next frame's update of a dispatcher object that
// outlives scene loads, never inside the call that started them.
#include <cstdint>

#include "game/plugins/services/GameServices.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class PendingServicesCompletion;

class GameServicesIOS final : public GameServices
{
    PRAVIK_OBJECT(GameServicesIOS, GameServices)
public:
    void Ctor() { GameServices::Ctor(); }

    bool IsSignedIn() override;
    void Authenticate(SignInHandler* handler) override;
    void LoadAchievements(AchievementsLoadedHandler* handler) override;
    void ReportAchievement(System::String* identifier, double percent,
                           AchievementReportHandler* handler) override;

    // Runs every queued completion (the dispatcher, each frame).
    static void DeliverPending();
    static int32_t PendingCount();

    static System::Collections::Generic::List<PendingServicesCompletion*>* Pending;

private:
    static void Queue(PendingServicesCompletion* completion);
};

// One queued completion: a sign-in, a load or a report.
class PendingServicesCompletion final : public pravik::Object
{
    PRAVIK_OBJECT(PendingServicesCompletion, pravik::Object)
public:
    void Ctor() {}
    void Deliver();

    SignInHandler* signIn;
    AchievementsLoadedHandler* loaded;
    AchievementReportHandler* report;
    bool success;
    System::Collections::Generic::List<GameAchievement*>* achievements;
};

class GameServicesDispatcher final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameServicesDispatcher, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kObjectName = "GameServicesDispatcher";

    void Ctor() {}
    void Update() { GameServicesIOS::DeliverPending(); }

    // Made on the first queued completion.
    static void Ensure();
    static GameServicesDispatcher* Instance;
};

} // namespace game
