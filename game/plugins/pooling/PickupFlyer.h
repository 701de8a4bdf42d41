#pragma once
// PickupFlyer: a pooled object that carries a pickup from where an enemy
// fell to the trap that collects it, along a curve of about a second, then
// hands itself in and goes back into the effects pool. The plug-in sees the
// collecting trap only as an IPickupTarget, which the game's trap
// implements.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class IPickupTarget
{
    PRAVIK_INTERFACE(IPickupTarget)
public:
    // Where the pickup flies to, in world units.
    virtual TavroEngine::Vector2 GetPickupPosition() = 0;
    // Whether the target can still take the pickup (not destroyed).
    virtual bool IsPickupTargetAlive() = 0;
    // Credits the pickup and shows the target's feedback.
    virtual void ReceivePickup() = 0;
};

class PickupFlyer final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PickupFlyer, TavroEngine::PravikBehaviour)
public:
    // The pool the flyers are spawned from and put back into; the game's
    // board spawns them under the same name.
    static constexpr const char* kEffectsPoolName = "Effects";

    void Ctor();
    void Awake();
    // Starts a flight from (x, y) to the target's position now; the caller
    // has spawned the object. A null target is a caller error.
    void Launch(IPickupTarget* target, float x, float y);
    void Update();

    float elapsed;
    float duration;
    TavroEngine::Vector2 startPoint;
    TavroEngine::Vector2 controlPoint;
    TavroEngine::Vector2 endPoint;
    IPickupTarget* target;

    // Cached at wake-up.
    TavroEngine::Transform* m_Transform;

private:
    void Arrive();
};

} // namespace game
