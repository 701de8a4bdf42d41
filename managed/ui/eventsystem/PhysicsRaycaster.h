#pragma once
// Raycasters into the physics scenes through a camera: the 3-D one returns
// every collider on the pointer's ray nearest first, the 2-D one the 2-D
// colliders in the order the physics engine reports them, sorted like
// their first renderer.
#include <cstdint>

#include "managed/ui/eventsystem/RaycasterBase.h"

namespace TavroEngine::EventSystems
{

class PhysicsRaycaster : public RaycasterBase
{
    PRAVIK_OBJECT(PhysicsRaycaster, RaycasterBase)
public:
    using RaycastList = System::Collections::Generic::List<RaycastResult>;
    // The depth the raycaster reports without any camera.
    static constexpr int32_t kNoCameraDepth = 16777215;

    void Ctor();

    int32_t get_eventMask() { return eventMask; }
    void set_eventMask(int32_t value) { eventMask = value; }
    // Its own camera, else the scene's main camera; may be none.
    Camera* EventCamera() override;
    int32_t CameraDepthValue();
    // The camera's culling mask AND the event mask; every layer without a camera.
    int32_t EffectiveMask();
    void Raycast(PointerData* pointer, RaycastList* results) override;

    Camera* cachedCamera; // looked up on first use
    int32_t eventMask;    // serialized; layers that may be hit
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    PRAVIK_OBJECT(Physics2DRaycaster, PhysicsRaycaster)
public:
    void Ctor() { PhysicsRaycaster::Ctor(); }

    void Raycast(PointerData* pointer, RaycastList* results) override;
};

} // namespace TavroEngine::EventSystems
