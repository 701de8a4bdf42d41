#pragma once
// The records that carry an event through the event system. UiEventData
// holds whether a receiver used the event; SystemEventData binds it to the
// event system that sends it and reaches that system's input module and
// selection; MoveEventData carries a navigation move.
#include <cstdint>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Object.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

class EventSystem;
class InputModuleBase;

// The navigation directions of a move; None when no axis passed the dead zone.
enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
PRAVIK_ENUM(MoveDirection);

class UiEventData : public pravik::Object
{
    PRAVIK_OBJECT(UiEventData, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    virtual void Reset() { Used = false; }
    virtual void Use() { Used = true; }
    virtual bool get_Used() { return Used; }

    bool Used;
};

class SystemEventData : public UiEventData
{
    PRAVIK_OBJECT(SystemEventData, UiEventData)
public:
    void Ctor(EventSystem* eventSystem);

    InputModuleBase* get_CurrentInputModule();
    GameObject* get_SelectedObject();
    // Changes the system's selection with this record as the events' data.
    void set_SelectedObject(GameObject* value);

    EventSystem* m_EventSystem;
};

class MoveEventData final : public SystemEventData
{
    PRAVIK_OBJECT(MoveEventData, SystemEventData)
public:
    void Ctor(EventSystem* eventSystem);

    Vector2 get_MoveVector() { return MoveVector; }
    void set_MoveVector(Vector2 value) { MoveVector = value; }
    MoveDirection get_MoveDirection() { return Direction; }
    void set_MoveDirection(MoveDirection value) { Direction = value; }

    Vector2 MoveVector;
    MoveDirection Direction;
};

} // namespace TavroEngine::EventSystems
