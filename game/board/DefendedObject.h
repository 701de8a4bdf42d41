#pragma once
// DefendedObject: a structure on the board that the invaders attack and the
// player must keep standing: 20 hit points, a health bar, an under-attack
// marker on the battle map while it is hit, repair by the repair spell, and
// destruction at 0 hit points. Units never hit it directly: its body is one
// or more DefendedObjectPart colliders, unit-like targets that hand every
// hit to their owner.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "game/units/UnitBase.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
class Rigidbody2D;
} // namespace TavroEngine

namespace game
{

class HealthBar;
class px2dSpriteAnimator;

class DefendedObject : public GameBehaviour
{
    PRAVIK_OBJECT(DefendedObject, GameBehaviour)
public:
    static constexpr float kMaxHitPoints = 20.0f;
    static constexpr int32_t kMarkerType = 1;
    static constexpr float kMarkerSeconds = 3.0f;
    static constexpr float kTintStep = 0.1f; // seconds a blink tint lasts
    static constexpr float kRepairGrace = 1.5f;
    static constexpr int32_t kRubblePieces = 6;
    static constexpr const char* kHitSoundGroup = "crumble";
    static constexpr const char* kHitClip = "hit";

    void Ctor();

    // Engine messages: the health bar at start, its showing every frame
    // while the HUD's health-bar toggle is on.
    void Start();
    void Update();

    // Nothing once destroyed; while invulnerable only the sound and the clip.
    void TakeDamage(int32_t sourceId, float amount);
    // Nothing once destroyed; at 0 or less the object is destroyed.
    void SetHitPoints(float value);
    float get_HitPoints() { return hitPoints; }
    bool get_IsDestroyed() { return destroyed; }
    // Refills the hit points (a large repair also gives 1.5 s without
    // damage). A destroyed object is not repaired and reports nothing.
    void Repair(bool large);
    void StartInvulnerability(float seconds);
    void ShowHealthBar();
    // The position of the body nearest to the object's, the first of
    // equals; (0, 0) without bodies.
    TavroEngine::Vector2 GetNearestBodyPosition(GameBehaviour* other);

    pravik::Routine InvulnerabilityRoutine(float seconds);
    pravik::Routine RemovalRoutine();

    px2dSpriteAnimator* animator;                     // plays the hit clip
    pravik::Array<TavroEngine::Rigidbody2D*>* bodies; // the parts' bodies
    TavroEngine::GameObject* healthBarPrefab;
    TavroEngine::Vector2 turnedBarOffset; // when turned by 90 or 270 degrees
    TavroEngine::Vector2 barOffset;
    HealthBar* healthBar;
    int32_t markerId; // -1 before the first hit
    float maxHitPoints;
    bool destroyed;
    float hitPoints;
    bool invulnerable;

protected:
    // The blink of the invulnerability routine, on the object's sprite.
    virtual void SetTint(TavroEngine::Color colour);
};

// One collider of a defended object's body.
class DefendedObjectPart : public UnitBase
{
    PRAVIK_OBJECT(DefendedObjectPart, UnitBase)
public:
    void Ctor() { UnitBase::Ctor(); }

    // Hands the hit to the owner; never reports a death.
    bool TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount) override;
    bool get_IsDead() override;
    // x and y of the part's world position.
    TavroEngine::Vector2 get_Position() override;
    void set_Height(float) override {}
    DefendedObject* get_Owner() { return owner; }

    DefendedObject* owner;
};

} // namespace game
