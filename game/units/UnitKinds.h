#pragma once
// The unit kinds that differ from Unit in one small rule each, and the
// transforming unit. Which unit kind numbers use which class the prefabs
// decide; each constructor takes the Unit defaults and sets nothing else.
//
// - HoveringUnit bobs up and down (0 to 0.2) while it is not thrown, and its
//   height setter applies on every call, so the bob shows while the height
//   stays.
// - TerrainCrossingUnit follows the flying flow field over tiles that are
//   not walkable, the ground field elsewhere, whatever its layer.
// - ArmouredUnit shrugs off its first non-lethal loss: it keeps its hit
//   points and turns into its second form, half as fast again.
// - PlainUnitA and PlainUnitB are plain units under names of their own.
// - TransformingUnit, brought to 0 hit points in its first form, drops its
//   collider, stands stunned through a burst of explosions and gore, and
//   rises in its second form as a fast runner with 10 hit points and no
//   attacks or skills; killed in its second form it dies.
#include "game/units/Unit.h"

namespace game
{

class HoveringUnit : public Unit
{
    PRAVIK_OBJECT(HoveringUnit, Unit)
public:
    void Ctor() { Unit::Ctor(); }
    void Start();
    float get_Height() override { return height; }
    void set_Height(float value) override;
    pravik::Routine HoverBobRoutine();

    float bob;      // 0 to 0.2
    float bobClock; // the bob's own clock, stopped while thrown
};

class TerrainCrossingUnit : public Unit
{
    PRAVIK_OBJECT(TerrainCrossingUnit, Unit)
public:
    void Ctor() { Unit::Ctor(); }
    void WalkRoute(Tile* tile) override;
};

class ArmouredUnit : public Unit
{
    PRAVIK_OBJECT(ArmouredUnit, Unit)
public:
    static constexpr float kSecondFormSpeedUp = 1.5f;
    void Ctor() { Unit::Ctor(); }
    void OnHPLost(float newHP, float oldHP) override;
};

class PlainUnitA : public Unit
{
    PRAVIK_OBJECT(PlainUnitA, Unit)
public:
    void Ctor() { Unit::Ctor(); }
};

class PlainUnitB : public Unit
{
    PRAVIK_OBJECT(PlainUnitB, Unit)
public:
    void Ctor() { Unit::Ctor(); }
};

class TransformingUnit : public Unit
{
    PRAVIK_OBJECT(TransformingUnit, Unit)
public:
    // The sprite the gore bursts throw (the art's name).
    static constexpr const char* kHeavyGoreSprite = "gore_heavy";
    static constexpr float kHeavyLoss = 90.0f;
    static constexpr float kRisenHP = 10.0f;
    static constexpr float kRisenSpeedUp = 12.0f;
    static constexpr float kTransformStun = 5.8f;
    static constexpr int32_t kExplosionOrder = 12;
    static constexpr int32_t kDeathAchievement = 25;

    void Ctor() { Unit::Ctor(); }
    void OnHPLost(float newHP, float oldHP) override;
    pravik::Routine TransformRoutine();

    // The routine's steps and bursts so far.
    int32_t transformStep;
    int32_t transformBurst;

private:
    void ExplodeNear(Vector2 at);
};

} // namespace game
