#pragma once
// Everything the event system knows about one pointer (a finger or a mouse
// button): what it presses, hovers and drags, where it is and how it moved.
// Input modules keep one per pointer key and reuse it from frame to frame.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/RaycastResult.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Camera;
}

namespace TavroEngine::EventSystems
{

enum class PointerButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
PRAVIK_ENUM(PointerButton);

// The plain accessors of a field.
#define TAVRO_POINTER_PROPERTY(Type, field)                                                                  \
    Type get_##field()                                                                                       \
    {                                                                                                        \
        return field;                                                                                        \
    }                                                                                                        \
    void set_##field(Type value)                                                                             \
    {                                                                                                        \
        field = value;                                                                                       \
    }

class PointerData final : public UIEventData
{
    PRAVIK_OBJECT(PointerData, UIEventData)
public:
    void Ctor(EventSystem* eventSystem);

    GameObject* get_pressTarget() { return pressTarget; }
    // The old target moves to previousPressTarget, unless it is the same.
    void set_pressTarget(GameObject* value);
    System::Collections::Generic::List<GameObject*>* get_hoverChain() { return hoverChain; }
    TAVRO_POINTER_PROPERTY(GameObject*, enterTarget)
    TAVRO_POINTER_PROPERTY(GameObject*, previousPressTarget)
    TAVRO_POINTER_PROPERTY(GameObject*, rawPressTarget)
    TAVRO_POINTER_PROPERTY(GameObject*, dragTarget)
    TAVRO_POINTER_PROPERTY(RaycastResult, pointerCurrentRaycast)
    TAVRO_POINTER_PROPERTY(RaycastResult, pointerPressRaycast)
    TAVRO_POINTER_PROPERTY(bool, clickEligible)
    TAVRO_POINTER_PROPERTY(int32_t, pointerKey)
    TAVRO_POINTER_PROPERTY(Vector2, pointerPosition)
    TAVRO_POINTER_PROPERTY(Vector2, frameDelta)
    TAVRO_POINTER_PROPERTY(Vector2, pressPosition)
    TAVRO_POINTER_PROPERTY(Vector3, legacyWorldPosition)
    TAVRO_POINTER_PROPERTY(Vector3, legacyWorldNormal)
    TAVRO_POINTER_PROPERTY(float, lastClickTime)
    TAVRO_POINTER_PROPERTY(int32_t, consecutiveClicks)
    TAVRO_POINTER_PROPERTY(Vector2, scrollAmount)
    TAVRO_POINTER_PROPERTY(bool, applyDragThreshold)
    TAVRO_POINTER_PROPERTY(bool, isDragging)
    TAVRO_POINTER_PROPERTY(PointerButton, pointerButton)

    bool IsMoving() { return frameDelta.get_sqrMagnitude() > 0.0f; }
    bool IsScrolling() { return scrollAmount.get_sqrMagnitude() > 0.0f; }
    // The camera of the raycaster of the current (or press) hit; may be none.
    Camera* EnterCamera();
    Camera* PressCamera();
    System::String* Describe();

    GameObject* pressTarget;
    System::Collections::Generic::List<GameObject*>* hoverChain; // innermost first
    GameObject* enterTarget;
    GameObject* previousPressTarget;
    GameObject* rawPressTarget; // hit at the press, whether it handles presses or not
    GameObject* dragTarget;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool clickEligible;
    int32_t pointerKey;      // finger identifier, or -1/-2/-3 for the mouse buttons
    Vector2 pointerPosition; // pixels
    Vector2 frameDelta;
    Vector2 pressPosition;
    Vector3 legacyWorldPosition; // deprecated, never written
    Vector3 legacyWorldNormal;   // deprecated, never written
    float lastClickTime;         // unscaled seconds
    int32_t consecutiveClicks;
    Vector2 scrollAmount;
    bool applyDragThreshold;
    bool isDragging;
    PointerButton pointerButton;
};

#undef TAVRO_POINTER_PROPERTY

} // namespace TavroEngine::EventSystems
