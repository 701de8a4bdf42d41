#pragma once
// The records that carry an event through the event system. EventDataBase
// holds whether a receiver used the event; UIEventData binds it to the
// event system that sends it and reaches that system's input module and
// selection; MoveData carries a navigation move. Input modules keep one of
// each and clear it before every reuse.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

class EventSystem;
class InputModuleBase;

// The directions of a navigation move; None when no axis passed the dead zone.
enum class NavigationDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
PRAVIK_ENUM(NavigationDirection);

class EventDataBase : public pravik::Object
{
    PRAVIK_OBJECT(EventDataBase, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    virtual void ClearUsed() { isUsed = false; }
    virtual void MarkUsed() { isUsed = true; }
    virtual bool IsUsed() { return isUsed; }

    bool isUsed;
};

class UIEventData : public EventDataBase
{
    PRAVIK_OBJECT(UIEventData, EventDataBase)
public:
    void Ctor(EventSystem* eventSystem);

    InputModuleBase* ActiveInputModule();
    GameObject* Selection();
    // Changes the system's selection with this record as the events' data.
    void SetSelection(GameObject* selected);

    EventSystem* owningSystem; // set at construction, never changed
};

class MoveData final : public UIEventData
{
    PRAVIK_OBJECT(MoveData, UIEventData)
public:
    void Ctor(EventSystem* eventSystem);

    Vector2 get_axisVector() { return axisVector; }
    void set_axisVector(Vector2 value) { axisVector = value; }
    NavigationDirection get_direction() { return direction; }
    void set_direction(NavigationDirection value) { direction = value; }

    Vector2 axisVector;
    NavigationDirection direction;
};

} // namespace TavroEngine::EventSystems
