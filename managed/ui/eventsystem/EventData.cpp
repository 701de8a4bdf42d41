#include "managed/ui/eventsystem/EventData.h"

#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventSystem.h"

namespace TavroEngine::EventSystems
{

namespace
{

const pravik::EnumValue kNavigationDirectionNames[] = {
    {"Left", 0}, {"Up", 1}, {"Right", 2}, {"Down", 3}, {"None", 4},
};
pravik::FieldInfo kEventDataBaseFields[] = {
    PRAVIK_FIELD(EventDataBase, isUsed, pravik::kFieldPrivate),
};
pravik::MethodInfo kEventDataBaseMethods[] = {
    PRAVIK_CTOR(EventDataBase, kUiPublicMethod),
    PRAVIK_METHOD(EventDataBase, ClearUsed, kUiVirtualMethod),
    PRAVIK_METHOD(EventDataBase, MarkUsed, kUiVirtualMethod),
    PRAVIK_METHOD(EventDataBase, IsUsed, kUiVirtualMethod),
};
pravik::FieldInfo kUIEventDataFields[] = {
    PRAVIK_FIELD(UIEventData, owningSystem, pravik::kFieldPrivate),
};
pravik::MethodInfo kUIEventDataMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &UIEventData::Ctor, kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(UIEventData, ActiveInputModule, kUiPublicMethod),
    PRAVIK_METHOD(UIEventData, Selection, kUiPublicMethod),
    PRAVIK_METHOD(UIEventData, SetSelection, kUiPublicMethod),
};
pravik::FieldInfo kMoveDataFields[] = {
    PRAVIK_FIELD(MoveData, axisVector, pravik::kFieldPrivate),
    PRAVIK_FIELD(MoveData, direction, pravik::kFieldPrivate),
};
pravik::MethodInfo kMoveDataMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &MoveData::Ctor, kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(MoveData, get_axisVector, kUiAccessor),
    PRAVIK_METHOD(MoveData, set_axisVector, kUiAccessor),
    PRAVIK_METHOD(MoveData, get_direction, kUiAccessor),
    PRAVIK_METHOD(MoveData, set_direction, kUiAccessor),
};
} // namespace

PRAVIK_DEFINE_ENUM(NavigationDirection, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.EventSystems",
                                         .name = "NavigationDirection",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kNavigationDirectionNames});
PRAVIK_DEFINE_CLASS(EventDataBase, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.EventSystems",
                                    .name = "EventDataBase",
                                    .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                    .fields = kEventDataBaseFields,
                                    .methods = kEventDataBaseMethods});
PRAVIK_DEFINE_CLASS(UIEventData, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.EventSystems",
                                  .name = "UIEventData",
                                  .fields = kUIEventDataFields,
                                  .methods = kUIEventDataMethods});
PRAVIK_DEFINE_CLASS(MoveData, {.image = kUiImage,
                               .nameSpace = "TavroEngine.EventSystems",
                               .name = "MoveData",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed,
                               .fields = kMoveDataFields,
                               .methods = kMoveDataMethods});

void UIEventData::Ctor(EventSystem* eventSystem)
{
    EventDataBase::Ctor();
    owningSystem = eventSystem;
}

InputModuleBase* UIEventData::ActiveInputModule()
{
    return pravik::NotNull(owningSystem)->get_activeModule();
}

GameObject* UIEventData::Selection()
{
    return pravik::NotNull(owningSystem)->get_currentSelection();
}

void UIEventData::SetSelection(GameObject* selected)
{
    pravik::NotNull(owningSystem)->SetSelection(selected, this);
}

void MoveData::Ctor(EventSystem* eventSystem)
{
    UIEventData::Ctor(eventSystem);
    axisVector = Vector2::get_zero();
    direction = NavigationDirection::None;
}

} // namespace TavroEngine::EventSystems
