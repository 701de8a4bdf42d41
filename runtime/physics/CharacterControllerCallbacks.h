#pragma once

#include <cstdint>

#include "platform/physics3d/KitControllers.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

class Component;

// The main scene's controller manager: made with the scene, made anew when
// the scene is, released at shutdown. Null while there is none.
physkit::ControllerManager* GetControllerManager();
void CreateControllerManager();
void ReleaseControllerManager();
void RecreateControllerManager();

// Two controllers collide unless their layers or their colliders ignore each other.
class ControllerFilterCallback final : public physkit::ControllerFilterCallback
{
public:
    bool Filter(const physkit::Controller& a, const physkit::Controller& b) override;
};

// One hit of a move, for "OnControllerColliderHit" (48 bytes).
struct ControllerHitRecord
{
    Component* other = nullptr; // the hit collider, or the other controller's component
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0;
};
static_assert(sizeof(ControllerHitRecord) == 48, "the hit record");

// Records a move's hits, only for controllers whose game object handles
// "OnControllerColliderHit".
class ControllerHitReport final : public physkit::UserControllerHitReport
{
public:
    void OnShapeHit(const physkit::ControllerShapeHit& hit) override;
    void OnControllerHit(const physkit::ControllersHit& hit) override;
    void OnObstacleHit(const physkit::ControllerObstacleHit& hit) override;

    dynamic_array<ControllerHitRecord>& GetHits() { return m_Hits; }

private:
    void RecordHit(const physkit::ControllerHit& hit, Component* other);
    dynamic_array<ControllerHitRecord> m_Hits{kMemPhysics};
};

ControllerFilterCallback& GetControllerFilterCallback();
ControllerHitReport& GetControllerHitReport();
