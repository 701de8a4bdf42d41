/*
 * Registers the event records and the move direction enum with the runtime, and defines the record
 * members that need the full EventSystem type. A SystemEventData keeps a pointer to its event
 * system and no copy of that system's state, so the input module and selection it reports are the
 * current ones, not those at the time of the event. Constructors run from the base outwards, each
 * level filling its own fields.
 */
#include "managed/ui/eventsystem/UiEventData.h"

#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventSystem.h"

namespace TavroEngine::EventSystems
{

namespace
{

// These numbers repeat those of the MoveDirection enum in the header, and the two must change
// together.
const pravik::EnumValue kMoveDirectionNames[] = {
    {"Left", 0}, {"Up", 1}, {"Right", 2}, {"Down", 3}, {"None", 4},
};
pravik::FieldInfo kUiEventDataFields[] = {
    PRAVIK_FIELD(UiEventData, Used, pravik::kFieldPrivate),
};
pravik::MethodInfo kUiEventDataMethods[] = {
    PRAVIK_CTOR(UiEventData, kUiPublicMethod),
    PRAVIK_METHOD(UiEventData, Reset, kUiVirtualMethod),
    PRAVIK_METHOD(UiEventData, Use, kUiVirtualMethod),
    PRAVIK_METHOD(UiEventData, get_Used, kUiVirtualMethod | pravik::kMethodSpecialName),
};
// The event system is the one thing stored; the module and selection accessors below have no
// fields of their own.
pravik::FieldInfo kSystemEventDataFields[] = {
    PRAVIK_FIELD(SystemEventData, m_EventSystem, pravik::kFieldPrivate),
};
pravik::MethodInfo kSystemEventDataMethods[] = {
    PRAVIK_METHOD(SystemEventData, get_CurrentInputModule, kUiAccessor),
    PRAVIK_METHOD(SystemEventData, get_SelectedObject, kUiAccessor),
    PRAVIK_METHOD(SystemEventData, set_SelectedObject, kUiAccessor),
};
pravik::FieldInfo kMoveEventDataFields[] = {
    PRAVIK_FIELD(MoveEventData, MoveVector, pravik::kFieldPrivate),
    PRAVIK_FIELD(MoveEventData, Direction, pravik::kFieldPrivate),
};
pravik::MethodInfo kMoveEventDataMethods[] = {
    PRAVIK_METHOD(MoveEventData, get_MoveVector, kUiAccessor),
    PRAVIK_METHOD(MoveEventData, set_MoveVector, kUiAccessor),
    PRAVIK_METHOD(MoveEventData, get_MoveDirection, kUiAccessor),
    PRAVIK_METHOD(MoveEventData, set_MoveDirection, kUiAccessor),
};
} // namespace

// The underlying type given here has to match the int32_t of the C++ enum.
PRAVIK_DEFINE_ENUM(MoveDirection, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.EventSystems",
                                   .name = "MoveDirection",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kMoveDirectionNames});
// Abstract in the runtime's eyes, although the C++ class has no pure virtual member.
PRAVIK_DEFINE_CLASS(UiEventData, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.EventSystems",
                                  .name = "UiEventData",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                  .fields = kUiEventDataFields,
                                  .methods = kUiEventDataMethods});
PRAVIK_DEFINE_CLASS(SystemEventData, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "SystemEventData",
                                      .fields = kSystemEventDataFields,
                                      .methods = kSystemEventDataMethods});
PRAVIK_DEFINE_CLASS(MoveEventData, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.EventSystems",
                                    .name = "MoveEventData",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kMoveEventDataFields,
                                    .methods = kMoveEventDataMethods});

// The accessors below all go through m_EventSystem, so a record is usable for them only when built
// with an event system.
void SystemEventData::Ctor(EventSystem* eventSystem)
{
    UiEventData::Ctor();
    m_EventSystem = eventSystem;
}

InputModuleBase* SystemEventData::get_CurrentInputModule()
{
    return pravik::NotNull(m_EventSystem)->get_CurrentInputModule();
}

// Asks the event system on each call, so a receiver that changes the selection is seen by the next
// one to read it.
GameObject* SystemEventData::get_SelectedObject()
{
    return pravik::NotNull(m_EventSystem)->get_CurrentSelectedGameObject();
}

void SystemEventData::set_SelectedObject(GameObject* value)
{
    pravik::NotNull(m_EventSystem)->SetSelectedGameObject(value, this);
}

void MoveEventData::Ctor(EventSystem* eventSystem)
{
    SystemEventData::Ctor(eventSystem);
    MoveVector = Vector2::get_zero();
    // None is 4, and a zero here would read as Left, so the field must be set explicitly.
    Direction = MoveDirection::None;
}

} // namespace TavroEngine::EventSystems
