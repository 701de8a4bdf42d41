#include "managed/ui/eventsystem/EventSystem.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/eventsystem/RaycasterBase.h"
#include "managed/ui/eventsystem/RaycasterRegistry.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{

const pravik::AttributeDecl kFirstSelectedAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_Selected")),
};
const pravik::AttributeDecl kSystemSettingAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kLastSelectedAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("lastSelectedGameObject is no longer supported")),
};
const pravik::AttributeDecl kEventSystemAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Event System"), 0),
};

pravik::FieldInfo kEventSystemFields[] = {
    PRAVIK_FIELD(EventSystem, moduleList, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(EventSystem, activeModule, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD_ATTR(EventSystem, firstSelected, pravik::kFieldPrivate, kFirstSelectedAttributes),
    PRAVIK_FIELD_ATTR(EventSystem, navigationEventsEnabled, pravik::kFieldPrivate, kSystemSettingAttributes),
    PRAVIK_FIELD_ATTR(EventSystem, dragThresholdPixels, pravik::kFieldPrivate, kSystemSettingAttributes),
    PRAVIK_FIELD(EventSystem, currentSelection, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(EventSystem, selectionInProgress, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(EventSystem, selectionDataCache, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kEventSystemMethods[] = {
    PRAVIK_CTOR(EventSystem, pravik::kMethodFamily),
    PRAVIK_METHOD(EventSystem, get_Active, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventSystem, set_Active, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EventSystem, get_navigationEventsEnabled, kUiAccessor),
    PRAVIK_METHOD(EventSystem, set_navigationEventsEnabled, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_dragThresholdPixels, kUiAccessor),
    PRAVIK_METHOD(EventSystem, set_dragThresholdPixels, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_firstSelected, kUiAccessor),
    PRAVIK_METHOD(EventSystem, set_firstSelected, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_activeModule, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_currentSelection, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_selectionInProgress, kUiAccessor),
    PRAVIK_METHOD_ATTR("get_lastSelectedGameObject", &EventSystem::get_lastSelectedGameObject, kUiAccessor,
                       kLastSelectedAttributes),
    PRAVIK_METHOD(EventSystem, RefreshModules, kUiPublicMethod),
    PRAVIK_METHOD_AS(
        "SetSelection",
        static_cast<void (EventSystem::*)(GameObject*, UIEventData*)>(&EventSystem::SetSelection),
        kUiPublicMethod),
    PRAVIK_METHOD_AS("SetSelection",
                     static_cast<void (EventSystem::*)(GameObject*)>(&EventSystem::SetSelection),
                     kUiPublicMethod),
    PRAVIK_METHOD(EventSystem, CollectHits, kUiPublicMethod),
    PRAVIK_METHOD(EventSystem, CompareRaycastResults, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD_AS("IsPointerOverObject",
                     static_cast<bool (EventSystem::*)()>(&EventSystem::IsPointerOverObject),
                     kUiPublicMethod),
    PRAVIK_METHOD_AS("IsPointerOverObject",
                     static_cast<bool (EventSystem::*)(int32_t)>(&EventSystem::IsPointerOverObject),
                     kUiPublicMethod),
    PRAVIK_METHOD(EventSystem, Update, kUiHookMethod),
    PRAVIK_METHOD(EventSystem, TickAllModules, pravik::kMethodPrivate),
    PRAVIK_METHOD(EventSystem, ChangeActiveModule, pravik::kMethodPrivate),
    PRAVIK_METHOD(EventSystem, Describe, kUiPublicMethod),
};

// The usual three-way comparison.
template <typename N> int32_t CompareNumbers(N a, N b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

PRAVIK_DEFINE_CLASS(EventSystem, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.EventSystems",
                                  .name = "EventSystem",
                                  .fields = kEventSystemFields,
                                  .methods = kEventSystemMethods,
                                  .attributes = kEventSystemAttributes});

void EventSystem::Ctor()
{
    UIComponentBase::Ctor();
    moduleList = pravik::New<ModuleList>();
    navigationEventsEnabled = true;
    dragThresholdPixels = 5;
}

void EventSystem::RefreshModules()
{
    get_gameObject()->GetComponents<InputModuleBase>(moduleList);
    for (int32_t i = moduleList->get_Count() - 1; i >= 0; --i)
    {
        InputModuleBase* module = moduleList->get_Item(i);
        if (!Object::op_Implicit(module) || !module->IsActiveAndEnabled())
            moduleList->RemoveAt(i);
    }
}

void EventSystem::SetSelection(GameObject* selected)
{
    if (selectionDataCache == nullptr)
        selectionDataCache = pravik::New<UIEventData>(this);
    SetSelection(selected, selectionDataCache);
}

void EventSystem::SetSelection(GameObject* selected, UIEventData* eventData)
{
    if (selectionInProgress)
    {
        Debug::LogError(System::String::Format("The selection is changing already: {0} was not selected.",
                                               static_cast<Object*>(selected)));
        return;
    }
    selectionInProgress = true;
    // The dispatch contains receiver failures; anything else that escapes
    // still ends the change, or every later one would be refused.
    try
    {
        if (!Object::op_Equality(selected, currentSelection))
        {
            EventDispatch::Execute(currentSelection, eventData, EventDispatch::get_deselectHandler());
            currentSelection = selected;
            EventDispatch::Execute(currentSelection, eventData, EventDispatch::get_selectHandler());
        }
    }
    catch (...)
    {
        selectionInProgress = false;
        throw;
    }
    selectionInProgress = false;
}

void EventSystem::CollectHits(PointerData* pointer, RaycastList* results)
{
    results->Clear();
    RaycasterRegistry::RaycasterList* raycasters = RaycasterRegistry::All();
    for (int32_t i = 0; i < raycasters->get_Count(); ++i)
    {
        RaycasterBase* raycaster = raycasters->get_Item(i);
        if (!Object::op_Implicit(raycaster) || !raycaster->IsActiveAndEnabled())
            continue;
        raycaster->Raycast(pointer, results);
    }
    results->Sort([](const RaycastResult& a, const RaycastResult& b)
                  { return CompareRaycastResults(a, b) < 0; });
}

int32_t EventSystem::CompareRaycastResults(RaycastResult a, RaycastResult b)
{
    if (a.raycaster != b.raycaster)
    {
        Camera* cameraA = a.raycaster->EventCamera();
        Camera* cameraB = b.raycaster->EventCamera();
        if (Object::op_Implicit(cameraA) && Object::op_Implicit(cameraB))
        {
            const float depthA = cameraA->get_depth();
            const float depthB = cameraB->get_depth();
            if (depthA != depthB)
                return depthA < depthB ? 1 : -1;
        }
        if (a.raycaster->sortOrderPriority() != b.raycaster->sortOrderPriority())
            return CompareNumbers(b.raycaster->sortOrderPriority(), a.raycaster->sortOrderPriority());
        if (a.raycaster->renderOrderPriority() != b.raycaster->renderOrderPriority())
            return CompareNumbers(b.raycaster->renderOrderPriority(), a.raycaster->renderOrderPriority());
    }
    if (a.sortingLayerId != b.sortingLayerId)
        return CompareNumbers(SortingLayer::GetLayerValueFromID(b.sortingLayerId),
                              SortingLayer::GetLayerValueFromID(a.sortingLayerId));
    if (a.sortingOrder != b.sortingOrder)
        return CompareNumbers(b.sortingOrder, a.sortingOrder);
    if (a.graphicDepth != b.graphicDepth)
        return CompareNumbers(b.graphicDepth, a.graphicDepth);
    if (a.hitDistance != b.hitDistance)
        return CompareNumbers(a.hitDistance, b.hitDistance);
    return CompareNumbers(a.orderIndex, b.orderIndex);
}

bool EventSystem::IsPointerOverObject(int32_t pointerKey)
{
    return Object::op_Implicit(activeModule) && activeModule->IsPointerOverObject(pointerKey);
}

void EventSystem::Update()
{
    if (s_Active != this)
        return;
    TickAllModules();
    bool changed = false;
    for (int32_t i = 0; i < moduleList->get_Count(); ++i)
    {
        InputModuleBase* module = moduleList->get_Item(i);
        if (module->IsSupported() && module->ShouldActivate())
        {
            if (!Object::op_Equality(activeModule, module))
            {
                ChangeActiveModule(module);
                changed = true;
            }
            break;
        }
    }
    if (!Object::op_Implicit(activeModule))
    {
        for (int32_t i = 0; i < moduleList->get_Count(); ++i)
        {
            InputModuleBase* module = moduleList->get_Item(i);
            if (module->IsSupported())
            {
                ChangeActiveModule(module);
                changed = true;
                break;
            }
        }
    }
    if (!changed && Object::op_Implicit(activeModule))
        activeModule->Process();
}

void EventSystem::OnEnable()
{
    UIComponentBase::OnEnable();
    if (s_Active == nullptr)
        s_Active = this;
}

void EventSystem::OnDisable()
{
    if (Object::op_Implicit(activeModule))
    {
        activeModule->Deactivate();
        activeModule = nullptr;
    }
    if (s_Active == this)
        s_Active = nullptr;
    UIComponentBase::OnDisable();
}

void EventSystem::TickAllModules()
{
    for (int32_t i = 0; i < moduleList->get_Count(); ++i)
    {
        InputModuleBase* module = moduleList->get_Item(i);
        if (Object::op_Implicit(module))
            module->TickModule();
    }
}

void EventSystem::ChangeActiveModule(InputModuleBase* module)
{
    if (Object::op_Equality(module, activeModule))
        return;
    if (Object::op_Implicit(activeModule))
        activeModule->Deactivate();
    if (Object::op_Implicit(module))
        module->Activate();
    activeModule = module;
}

System::String* EventSystem::Describe()
{
    System::String* module =
        Object::op_Implicit(activeModule) ? activeModule->Describe() : System::String::New("No module");
    return System::String::Format("Selected: {0}\n\n\n{1}", static_cast<Object*>(currentSelection), module);
}

} // namespace TavroEngine::EventSystems
