#pragma once
// An on/off control and the group that makes a set of them exclusive. A
// click or a submit flips the toggle, its checkmark fades in or out, and
// its event reports the new state. In a group, turning one on turns the
// others off; unless the group allows it, the last one on stays on.
#include <cstdint>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

class Toggle;

enum class CheckmarkTransition : int32_t
{
    Snap = 0,
    Fade = 1,
};
PRAVIK_ENUM(CheckmarkTransition);

class ToggleGroup : public EventSystems::UIComponentBase
{
    PRAVIK_OBJECT(ToggleGroup, EventSystems::UIComponentBase)
public:
    using ToggleList = System::Collections::Generic::List<Toggle*>;

    void Ctor();

    bool get_allowAllOff() { return m_AllowSwitchOff; }
    void set_allowAllOff(bool value) { m_AllowSwitchOff = value; }
    void AddMember(Toggle* toggle);
    void RemoveMember(Toggle* toggle);
    // Every other member goes off. ArgumentException for a toggle that is
    // not a member.
    void MemberTurnedOn(Toggle* toggle);
    bool AnyOn();
    // The members that are on, filtered as the sequence is walked.
    System::Collections::IEnumerator* MembersOn();
    void TurnAllOff();

    bool m_AllowSwitchOff;
    ToggleList* m_Members;
};

class Toggle : public Selectable,
               public EventSystems::IPointerClickReceiver,
               public EventSystems::ISubmitReceiver,
               public ICanvasRebuildable
{
    PRAVIK_OBJECT(Toggle, Selectable)
public:
    using ValueChangedEvent = ScriptEvent<bool>;

    void Ctor();

    ToggleGroup* get_toggleGroup() { return m_Group; }
    void set_toggleGroup(ToggleGroup* value);
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { SetOn(value, true); }
    ValueChangedEvent* get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(ValueChangedEvent* value) { m_ValueChanged = value; }
    void SetOn(bool value) { SetOn(value, true); }
    void SetOn(bool value, bool notify);
    void ShowCheckmark(bool instant);
    // Nothing while inactive or not interactable.
    void FlipByUser();
    void JoinGroup(ToggleGroup* group, bool store);

    void OnPointerClick(PointerData* eventData) override;
    void OnSubmit(UIEventData* eventData) override;

    void RebuildForStage(CanvasRebuildStage) override {}
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    Transform* ElementTransform() override;
    bool IsElementDestroyed() override { return HasBeenDestroyed(); }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDidApplyAnimationProperties() override;

    CheckmarkTransition m_CheckmarkTransition;
    Graphic* m_Checkmark; // may be null
    ToggleGroup* m_Group; // may be null
    ValueChangedEvent* m_ValueChanged;
    bool m_IsOn;
};

} // namespace TavroEngine::UI
