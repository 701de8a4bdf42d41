#pragma once
// RollingHazard: a boulder that rolls through a path of board cells during a
// battle. Each ground unit it touches is knocked away and hurt once; a
// projectile's hit wears it down. The plain one breaks after enough
// touches or hits, the explosive one blows up at its first, hurting every
// unit close by and knocking the barricades there, the gold one pays a gold
// a touch. At its path's end it rolls off the board; either way it is gone
// a frame after it stops.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class AudioSource;
class Collider2D;
} // namespace TavroEngine

namespace game
{

class Unit;

class RollingHazard : public GameBehaviour
{
    PRAVIK_OBJECT(RollingHazard, GameBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr int32_t kPlain = 0, kExplosive = 1, kGold = 2;
    static constexpr const char* kRemoveRoutine = "RemoveRoutine";
    static constexpr const char* kRollingSound = "hazard_roll";
    static constexpr const char* kHitSounds = "hazard_hit";
    static constexpr const char* kBreakSounds = "hazard_break";
    static constexpr float kBlastRadius = 0.36f;
    static constexpr float kBlastDamage = 5.0f;

    void Ctor();

    void Init(List<GameBehaviour*>* cells, int32_t kind);
    void Update();
    void OnTriggerEnter2D(TavroEngine::Collider2D* other);
    void TakeHit(float amount, float hitX, float hitY);
    float get_HitPoints() { return hitPoints; }
    int32_t get_Variant() { return variant; }
    void Explode();
    void Break(float directionX, float directionY);
    pravik::Routine RemoveRoutine();

    float maxHitPoints;
    float speed;
    float touchDamage;
    float knockbackLow;
    float knockbackHigh;
    float knockLow;
    float knockHigh;
    List<Unit*>* hitList;
    List<GameBehaviour*>* path;
    int32_t segmentIndex;
    float hitPoints;
    int32_t variant;
    float dustInterval;
    float dustTimer;
    TavroEngine::AudioSource* rollingSound;
    bool broken;
    float segmentTime;
    float segmentElapsed;
    bool removing; // the removal has started; the hazard no longer rolls

private:
    void KnockBack(Unit* unit);
    void StartRemoval();
    void StopRollingSound();
    TavroEngine::Vector2 SegmentDirection(int32_t from);
};

} // namespace game
