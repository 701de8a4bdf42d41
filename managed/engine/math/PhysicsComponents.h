#pragma once
// The physics components as far as the hit and contact records reach them:
// a collider's attached rigid body. The rest of these classes belongs with
// the physics bindings.
#include "managed/engine/core/Component.h"

namespace TavroEngine
{

class Rigidbody final : public Component
{
    PRAVIK_OBJECT(Rigidbody, Component)
};

class Rigidbody2D final : public Component
{
    PRAVIK_OBJECT(Rigidbody2D, Component)
};

class Collider : public Component
{
    PRAVIK_OBJECT(Collider, Component)
public:
    // Null when the collider has no rigid body.
    Rigidbody* get_attachedRigidbody();
};

class Collider2D : public Behaviour
{
    PRAVIK_OBJECT(Collider2D, Behaviour)
public:
    Rigidbody2D* get_attachedRigidbody();
};

class CharacterController final : public Collider
{
    PRAVIK_OBJECT(CharacterController, Collider)
};

} // namespace TavroEngine
