#pragma once
// The two big units built from one pattern on Unit. TramplingUnit walks its
// route and bowls over the ground units it passes, throwing them aside and
// hurting them. BerserkerUnit walks its route like any unit; brought to 0
// hit points in its first form it revives enraged, leaves its route and
// charges in random directions, trampling whoever it meets and hurting
// itself with every victim. Both smash the damageable structures they run
// into and raise dust as they go.
#include "game/units/Unit.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{
class AudioSource;
class Collision2D;
} // namespace TavroEngine

namespace game
{

// What tells the trample steps of the two apart.
struct TrampleRules
{
    float radius; // the search around the trampler
    float guard;  // seconds before the same victim can be hit again
    float pushBase, pushRange;
    float liftBase, liftRange;
    float damage;     // to each victim
    float selfDamage; // to the trampler per victim, 0 for none
};

class TramplingUnit : public Unit
{
    PRAVIK_OBJECT(TramplingUnit, Unit)
public:
    static constexpr TrampleRules kRules{0.14f, 0.01f, 130.0f, 170.0f, 2.5f, 2.5f, 5.0f, 0.0f};
    static constexpr const char* kLoopClip = "trample_loop";
    static constexpr const char* kDeathSoundA = "trample_die";
    static constexpr const char* kDeathSoundB = "trample_fall";
    static constexpr const char* kHeavyGoreA = "gore_heavy";
    static constexpr const char* kHeavyGoreB = "gore_heavy_2";
    static constexpr const char* kHeavyGoreC = "gore_heavy_3";
    static constexpr int32_t kDeathAchievement = 24;

    void Ctor();
    void Start();
    void WalkRoute(Tile* tile) override;
    void OnHPLost(float newHP, float oldHP) override;
    void Trample();
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision);

    float dustTimer;
    float dustPeriod;
    float trampleClock;
    System::Collections::Generic::Dictionary<Unit*, float>* lastTrampled;
    TavroEngine::AudioSource* loopSound; // may be null
    float bounceCooldown;
    float chargeTime;
    Vector2 chargeTarget;
    bool trampleToggle;
};

class BerserkerUnit : public Unit
{
    PRAVIK_OBJECT(BerserkerUnit, Unit)
public:
    static constexpr TrampleRules kRules{0.07f, 1.0f, 100.0f, 80.0f, 2.0f, 1.0f, 2.0f, 2.0f};
    static constexpr const char* kLoopClip = "berserk_loop";
    // Played with the digit 1 after it.
    static constexpr const char* kReviveSound = "berserk_rage";
    static constexpr float kRevivedHP = 20.0f;
    static constexpr float kSecondFormSpeedUp = 1.5f;
    static constexpr float kBounceCooldown = 0.1f;

    void Ctor();
    void Start();
    void WalkRoute(Tile* tile) override;
    void OnHPLost(float newHP, float oldHP) override;
    void Trample();
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision);
    Vector2 PickDirection(float degrees);
    void SetChargeTarget(Vector2 direction);
    pravik::Routine ChargeRoutine();

    float dustTimer;
    float dustPeriod;
    float trampleClock;
    System::Collections::Generic::Dictionary<Unit*, float>* lastTrampled;
    TavroEngine::AudioSource* loopSound; // may be null
    float bounceCooldown;
    float chargeTime;
    Vector2 chargeTarget;
    bool trampleToggle;
};

} // namespace game
