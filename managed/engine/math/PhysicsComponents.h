#pragma once
// The physics components as far as the hit and contact records reach them:
// a collider's attached rigid body. The rest of these classes belongs with
// the physics bindings; the 2-D ones are whole beside them.
#include "managed/engine/animation-audio-physics/Physics2DComponents.h"
#include "managed/engine/core/Component.h"

namespace TavroEngine
{

class Rigidbody final : public Component
{
    PRAVIK_OBJECT(Rigidbody, Component)
};

class Collider : public Component
{
    PRAVIK_OBJECT(Collider, Component)
public:
    // Null when the collider has no rigid body.
    Rigidbody* get_attachedRigidbody();
};

class CharacterController final : public Collider
{
    PRAVIK_OBJECT(CharacterController, Collider)
};

} // namespace TavroEngine
