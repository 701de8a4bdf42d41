/*
 * Runs an on/off control and the group that keeps a set of them exclusive, and registers both with
 * the pravik runtime. Clicks, submits, scripted changes and animation all lead to Toggle::SetOn,
 * which changes m_IsOn, lets the group correct it, updates the checkmark and raises the event. A
 * group acts just on the toggles that JoinGroup has added, so a toggle joins when enabled and
 * leaves when disabled. SetOn and ToggleGroup::MemberTurnedOn call each other; this ends because
 * the toggle that calls the group has already set its own m_IsOn.
 */
#include "managed/ui/controls/Toggle.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine::UI
{

namespace
{
// These numbers repeat the values of the CheckmarkTransition enum and have to change together with
// them.
const pravik::EnumValue kCheckmarkTransitionNames[] = {{"Snap", 0}, {"Fade", 1}};
const pravik::AttributeDecl kToggleSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kIsOnAttributes[] = {
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_IsActive")),
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, System::String::New("Is the toggle currently on or off?")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kToggleAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Toggle"), 31),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::AttributeDecl kGroupAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Toggle Group"), 32),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
};
// Mirrors the interfaces in Toggle's C++ base list; one added there needs an entry here to be
// known to the runtime.
const pravik::ClassGetter kToggleInterfaces[] = {&pravik::ClassOf<EventSystems::IPointerClickReceiver>,
                                                 &pravik::ClassOf<EventSystems::ISubmitReceiver>,
                                                 &pravik::ClassOf<ICanvasRebuildable>};
pravik::FieldInfo kToggleFields[] = {
    PRAVIK_FIELD_ATTR(Toggle, m_CheckmarkTransition, pravik::kFieldPublic, kToggleSerialized),
    PRAVIK_FIELD_ATTR(Toggle, m_Checkmark, pravik::kFieldPublic, kToggleSerialized),
    PRAVIK_FIELD_ATTR(Toggle, m_Group, pravik::kFieldPrivate, kToggleSerialized),
    PRAVIK_FIELD_ATTR(Toggle, m_ValueChanged, pravik::kFieldPublic, kToggleSerialized),
    PRAVIK_FIELD_ATTR(Toggle, m_IsOn, pravik::kFieldPrivate, kIsOnAttributes),
};
// SetOn is overloaded, so each of its entries casts to one exact signature; a bare &Toggle::SetOn
// would be ambiguous.
pravik::MethodInfo kToggleMethods[] = {
    PRAVIK_CTOR(Toggle, pravik::kMethodFamily),
    PRAVIK_METHOD(Toggle, get_toggleGroup, kUiAccessor),
    PRAVIK_METHOD(Toggle, set_toggleGroup, kUiAccessor),
    PRAVIK_METHOD(Toggle, get_isOn, kUiAccessor),
    PRAVIK_METHOD(Toggle, set_isOn, kUiAccessor),
    PRAVIK_METHOD(Toggle, get_valueChanged, kUiAccessor),
    PRAVIK_METHOD(Toggle, set_valueChanged, kUiAccessor),
    PRAVIK_METHOD_AS("SetOn", static_cast<void (Toggle::*)(bool)>(&Toggle::SetOn), pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("SetOn", static_cast<void (Toggle::*)(bool, bool)>(&Toggle::SetOn),
                     pravik::kMethodPrivate),
    PRAVIK_METHOD(Toggle, ShowCheckmark, pravik::kMethodPrivate),
    PRAVIK_METHOD(Toggle, FlipByUser, pravik::kMethodPrivate),
    PRAVIK_METHOD(Toggle, JoinGroup, pravik::kMethodPrivate),
    PRAVIK_METHOD(Toggle, OnPointerClick, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, OnSubmit, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, IsElementDestroyed, kUiVirtualMethod),
    PRAVIK_METHOD(Toggle, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Toggle, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Toggle, Start, kUiHookMethod),
    PRAVIK_METHOD(Toggle, OnDidApplyAnimationProperties, kUiHookMethod),
};
// m_Members carries no SerializeField: membership is rebuilt at run time as toggles are enabled
// and call JoinGroup.
pravik::FieldInfo kGroupFields[] = {
    PRAVIK_FIELD_ATTR(ToggleGroup, m_AllowSwitchOff, pravik::kFieldPrivate, kToggleSerialized),
    PRAVIK_FIELD(ToggleGroup, m_Members, pravik::kFieldPrivate),
};
pravik::MethodInfo kGroupMethods[] = {
    PRAVIK_CTOR(ToggleGroup, pravik::kMethodFamily),
    PRAVIK_METHOD(ToggleGroup, get_allowAllOff, kUiAccessor),
    PRAVIK_METHOD(ToggleGroup, set_allowAllOff, kUiAccessor),
    PRAVIK_METHOD(ToggleGroup, AddMember, kUiPublicMethod),
    PRAVIK_METHOD(ToggleGroup, RemoveMember, kUiPublicMethod),
    PRAVIK_METHOD(ToggleGroup, MemberTurnedOn, kUiPublicMethod),
    PRAVIK_METHOD(ToggleGroup, AnyOn, kUiPublicMethod),
    PRAVIK_METHOD(ToggleGroup, MembersOn, kUiPublicMethod),
    PRAVIK_METHOD(ToggleGroup, TurnAllOff, kUiPublicMethod),
};

// Works on the group's own list, not a copy, and tests each toggle when the walk reaches it, so a
// toggle switched off before then is left out.
pravik::Routine MembersThatAreOn(ToggleGroup::ToggleList* members)
{
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        Toggle* member = members->get_Item(i);
        if (member->get_isOn())
            co_yield member;
    }
}
} // namespace

PRAVIK_DEFINE_ENUM(CheckmarkTransition, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "CheckmarkTransition",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kCheckmarkTransitionNames});
PRAVIK_DEFINE_CLASS(Toggle, {.image = kUiImage,
                             .nameSpace = "TavroEngine.UI",
                             .name = "Toggle",
                             .interfaces = kToggleInterfaces,
                             .fields = kToggleFields,
                             .methods = kToggleMethods,
                             .attributes = kToggleAttributes});
PRAVIK_DEFINE_CLASS(ToggleGroup, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.UI",
                                  .name = "ToggleGroup",
                                  .fields = kGroupFields,
                                  .methods = kGroupMethods,
                                  .attributes = kGroupAttributes});

// The list has to exist before the first toggle joins, since the other methods use m_Members
// without a null check.
void ToggleGroup::Ctor()
{
    m_Members = pravik::New<ToggleList>();
    EventSystems::UIComponentBase::Ctor();
}

// Adding a toggle twice has no effect, so one RemoveMember is enough to take it out.
void ToggleGroup::AddMember(Toggle* toggle)
{
    if (!m_Members->Contains(toggle))
        m_Members->Add(toggle);
}

void ToggleGroup::RemoveMember(Toggle* toggle)
{
    if (m_Members->Contains(toggle))
        m_Members->Remove(toggle);
}

// The membership check comes before the loop, so a rejected toggle leaves the others unchanged.
// SetOn calls this for an active toggle and therefore relies on JoinGroup having added it first.
void ToggleGroup::MemberTurnedOn(Toggle* toggle)
{
    if (toggle == nullptr || !m_Members->Contains(toggle))
        pravik::ThrowManaged(pravik::New<System::ArgumentException>(
            System::String::Format("Toggle {0} is not part of ToggleGroup {1}", static_cast<Object*>(toggle),
                                   static_cast<Object*>(this))));
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
    {
        Toggle* member = m_Members->get_Item(i);
        // The others go off with notification, so their listeners run before the event of the
        // toggle that was turned on.
        if (member != toggle)
            member->SetOn(false, true);
    }
}

bool ToggleGroup::AnyOn()
{
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
    {
        Toggle* member = m_Members->get_Item(i);
        if (member->get_isOn())
            return Object::op_Inequality(member, nullptr);
    }
    return false;
}

System::Collections::IEnumerator* ToggleGroup::MembersOn()
{
    return MembersThatAreOn(m_Members);
}

// With the flag left false, the last member to go off would find no other one on and SetOn would
// put it back. The flag is raised for the loop and then returned to its earlier value.
void ToggleGroup::TurnAllOff()
{
    const bool allowed = m_AllowSwitchOff;
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        m_Members->get_Item(i)->SetOn(false, true);
    m_AllowSwitchOff = allowed;
}

// SetOn invokes m_ValueChanged without a null check, so the event is created here.
void Toggle::Ctor()
{
    m_CheckmarkTransition = CheckmarkTransition::Fade;
    m_ValueChanged = pravik::New<ValueChangedEvent>();
    Selectable::Ctor();
}

void Toggle::set_toggleGroup(ToggleGroup* value)
{
    m_Group = value;
    JoinGroup(value, true);
    ShowCheckmark(true);
}

void Toggle::SetOn(bool value, bool notify)
{
    // An unchanged value stops here: no group call, no fade and no event.
    if (m_IsOn == value)
        return;
    // Stored before the group is asked, because AnyOn reads it. If A is turned on while B is on,
    // B's own SetOn(false) finds A on and lets B stay off.
    m_IsOn = value;
    if (IsLive(m_Group) && IsActiveAndEnabled())
    {
        // Turning off the last member in a group that does not allow all off lands here too: AnyOn
        // is false, so m_IsOn goes back to true.
        if (m_IsOn || (!m_Group->AnyOn() && !m_Group->get_allowAllOff()))
        {
            m_IsOn = true;
            m_Group->MemberTurnedOn(this);
        }
    }
    ShowCheckmark(m_CheckmarkTransition == CheckmarkTransition::Snap);
    // Reports the final m_IsOn, which may differ from the requested value after the group's
    // correction.
    if (notify)
        m_ValueChanged->Invoke(m_IsOn);
}

// On fades towards alpha 1 and off towards alpha 0. OnDidApplyAnimationProperties later reads that
// alpha back as the shown state, so the two must agree on what zero means.
void Toggle::ShowCheckmark(bool instant)
{
    if (m_Checkmark == nullptr)
        return;
    m_Checkmark->FadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

// These checks bind user input alone; set_isOn goes straight to SetOn and works on a disabled
// toggle as well.
void Toggle::FlipByUser()
{
    if (!IsActiveAndEnabled() || !CanInteract())
        return;
    SetOn(!m_IsOn, true);
}

void Toggle::OnPointerClick(PointerData* eventData)
{
    if (eventData->get_pointerButton() != EventSystems::PointerButton::Left)
        return;
    FlipByUser();
}

void Toggle::OnSubmit(UIEventData*)
{
    FlipByUser();
}

// Leaves the group held in m_Group on entry, then adds the toggle to the current m_Group if it is
// active. With store false, m_Group is kept, so a disabled toggle remembers its group.
void Toggle::JoinGroup(ToggleGroup* group, bool store)
{
    ToggleGroup* old = m_Group;
    if (IsLive(m_Group))
        m_Group->RemoveMember(this);
    if (store)
        m_Group = group;
    if (IsLive(m_Group) && IsActiveAndEnabled())
        m_Group->AddMember(this);
    // OnEnable passes m_Group itself, so group equals old and enabling a toggle does not turn the
    // others off.
    if (IsLive(group) && group != old && m_IsOn && IsActiveAndEnabled())
        m_Group->MemberTurnedOn(this);
}

Transform* Toggle::ElementTransform()
{
    return get_transform();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    JoinGroup(m_Group, false);
    ShowCheckmark(true);
}

// The toggle stays out of the group only if IsActiveAndEnabled is already false here, since
// JoinGroup would otherwise add it back.
void Toggle::OnDisable()
{
    JoinGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start()
{
    ShowCheckmark(true);
}

// Animation can write m_IsOn directly, bypassing SetOn. The checkmark's alpha still shows the
// earlier state, so a mismatch between the two reveals the change.
void Toggle::OnDidApplyAnimationProperties()
{
    if (m_Checkmark != nullptr)
    {
        const bool on = !Mathf::NearlyEqual(m_Checkmark->get_canvasRenderer()->GetColor().a, 0.0f);
        if (m_IsOn != on)
        {
            // Puts the earlier state back so that SetOn sees a real change. If animation set
            // m_IsOn to true while alpha is 0, on is false, m_IsOn returns to false and
            // SetOn(true, true) then runs the group, checkmark and event steps.
            m_IsOn = on;
            SetOn(!on, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

} // namespace TavroEngine::UI
