/*
 * Gives interactive controls their shared behaviour: visual states, selection and directional
 * navigation. Pointer and selection events set three flags, RecomputeState turns these into a
 * state, and ApplyStateTransition shows that state as a tint, a sprite or an animator trigger.
 * Whether a control may be used depends on its own switch and on the canvas groups above it, and a
 * control that may not is drawn as disabled without losing its stored state. Enabled controls
 * register in one shared list, which FindNeighbour searches for the next control in a direction.
 */
#include "managed/ui/controls/Selectable.h"

#include <limits>

#include "managed/engine/animation/Animator.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::EventSystem;
using EventSystems::NavigationDirection;
using EventSystems::PointerButton;
using Serialization::FormerlySerializedAsAttribute;
using SelectableList = System::Collections::Generic::List<Selectable*>;

// The numbers are used as bits: Automatic, 3, is Horizontal and Vertical together, and Explicit,
// 4, shares no bit with either. HasMode relies on this, so these values cannot be renumbered
// freely.
const pravik::EnumValue kNavigationModeNames[] = {
    {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Automatic", 3}, {"Explicit", 4}};
const pravik::EnumValue kTransitionModeNames[] = {
    {"None", 0}, {"TintColour", 1}, {"ReplaceSprite", 2}, {"PlayAnimation", 3}};
const pravik::EnumValue kInteractionStateNames[] = {
    {"Normal", 0}, {"Highlighted", 1}, {"Pressed", 2}, {"Disabled", 3}};

// Builds the attribute table for a saved field that once had another name. The former name lets
// data saved under it still load, so dropping an entry would lose those values. The macro is
// undefined again after its last use.
#define TAVRO_FORMER_NAME(table, former)                                                                     \
    const pravik::AttributeDecl table[] = {                                                                  \
        PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New(former)),                        \
        PRAVIK_ATTRIBUTE(SerializeField),                                                                    \
    }

TAVRO_FORMER_NAME(kModeAttributes, "mode");
TAVRO_FORMER_NAME(kUpAttributes, "selectOnUp");
TAVRO_FORMER_NAME(kDownAttributes, "selectOnDown");
TAVRO_FORMER_NAME(kLeftAttributes, "selectOnLeft");
TAVRO_FORMER_NAME(kRightAttributes, "selectOnRight");
TAVRO_FORMER_NAME(kPressedSpriteAttributes, "pressedSprite");
TAVRO_FORMER_NAME(kDisabledSpriteAttributes, "disabledSprite");
TAVRO_FORMER_NAME(kNavigationAttributes, "navigation");
TAVRO_FORMER_NAME(kTransitionAttributes, "transition");
TAVRO_FORMER_NAME(kColorsAttributes, "colors");
TAVRO_FORMER_NAME(kSpriteStateAttributes, "spriteState");
TAVRO_FORMER_NAME(kTriggersAttributes, "animationTriggers");
#undef TAVRO_FORMER_NAME

// This field has had two former names, which is why it is written out instead of using the macro;
// data under either name still loads.
const pravik::AttributeDecl kHighlightedSpriteAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("m_SelectedSprite")),
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("highlightedSprite")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kInteractableAttributes[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, System::String::New("Can the Selectable be interacted with?")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kTargetGraphicAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("m_HighlightGraphic")),
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("highlightGraphic")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// Marks the overload of IsHeldDown that takes event data. It stays for existing callers and
// forwards to the one without a parameter.
const pravik::AttributeDecl kHeldDownAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Is Pressed no longer requires eventData")),
};
const pravik::AttributeDecl kSelectableAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Selectable"), 70),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
    PRAVIK_ATTRIBUTE(RunInEditMode),
};

pravik::FieldInfo kNavigationFields[] = {
    PRAVIK_FIELD_ATTR(Navigation, m_NavigationMode, pravik::kFieldPrivate, kModeAttributes),
    PRAVIK_FIELD_ATTR(Navigation, m_SelectOnUp, pravik::kFieldPrivate, kUpAttributes),
    PRAVIK_FIELD_ATTR(Navigation, m_ExplicitDown, pravik::kFieldPrivate, kDownAttributes),
    PRAVIK_FIELD_ATTR(Navigation, m_ExplicitLeft, pravik::kFieldPrivate, kLeftAttributes),
    PRAVIK_FIELD_ATTR(Navigation, m_ExplicitRight, pravik::kFieldPrivate, kRightAttributes),
};
pravik::MethodInfo kNavigationMethods[] = {
    PRAVIK_METHOD(Navigation, get_navigationMode, kUiAccessor),
    PRAVIK_METHOD(Navigation, set_navigationMode, kUiAccessor),
    PRAVIK_METHOD(Navigation, get_selectOnUp, kUiAccessor),
    PRAVIK_METHOD(Navigation, set_selectOnUp, kUiAccessor),
    PRAVIK_METHOD(Navigation, get_selectOnDown, kUiAccessor),
    PRAVIK_METHOD(Navigation, set_selectOnDown, kUiAccessor),
    PRAVIK_METHOD(Navigation, get_selectOnLeft, kUiAccessor),
    PRAVIK_METHOD(Navigation, set_selectOnLeft, kUiAccessor),
    PRAVIK_METHOD(Navigation, get_selectOnRight, kUiAccessor),
    PRAVIK_METHOD(Navigation, set_selectOnRight, kUiAccessor),
    PRAVIK_METHOD(Navigation, get_defaultNavigation, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Navigation, Equals, kUiPublicMethod),
};
pravik::FieldInfo kSpriteStateFields[] = {
    PRAVIK_FIELD_ATTR(SpriteState, m_HighlightedSprite, pravik::kFieldPrivate, kHighlightedSpriteAttributes),
    PRAVIK_FIELD_ATTR(SpriteState, pressedStateSprite, pravik::kFieldPrivate, kPressedSpriteAttributes),
    PRAVIK_FIELD_ATTR(SpriteState, disabledStateSprite, pravik::kFieldPrivate, kDisabledSpriteAttributes),
};
pravik::MethodInfo kSpriteStateMethods[] = {
    PRAVIK_METHOD(SpriteState, get_highlightedSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, set_highlightedSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, get_pressedSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, set_pressedSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, get_disabledSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, set_disabledSprite, kUiAccessor),
    PRAVIK_METHOD(SpriteState, Equals, kUiPublicMethod),
};

const pravik::ClassGetter kSelectableInterfaces[] = {&pravik::ClassOf<EventSystems::IMoveReceiver>,
                                                     &pravik::ClassOf<EventSystems::IPointerDownReceiver>,
                                                     &pravik::ClassOf<EventSystems::IPointerUpReceiver>,
                                                     &pravik::ClassOf<EventSystems::IPointerEnterReceiver>,
                                                     &pravik::ClassOf<EventSystems::IPointerExitReceiver>,
                                                     &pravik::ClassOf<EventSystems::ISelectReceiver>,
                                                     &pravik::ClassOf<EventSystems::IDeselectReceiver>};
// The fields with attributes are saved settings. The group permission, the current state, the
// scratch list and the three flags are working state, set by the constructor or by events.
pravik::FieldInfo kSelectableFields[] = {
    PRAVIK_FIELD_ATTR(Selectable, m_Navigation, pravik::kFieldPrivate, kNavigationAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_Transition, pravik::kFieldPrivate, kTransitionAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_Colours, pravik::kFieldPrivate, kColorsAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_SpriteState, pravik::kFieldPrivate, kSpriteStateAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_AnimationTriggers, pravik::kFieldPrivate, kTriggersAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_Interactable, pravik::kFieldPrivate, kInteractableAttributes),
    PRAVIK_FIELD_ATTR(Selectable, m_TargetGraphic, pravik::kFieldPrivate, kTargetGraphicAttributes),
    PRAVIK_FIELD(Selectable, m_GroupsAllowInteraction, pravik::kFieldPrivate),
    PRAVIK_FIELD(Selectable, m_CurrentState, pravik::kFieldPrivate),
    PRAVIK_FIELD(Selectable, m_CanvasGroupScratch, pravik::kFieldPrivate),
    PRAVIK_FIELD(Selectable, m_PointerInside, pravik::kFieldPrivate),
    PRAVIK_FIELD(Selectable, m_PointerDown, pravik::kFieldPrivate),
    PRAVIK_FIELD(Selectable, m_HoldsSelection, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Selectable, s_EnabledSelectables, pravik::kFieldPrivate),
};
// The names listed here are the ones reflection sees. IsHeldDown has two overloads, so each entry
// needs a cast to pick its member pointer and gives the name as a string. The static constructor
// is listed too, yet the code below also calls it itself when the list is missing.
pravik::MethodInfo kSelectableMethods[] = {
    PRAVIK_METHOD_AS(".cctor", &Selectable::StaticCtor, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_CTOR(Selectable, pravik::kMethodFamily),
    PRAVIK_METHOD(Selectable, get_enabledSelectables, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Selectable, get_navigationSettings, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_navigationSettings, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_transitionMode, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_transitionMode, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_stateColours, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_stateColours, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_stateSprites, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_stateSprites, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_stateTriggers, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_stateTriggers, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_stateGraphic, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_stateGraphic, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_interactionEnabled, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_interactionEnabled, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_stateImage, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_stateImage, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_animatorComponent, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_currentState, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_pointerInside, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_pointerInside, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_pointerDown, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_pointerDown, kUiAccessor),
    PRAVIK_METHOD(Selectable, get_holdsSelection, kUiAccessor),
    PRAVIK_METHOD(Selectable, set_holdsSelection, kUiAccessor),
    PRAVIK_METHOD(Selectable, CanInteract, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, ClearStateInstantly, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, ApplyStateTransition, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, FindNeighbourLeft, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, FindNeighbourRight, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, FindNeighbourUp, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, FindNeighbourDown, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, FindNeighbour, kUiPublicMethod),
    PRAVIK_METHOD(Selectable, EdgePointTowards, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Selectable, OnMove, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnPointerDown, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnPointerUp, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnPointerEnter, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnPointerExit, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnSelect, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, OnDeselect, kUiVirtualMethod),
    PRAVIK_METHOD(Selectable, SelectThis, kUiVirtualMethod),
    PRAVIK_METHOD_AS("IsHeldDown", static_cast<bool (Selectable::*)()>(&Selectable::IsHeldDown),
                     pravik::kMethodFamily),
    PRAVIK_METHOD_ATTR("IsHeldDown",
                       static_cast<bool (Selectable::*)(EventSystems::UIEventData*)>(&Selectable::IsHeldDown),
                       pravik::kMethodFamily, kHeldDownAttributes),
    PRAVIK_METHOD(Selectable, IsHighlightedFor, pravik::kMethodFamily),
    PRAVIK_METHOD(Selectable, RecomputeState, pravik::kMethodFamily),
    PRAVIK_METHOD(Selectable, EvaluateAndTransition, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, NavigateTo, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, NotifyPropertyChanged, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, ApplyCurrentState, pravik::kMethodFamily),
    PRAVIK_METHOD(Selectable, FadeToColour, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, SwapTo, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, FireTrigger, pravik::kMethodPrivate),
    PRAVIK_METHOD(Selectable, Awake, kUiHookMethod),
    PRAVIK_METHOD(Selectable, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Selectable, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Selectable, OnDidApplyAnimationProperties, kUiHookMethod),
    PRAVIK_METHOD(Selectable, OnCanvasGroupChanged, kUiHookMethod),
};

// The system that runs input now; null when none does.
EventSystem* ActiveEventSystem()
{
    return EventSystem::get_Active();
}
} // namespace

PRAVIK_DEFINE_ENUM(NavigationMode, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "NavigationMode",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kNavigationModeNames});
PRAVIK_DEFINE_ENUM(TransitionMode, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "TransitionMode",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kTransitionModeNames});
PRAVIK_DEFINE_ENUM(InteractionState, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "InteractionState",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kInteractionStateNames});
PRAVIK_DEFINE_VALUE_TYPE(Navigation, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "Navigation",
                                      .flags = pravik::kTypePublic | pravik::kTypeSerializable |
                                               pravik::kTypeSequentialLayout,
                                      .fields = kNavigationFields,
                                      .methods = kNavigationMethods});
PRAVIK_DEFINE_VALUE_TYPE(SpriteState, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "SpriteState",
                                       .flags = pravik::kTypePublic | pravik::kTypeSerializable |
                                                pravik::kTypeSequentialLayout,
                                       .fields = kSpriteStateFields,
                                       .methods = kSpriteStateMethods});
PRAVIK_DEFINE_CLASS(Selectable, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "Selectable",
                                 .interfaces = kSelectableInterfaces,
                                 .fields = kSelectableFields,
                                 .methods = kSelectableMethods,
                                 .attributes = kSelectableAttributes});

// Value initialisation leaves the four explicit neighbours null, so just the mode needs setting.
Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation{};
    navigation.m_NavigationMode = NavigationMode::Automatic;
    return navigation;
}

// The explicit neighbours count in any mode, so two settings that are both Automatic still differ
// when one of them holds a leftover explicit target.
bool Navigation::Equals(const Navigation& other) const
{
    return m_NavigationMode == other.m_NavigationMode &&
           Object::op_Equality(m_SelectOnUp, other.m_SelectOnUp) &&
           Object::op_Equality(m_ExplicitDown, other.m_ExplicitDown) &&
           Object::op_Equality(m_ExplicitLeft, other.m_ExplicitLeft) &&
           Object::op_Equality(m_ExplicitRight, other.m_ExplicitRight);
}

// All three sprites have to match. There is no sprite for the normal state, which
// ApplyStateTransition shows by passing null.
bool SpriteState::Equals(const SpriteState& other) const
{
    return Object::op_Equality(m_HighlightedSprite, other.m_HighlightedSprite) &&
           Object::op_Equality(pressedStateSprite, other.pressedStateSprite) &&
           Object::op_Equality(disabledStateSprite, other.disabledStateSprite);
}

// Replaces the shared list with an empty one, so it must not run again once controls have
// registered. Both callers here test for null first.
void Selectable::StaticCtor()
{
    s_EnabledSelectables = pravik::New<SelectableList>();
}

// Gives a new control its defaults: automatic navigation, tinting, and permission to interact. The
// group permission starts as true and stays so until OnCanvasGroupChanged finds a group that
// forbids it.
void Selectable::Ctor()
{
    if (s_EnabledSelectables == nullptr)
        StaticCtor();
    m_Navigation = Navigation::get_defaultNavigation();
    m_Transition = TransitionMode::TintColour;
    m_Colours = TransitionColors::StandardTransitionColors();
    m_AnimationTriggers = pravik::New<TransitionTriggers>();
    m_Interactable = true;
    m_GroupsAllowInteraction = true;
    m_CurrentState = InteractionState::Normal;
    m_CanvasGroupScratch = pravik::New<System::Collections::Generic::List<CanvasGroup*>>();
    EventSystems::UIComponentBase::Ctor();
}

// Creates the list on first use, so a caller does not depend on a control having been constructed
// before. The live list itself is returned, not a copy.
SelectableList* Selectable::get_enabledSelectables()
{
    if (s_EnabledSelectables == nullptr)
        StaticCtor();
    return s_EnabledSelectables;
}

// The look is applied again just when the value really differs, so setting the same value twice
// starts no second fade. The four setters that follow work alike.
void Selectable::set_navigationSettings(Navigation value)
{
    if (PropertySetter::SetValueIfChanged(m_Navigation, value))
        NotifyPropertyChanged();
}

void Selectable::set_transitionMode(TransitionMode value)
{
    if (PropertySetter::SetValueIfChanged(m_Transition, value))
        NotifyPropertyChanged();
}

void Selectable::set_stateColours(TransitionColors value)
{
    if (PropertySetter::SetValueIfChanged(m_Colours, value))
        NotifyPropertyChanged();
}

void Selectable::set_stateSprites(SpriteState value)
{
    if (PropertySetter::SetValueIfChanged(m_SpriteState, value))
        NotifyPropertyChanged();
}

// ApplyStateTransition reads a trigger name from this object for each of the four states, even in
// the modes that play no animation, so it has to be a real object.
void Selectable::set_stateTriggers(TransitionTriggers* value)
{
    if (PropertySetter::SetReferenceIfChanged(m_AnimationTriggers, value))
        NotifyPropertyChanged();
}

void Selectable::set_stateGraphic(Graphic* value)
{
    if (PropertySetter::SetReferenceIfChanged(m_TargetGraphic, value))
        NotifyPropertyChanged();
}

// A control that stops taking input gives up the selection, so that
// navigation does not start from something the user cannot use.
void Selectable::set_interactionEnabled(bool value)
{
    if (!PropertySetter::SetValueIfChanged(m_Interactable, value))
        return;
    EventSystem* system = ActiveEventSystem();
    // Looks at m_Interactable after the change, so this runs when the control is being switched
    // off. The selection is cleared just if this control holds it; another control's selection is
    // left alone.
    if (!m_Interactable && IsLive(system) &&
        Object::op_Equality(system->get_currentSelection(), get_gameObject()))
        system->SetSelection(nullptr, nullptr);
    NotifyPropertyChanged();
}

// Gives null when the target graphic is of another kind, and SwapTo uses that as its test.
UIImage* Selectable::get_stateImage()
{
    return pravik::As<UIImage>(m_TargetGraphic);
}

// Stores the image directly, without the comparison and redraw of set_stateGraphic. The new image
// takes on the state's look at the next transition.
void Selectable::set_stateImage(UIImage* value)
{
    m_TargetGraphic = value;
}

// Looked up on each call rather than cached, so an animator added later is found. There may be
// none, which FireTrigger allows for.
Animator* Selectable::get_animatorComponent()
{
    return GetComponent<Animator>();
}

// Either side can forbid: the control's own switch or a canvas group above it. Turning the switch
// on has no effect while a group still says no.
bool Selectable::CanInteract()
{
    return m_GroupsAllowInteraction && m_Interactable;
}

// Changed settings are shown with the normal fade, unlike in OnEnable, where the look is applied
// at once.
void Selectable::NotifyPropertyChanged()
{
    ApplyCurrentState(false);
}

// Disabled is worked out here and never written to m_CurrentState. The stored state goes on
// following pointer and selection, so a control that is allowed again shows at once what applies
// now, for instance Highlighted if the pointer is still on it.
void Selectable::ApplyCurrentState(bool instant)
{
    InteractionState state = m_CurrentState;
    if (IsActiveAndEnabled() && !CanInteract())
        state = InteractionState::Disabled;
    ApplyStateTransition(state, instant);
}

// Needs both flags: with the button still down but the pointer dragged off the control, it no
// longer counts as held, and it does again when the pointer returns.
bool Selectable::IsHeldDown()
{
    if (!IsActiveAndEnabled())
        return false;
    return m_PointerInside && m_PointerDown;
}

bool Selectable::IsHeldDown(UIEventData*)
{
    return IsHeldDown();
}

// A held control is never also highlighted, so Pressed and Highlighted exclude each other. Holding
// the selection is enough by itself; the pointer cases below can add a highlight but cannot take
// one away.
bool Selectable::IsHighlightedFor(UIEventData* eventData)
{
    if (!IsActiveAndEnabled() || IsHeldDown())
        return false;
    bool selected = m_HoldsSelection;
    if (auto* pointer = pravik::As<PointerData>(eventData))
    {
        GameObject* press = pointer->get_pressTarget();
        GameObject* self = get_gameObject();
        // With a pointer event, three cases highlight: pressed here and dragged off, released here
        // while the event still names this as the press target, and a plain hover with nothing
        // pressed. A pointer that enters while another object is pressed matches none of them, so
        // dragging across other controls does not light them up.
        selected |= (m_PointerDown && !m_PointerInside && Object::op_Equality(press, self)) ||
                    (!m_PointerDown && m_PointerInside && Object::op_Equality(press, self)) ||
                    (!m_PointerDown && m_PointerInside && Object::op_Equality(press, nullptr));
    }
    else
    {
        // Without a pointer event there is no press target to ask, so having the pointer inside
        // decides.
        selected |= m_PointerInside;
    }
    return selected;
}

// Pressed is tested first and Normal is what remains. The event matters for the highlight alone,
// through the press target it may carry.
void Selectable::RecomputeState(UIEventData* eventData)
{
    if (IsHeldDown())
        m_CurrentState = InteractionState::Pressed;
    else if (IsHighlightedFor(eventData))
        m_CurrentState = InteractionState::Highlighted;
    else
        m_CurrentState = InteractionState::Normal;
}

void Selectable::EvaluateAndTransition(UIEventData* eventData)
{
    // The callers have set their flag by now, so an event that reaches a disabled control is still
    // remembered although nothing is drawn. OnEnable relies on this for the selection.
    if (!IsActiveAndEnabled())
        return;
    RecomputeState(eventData);
    ApplyCurrentState(false);
}

// A missing or inactive neighbour leaves the selection where it is. The test matters for explicit
// neighbours, which are returned as configured; those found by search come from the list of
// enabled controls.
void Selectable::NavigateTo(UIEventData* eventData, Selectable* selectable)
{
    if (selectable != nullptr && selectable->IsActiveAndEnabled())
        eventData->SetSelection(selectable->get_gameObject());
}

void Selectable::SelectThis()
{
    EventSystem* system = ActiveEventSystem();
    // A request made while the system is in the middle of changing the selection is dropped, not
    // queued, so a selection callback cannot start another change through here.
    if (!IsLive(system) || system->get_selectionInProgress())
        return;
    system->SetSelection(get_gameObject(), nullptr);
}

// The flag changes before the evaluation, because the new state is worked out from it. The other
// event methods below keep the same order.
void Selectable::OnPointerEnter(PointerData* eventData)
{
    m_PointerInside = true;
    EvaluateAndTransition(eventData);
}

void Selectable::OnPointerExit(PointerData* eventData)
{
    m_PointerInside = false;
    EvaluateAndTransition(eventData);
}

// Keeps its own record of the selection, so the state can be computed without asking the event
// system.
void Selectable::OnSelect(UIEventData* eventData)
{
    m_HoldsSelection = true;
    EvaluateAndTransition(eventData);
}

void Selectable::OnDeselect(UIEventData* eventData)
{
    m_HoldsSelection = false;
    EvaluateAndTransition(eventData);
}

// Other buttons than the left are ignored entirely. The press is recorded even when the control
// may not be used or takes no selection; in the first case ApplyCurrentState still shows it as
// disabled.
void Selectable::OnPointerDown(PointerData* eventData)
{
    if (eventData->get_pointerButton() != PointerButton::Left)
        return;
    EventSystem* system = ActiveEventSystem();
    // With navigation set to None a click does not select the control, though it still shows as
    // pressed.
    if (CanInteract() && m_Navigation.m_NavigationMode != NavigationMode::None && IsLive(system))
        system->SetSelection(get_gameObject(), eventData);
    m_PointerDown = true;
    EvaluateAndTransition(eventData);
}

void Selectable::OnPointerUp(PointerData* eventData)
{
    if (eventData->get_pointerButton() != PointerButton::Left)
        return;
    // The pointer need not be over the control here. Releasing outside still ends the press, and
    // the evaluation then picks Highlighted or Normal from the remaining flags.
    m_PointerDown = false;
    EvaluateAndTransition(eventData);
}

// The neighbour methods are virtual, so a derived control can change where a move leads without
// replacing this one; Scrollbar does so for its own axis.
void Selectable::OnMove(MoveData* eventData)
{
    switch (eventData->get_direction())
    {
    case NavigationDirection::Left:
        NavigateTo(eventData, FindNeighbourLeft());
        break;
    case NavigationDirection::Up:
        NavigateTo(eventData, FindNeighbourUp());
        break;
    case NavigationDirection::Right:
        NavigateTo(eventData, FindNeighbourRight());
        break;
    case NavigationDirection::Down:
        NavigateTo(eventData, FindNeighbourDown());
        break;
    case NavigationDirection::None:
        break;
    }
}

namespace
{
// Tests single bits, so Automatic, 3, passes for Horizontal, 1, as well as for Vertical, 2. None
// has no bits and fails both.
bool HasMode(NavigationMode mode, NavigationMode bit)
{
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(bit)) != 0;
}
} // namespace

Selectable* Selectable::FindNeighbourLeft()
{
    // Explicit comes first and returns the configured neighbour as it is, null included; there is
    // no falling back to a search. The other three directions are built the same way.
    if (m_Navigation.m_NavigationMode == NavigationMode::Explicit)
        return m_Navigation.m_ExplicitLeft;
    if (HasMode(m_Navigation.m_NavigationMode, NavigationMode::Horizontal))
        return FindNeighbour(get_transform()->get_rotation() * Vector3::get_left());
    return nullptr;
}

Selectable* Selectable::FindNeighbourRight()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Explicit)
        return m_Navigation.m_ExplicitRight;
    if (HasMode(m_Navigation.m_NavigationMode, NavigationMode::Horizontal))
        return FindNeighbour(get_transform()->get_rotation() * Vector3::get_right());
    return nullptr;
}

Selectable* Selectable::FindNeighbourUp()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnUp;
    if (HasMode(m_Navigation.m_NavigationMode, NavigationMode::Vertical))
        return FindNeighbour(get_transform()->get_rotation() * Vector3::get_up());
    return nullptr;
}

Selectable* Selectable::FindNeighbourDown()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Explicit)
        return m_Navigation.m_ExplicitDown;
    if (HasMode(m_Navigation.m_NavigationMode, NavigationMode::Vertical))
        return FindNeighbour(get_transform()->get_rotation() * Vector3::get_down());
    return nullptr;
}

// Finds the point where a direction leaves the rect, in the rect's own space. For a rect of 100 by
// 40 centred on the origin, the direction (0.6, 0.8) is scaled to (0.75, 1) and gives (37.5, 20),
// on the upper edge. A null rect gives the origin.
Vector3 Selectable::EdgePointTowards(RectTransform* rect, Vector2 direction)
{
    if (rect == nullptr)
        return Vector3::get_zero();
    // Scaling makes the larger part exactly 1 or -1, which puts the point on an edge. A zero
    // direction has to skip it, because it would divide zero by zero; the result is then the
    // centre.
    if (direction != Vector2::get_zero())
        direction = direction / Mathf::Max(Mathf::Abs(direction.x), Mathf::Abs(direction.y));
    const Rect area = rect->get_rect();
    const Vector2 centre = area.get_center();
    const Vector2 size = area.get_size();
    return Vector3(centre.x + size.x * (direction.x * 0.5f), centre.y + size.y * (direction.y * 0.5f), 0.0f);
}

// Scores the enabled controls that lie ahead and returns the best, or null if none does. This is a
// plain walk over the shared list, so its cost grows with the number of enabled controls.
Selectable* Selectable::FindNeighbour(Vector3 direction)
{
    Transform* own = get_transform();
    const Vector3 dir = Vector3::Normalize(direction);
    // The rect's edges are known in local space, so the direction is turned back into that space
    // to find the edge point, and the point is then taken to world space, where candidates are
    // compared. Starting from the edge keeps a wide control from counting its own size as
    // distance.
    const Vector3 localDir = Quaternion::Inverse(own->get_rotation()) * dir;
    const Vector3 origin = own->TransformPoint(
        EdgePointTowards(pravik::As<RectTransform>(own), Vector2(localDir.x, localDir.y)));
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    SelectableList* candidates = get_enabledSelectables();
    const int32_t count = candidates->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Selectable* candidate = candidates->get_Item(i);
        // The control itself is in the list as well while it is enabled, and must not be its own
        // neighbour.
        if (candidate == this || !IsLive(candidate))
            continue;
        // A control that cannot be used, or has opted out of navigation with None, is not offered
        // as a target.
        if (!candidate->CanInteract() || candidate->m_Navigation.m_NavigationMode == NavigationMode::None)
            continue;
        Transform* transform = candidate->get_transform();
        // A candidate without a RectTransform is measured from its origin instead of its centre.
        Vector3 centre = Vector3::get_zero();
        if (auto* rect = pravik::As<RectTransform>(transform))
            centre = rect->get_rect().get_center();
        const Vector3 v = transform->TransformPoint(centre) - origin;
        const float d = Vector3::Dot(dir, v);
        // Drops what lies behind or exactly sideways. It also means v is not zero, so the division
        // below has a proper divisor.
        if (d <= 0.0f)
            continue;
        // This equals the cosine of the angle divided by the distance, so it favours both near and
        // well aligned controls. Straight ahead at 10 scores 10 / 100 = 0.1; at 10 ahead and 10
        // aside it is 10 / 200 = 0.05, the same as straight ahead at 20.
        const float score = d / Vector3::SqrMagnitude(v);
        // A strict comparison, so of two equal scores the control earlier in the list stays; that
        // is the one enabled first.
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// Picks colour, sprite and trigger for the state first, then uses the one that the transition mode
// asks for. A new state therefore needs one case in the first switch, and a new mode one case in
// the second.
void Selectable::ApplyStateTransition(InteractionState state, bool instant)
{
    Color colour;
    Sprite* sprite = nullptr;
    System::String* trigger = nullptr;
    switch (state)
    {
    // No sprite is set here, so it stays null and SwapTo removes the swap sprite of the state
    // before.
    case InteractionState::Normal:
        colour = m_Colours.normalColor;
        trigger = m_AnimationTriggers->normalTrigger;
        break;
    case InteractionState::Highlighted:
        colour = m_Colours.highlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = m_AnimationTriggers->highlightedTrigger;
        break;
    case InteractionState::Pressed:
        colour = m_Colours.pressedColor;
        sprite = m_SpriteState.pressedStateSprite;
        trigger = m_AnimationTriggers->pressedTrigger;
        break;
    case InteractionState::Disabled:
        colour = m_Colours.disabledColor;
        sprite = m_SpriteState.disabledStateSprite;
        trigger = m_AnimationTriggers->disabledTrigger;
        break;
    default:
        colour = Color(0.0f, 0.0f, 0.0f, 1.0f);
        trigger = System::String::Empty();
        break;
    }
    // On an object that is inactive in the hierarchy nothing is shown. OnEnable applies the state
    // again when the control comes back.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case TransitionMode::TintColour:
    {
        // The multiplier also scales alpha: with 2, a colour of 0.4 and alpha 0.5 becomes 0.8 and
        // 1. Nothing is clamped at this point.
        const float m = m_Colours.colourMultiplier;
        FadeToColour(Color(colour.r * m, colour.g * m, colour.b * m, colour.a * m), instant);
        break;
    }
    case TransitionMode::ReplaceSprite:
        SwapTo(sprite);
        break;
    case TransitionMode::PlayAnimation:
        FireTrigger(trigger);
        break;
    case TransitionMode::None:
        break;
    }
}

// An instant change is simply a fade of zero length, so both kinds take the same path. A control
// without a target graphic shows no tint.
void Selectable::FadeToColour(Color colour, bool instant)
{
    if (m_TargetGraphic == nullptr)
        return;
    m_TargetGraphic->FadeColor(colour, instant ? 0.0f : m_Colours.fadeDuration, true, true);
}

void Selectable::SwapTo(Sprite* sprite)
{
    // With a target that is not an image this does nothing, so the mode can be set before a
    // fitting graphic is.
    if (UIImage* image = get_stateImage())
        image->set_swapSprite(sprite);
}

// Does nothing without a live, enabled animator that has a controller, or when the state has no
// trigger name.
void Selectable::FireTrigger(System::String* trigger)
{
    Animator* animator = get_animatorComponent();
    if (!IsLive(animator) || !animator->get_isActiveAndEnabled() ||
        !IsLive(animator->get_runtimeAnimatorController()) || System::String::IsNullOrEmpty(trigger))
        return;
    // An animator trigger stays set until a transition uses it up. All four are reset before the
    // new one is set, so that a trigger left over from a quick change of state cannot fire later
    // and show the wrong one.
    animator->ResetTriggerString(m_AnimationTriggers->normalTrigger);
    animator->ResetTriggerString(m_AnimationTriggers->pressedTrigger);
    animator->ResetTriggerString(m_AnimationTriggers->highlightedTrigger);
    animator->ResetTriggerString(m_AnimationTriggers->disabledTrigger);
    animator->SetTriggerString(trigger);
}

// Forgets pointer and selection, then puts the target back to a neutral look without a fade.
// m_CurrentState is left as it is, because OnEnable sets it anew.
void Selectable::ClearStateInstantly()
{
    m_PointerInside = false;
    m_PointerDown = false;
    m_HoldsSelection = false;
    switch (m_Transition)
    {
    case TransitionMode::TintColour:
        // White is the neutral tint, not the configured normal colour, so a disabled component
        // leaves no colour of its own on the graphic.
        FadeToColour(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
        break;
    case TransitionMode::ReplaceSprite:
        SwapTo(nullptr);
        break;
    case TransitionMode::PlayAnimation:
        FireTrigger(m_AnimationTriggers->normalTrigger);
        break;
    case TransitionMode::None:
        break;
    }
}

// Walks from this object up through its parents to find out whether the canvas groups allow
// interaction. A group that forbids settles the matter; one that ignores its parents ends the walk
// with whatever has been found so far. Without such a group the walk goes up to the root, and the
// answer is yes.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    Transform* t = get_transform();
    while (t != nullptr)
    {
        // Fills a list that is kept with the control, so a walk through a deep hierarchy allocates
        // no list for each level.
        t->get_gameObject()->GetComponents<CanvasGroup>(m_CanvasGroupScratch);
        bool stop = false;
        const int32_t count = m_CanvasGroupScratch->get_Count();
        // The loop has no early exit, so all groups on the same object are asked. If one ignores
        // its parents and the next is not interactable, the answer is still no.
        for (int32_t i = 0; i < count; ++i)
        {
            CanvasGroup* group = m_CanvasGroupScratch->get_Item(i);
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
        t = t->get_parent();
    }
    // The notice may come for changes that do not alter the answer, such as a group's fading, and
    // a new transition would then be wasted.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        NotifyPropertyChanged();
    }
}

// A graphic that has been assigned is kept. Otherwise the one on the same object is used, and it
// may be missing.
void Selectable::Awake()
{
    if (!IsLive(m_TargetGraphic))
        m_TargetGraphic = GetComponent<Graphic>();
}

// Joins the shared list, which makes the control a possible neighbour for others; OnDisable takes
// it out again, and the two must stay paired or the list would hold stale or double entries.
void Selectable::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    get_enabledSelectables()->Add(this);
    // OnDisable has cleared the flag, so it is true here when the control was selected while it
    // was disabled. The pointer is not considered; the next pointer event brings that in.
    m_CurrentState = m_HoldsSelection ? InteractionState::Highlighted : InteractionState::Normal;
    // Applied at once, so a control that appears does not fade in from an earlier colour.
    ApplyCurrentState(true);
}

// Undoes OnEnable in reverse: it leaves the list first, so searches no longer find the control,
// then clears the look, and calls the base class last.
void Selectable::OnDisable()
{
    get_enabledSelectables()->Remove(this);
    ClearStateInstantly();
    EventSystems::UIComponentBase::OnDisable();
}

// An animation writes the fields directly and goes round the setters, so the state is applied
// again here to show the animated values.
void Selectable::OnDidApplyAnimationProperties()
{
    NotifyPropertyChanged();
}

} // namespace TavroEngine::UI
