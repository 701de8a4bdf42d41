/*
 * Watches for the release of the first mouse button and, if the pointer is then over a collider on
 * the control layers, emits a small random burst there. Update makes the checks and works out the
 * point and the count; Burst moves the one particle system and emits.
 */
#include "game/effects/TapSparkle.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Particles.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector3;

void TapSparkle::Update()
{
    if (!TavroEngine::Input::GetMouseButtonUp(0))
        return;
    TavroEngine::Camera* camera = TavroEngine::Camera::get_main();
    // Burst uses the particles without a check of its own, so this test has to come before it.
    if (!Object::op_Implicit(camera) || !Object::op_Implicit(particles))
        return;
    const Vector3 pointer = TavroEngine::Input::get_mousePosition();
    if (!TavroEngine::Physics::Raycast(camera->ScreenPointToRay(pointer), kRayLength, kControlLayers))
        return;
    // The ray only decides whether to sparkle; the place comes from the pointer itself, with z set
    // to 0 to drop the camera's depth. The integer range leaves out its upper end, so a burst has
    // 10 to 14 particles.
    const Vector3 world = camera->ScreenToWorldPoint(pointer);
    Burst(Vector3(world.x, world.y, 0.0f), TavroEngine::Random::Range(kFewest, kMostBelow));
}

void TapSparkle::Burst(Vector3 at, int32_t count)
{
    particles->get_transform()->set_localPosition(at);
    particles->Emit(count);
}

namespace
{
pravik::FieldInfo kSparkleFields[] = {
    PRAVIK_FIELD(TapSparkle, particles, pravik::kFieldPublic),
};
pravik::MethodInfo kSparkleMethods[] = {
    PRAVIK_CTOR(TapSparkle, kPublicMethod),
    PRAVIK_METHOD(TapSparkle, Start, kPrivateMethod),
    PRAVIK_METHOD(TapSparkle, Update, kPrivateMethod),
    PRAVIK_METHOD(TapSparkle, Burst, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TapSparkle, {.image = kGameImage,
                                 .name = "TapSparkle",
                                 .fields = kSparkleFields,
                                 .methods = kSparkleMethods});

} // namespace game
