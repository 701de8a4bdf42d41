#pragma once
// What finds the objects under a pointer: given the pointer, a raycaster
// appends its hits to a list; its priorities order hits of different
// raycasters.
#include <climits>
#include <cstdint>

#include "managed/ui/eventsystem/RaycastResult.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Camera;
}

namespace TavroEngine::EventSystems
{

class PointerData;

class RaycasterBase : public UIComponentBase
{
    PRAVIK_OBJECT(RaycasterBase, UIComponentBase)
public:
    void Ctor() { UIComponentBase::Ctor(); }

    virtual void Raycast(PointerData* pointer,
                         System::Collections::Generic::List<RaycastResult>* results) = 0;
    // May be none.
    virtual Camera* EventCamera() = 0;
    virtual int32_t legacyPriority() { return 0; }
    virtual int32_t sortOrderPriority() { return INT32_MIN; }
    virtual int32_t renderOrderPriority() { return INT32_MIN; }

    // In the raycaster registry exactly while enabled.
    void OnEnable() override;
    void OnDisable() override;
    System::String* Describe();
};

} // namespace TavroEngine::EventSystems
