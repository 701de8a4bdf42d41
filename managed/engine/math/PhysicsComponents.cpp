#include "managed/engine/math/PhysicsComponents.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<Rigidbody*(Collider*)> s_ColliderRigidbody("TavroEngine.Collider::get_attachedRigidbody()");

pravik::MethodInfo kColliderMethods[] = {PRAVIK_METHOD(Collider, get_attachedRigidbody, kAccessorMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(Rigidbody, {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "Rigidbody"});
PRAVIK_DEFINE_CLASS(Collider, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Collider",
                               .methods = kColliderMethods});
PRAVIK_DEFINE_CLASS(CharacterController,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "CharacterController"});

Rigidbody* Collider::get_attachedRigidbody()
{
    return s_ColliderRigidbody(this);
}

} // namespace TavroEngine
