#pragma once
// Condition: a timed status effect carried by one unit. It changes the
// carrier's speed, the pace of its cooldowns, the damage it takes and its
// tint, may turn its walk around, may deal damage at a fixed interval and may
// spread weaker copies of itself to units nearby. The unit keeps one per type
// (0-11) and decides stacking and what the factors do; the condition itself
// ages, ticks and spreads (Update, once per carrier frame).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector3.h"

namespace game
{

class GameBehaviour;
class Unit;

class Condition final : public pravik::Object
{
    PRAVIK_OBJECT(Condition, pravik::Object)
public:
    static constexpr int32_t kTypeCount = 12;

    // The short form has no tint.
    void Ctor(Unit* target, int32_t type, int32_t level, float duration);
    void Ctor(Unit* target, int32_t type, int32_t level, float duration, TavroEngine::Vector3 tint);

    int32_t get_Level() { return Level; }
    int32_t get_Id() { return Id; }
    void SetFactors(float speed, float action, float damageTaken);
    void SetTick(int32_t sourceId, float interval, float damage);
    void SetSpread(float interval, float radius, float factor, float minimumDuration);

    // One frame of scaled time; false once the condition has run out (a
    // remaining time of exactly 0 lasts one more frame).
    bool Update();
    // The copy offered to a neighbour: level 0, duration x factor, the
    // spreading values; the damage factor, the spread factor and minimum
    // and the source are the defaults.
    Condition* CreateSpreadCopy(Unit* newTarget, float factor);

    int32_t Id;
    int32_t Level;
    Unit* Target; // receives the ticks and centres the spreading
    float Duration;
    float Remaining;
    float SpeedFactor;
    float ActionFactor;
    float DamageTakenFactor;
    int32_t Type; // 12 until constructed, then 0-11
    bool Reverse;
    TavroEngine::Vector3 Tint;
    float TickInterval;
    float TickTimer;
    float TickDamage; // 0: no ticks
    float SpreadInterval;
    float SpreadTimer;
    float SpreadRadius; // 0: no spreading
    float SpreadFactor;
    float SpreadMinDuration;
    GameBehaviour* Source; // may be null
    int32_t SourceId;

    static int32_t NextId;

private:
    void SetDefaults();
    void Init(Unit* target, int32_t type, int32_t level, float duration, TavroEngine::Vector3 tint);
    void Spread();
};

} // namespace game
