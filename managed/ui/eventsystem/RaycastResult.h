#pragma once
// One hit under a pointer, as a raycaster reports it; copied whole on every
// read and write. A zero result (no object, no raycaster, every number 0)
// stands for no hit.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

class RaycasterBase;

struct RaycastResult
{
    GameObject* get_gameObject() const { return m_GameObject; }
    void set_gameObject(GameObject* value) { m_GameObject = value; }
    // Both the raycaster and the object still exist.
    bool IsHit() const;
    // As a fresh empty result, except that the normal points up.
    void ResetToEmpty();
    // Empty when there is no hit.
    System::String* Describe() const;

    GameObject* m_GameObject;
    RaycasterBase* raycaster;
    float hitDistance;    // along the ray, raycaster-specific units
    float orderIndex;     // results already in the list when this one came
    int32_t graphicDepth; // 0 for physics hits
    int32_t sortingLayerId;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 pointerScreenPosition; // pixels
};
PRAVIK_VALUE_TYPE(RaycastResult);

} // namespace TavroEngine::EventSystems
