#pragma once
// UnitAction: one attack or skill of a unit: which targets it looks for and
// in what ring, what it does to them, the animation that carries it and its
// cooldown. HeadingSmoother: the smoothed heading a unit's picture turns to.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class UnitAction final : public pravik::Object
{
    PRAVIK_OBJECT(UnitAction, pravik::Object)
public:
    static constexpr int32_t kNoAnimation = 7;

    void Ctor();

    // cooldownTimer -= frame time x pace, kept within [0, cooldown].
    void TickCooldown(float pace);
    void ResetCooldown() { cooldownTimer = cooldown; }
    bool get_IsReady() { return cooldownTimer <= 0.0f; }
    bool get_SharesCooldown() { return sharesCooldown; }
    void set_SharesCooldown(bool value) { sharesCooldown = value; }

    int32_t targetFilter; // finders 4 and 5 look for friends, the others for enemies
    int32_t effectKind;
    int32_t animationId; // 7: none, the effect happens at once
    float minRange;
    float maxRange;
    float cooldown; // seconds
    System::Collections::Generic::List<float>* parametersA;
    System::Collections::Generic::List<float>* parametersB;
    float cooldownTimer; // seconds until ready
    bool sharesCooldown; // using it restarts every attack's cooldown
};

class HeadingSmoother final : public pravik::Object
{
    PRAVIK_OBJECT(HeadingSmoother, pravik::Object)
public:
    void Ctor() {}

    // value = 0.6 value + 0.4 v.
    void Add(TavroEngine::Vector2 v);
    TavroEngine::Vector2 get_Value() { return value; }

    TavroEngine::Vector2 value;
};

} // namespace game
