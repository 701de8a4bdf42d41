#pragma once
// The base of every interactive control. It follows the pointer (inside,
// pressed) and the event system's selection, turns them into one of four
// looks and shows that look by tinting a graphic, swapping an image's
// sprite or firing an animation trigger. A navigation move selects the
// neighbour named by an explicit link or, by default, the enabled control
// lying best in the direction of the move.
#include <cstdint>

#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/ui/controls/TransitionData.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/ReceiverInterfaces.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Animator;
class CanvasGroup;
class RectTransform;
class Sprite;
} // namespace TavroEngine

namespace TavroEngine::EventSystems
{
class MoveData;
class PointerData;
} // namespace TavroEngine::EventSystems

namespace TavroEngine::UI
{

class Graphic;
class Selectable;
class UIImage;

// Bit flags: Automatic is both axes.
enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};
PRAVIK_ENUM(NavigationMode);

enum class TransitionMode : int32_t
{
    None = 0,
    TintColour = 1,
    ReplaceSprite = 2,
    PlayAnimation = 3,
};
PRAVIK_ENUM(TransitionMode);

enum class InteractionState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};
PRAVIK_ENUM(InteractionState);

// How a control hands on the selection; copied whole. It holds references,
// so it never goes to native code.
struct Navigation
{
    NavigationMode get_navigationMode() const { return m_NavigationMode; }
    void set_navigationMode(NavigationMode value) { m_NavigationMode = value; }
    Selectable* get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(Selectable* value) { m_SelectOnUp = value; }
    Selectable* get_selectOnDown() const { return m_ExplicitDown; }
    void set_selectOnDown(Selectable* value) { m_ExplicitDown = value; }
    Selectable* get_selectOnLeft() const { return m_ExplicitLeft; }
    void set_selectOnLeft(Selectable* value) { m_ExplicitLeft = value; }
    Selectable* get_selectOnRight() const { return m_ExplicitRight; }
    void set_selectOnRight(Selectable* value) { m_ExplicitRight = value; }

    // Automatic, no links.
    static Navigation get_defaultNavigation();
    bool Equals(const Navigation& other) const;

    NavigationMode m_NavigationMode;
    Selectable* m_SelectOnUp;    // may be null
    Selectable* m_ExplicitDown;  // may be null
    Selectable* m_ExplicitLeft;  // may be null
    Selectable* m_ExplicitRight; // may be null
};
PRAVIK_VALUE_TYPE(Navigation);

inline bool operator==(const Navigation& a, const Navigation& b)
{
    return a.Equals(b);
}

// The sprites of the looks other than normal; each may be null.
struct SpriteState
{
    Sprite* get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(Sprite* value) { m_HighlightedSprite = value; }
    Sprite* get_pressedSprite() const { return pressedStateSprite; }
    void set_pressedSprite(Sprite* value) { pressedStateSprite = value; }
    Sprite* get_disabledSprite() const { return disabledStateSprite; }
    void set_disabledSprite(Sprite* value) { disabledStateSprite = value; }

    bool Equals(const SpriteState& other) const;

    Sprite* m_HighlightedSprite;
    Sprite* pressedStateSprite;
    Sprite* disabledStateSprite;
};
PRAVIK_VALUE_TYPE(SpriteState);

inline bool operator==(const SpriteState& a, const SpriteState& b)
{
    return a.Equals(b);
}

class Selectable : public EventSystems::UIComponentBase,
                   public EventSystems::IMoveReceiver,
                   public EventSystems::IPointerDownReceiver,
                   public EventSystems::IPointerUpReceiver,
                   public EventSystems::IPointerEnterReceiver,
                   public EventSystems::IPointerExitReceiver,
                   public EventSystems::ISelectReceiver,
                   public EventSystems::IDeselectReceiver
{
    PRAVIK_OBJECT(Selectable, EventSystems::UIComponentBase)
public:
    using PointerData = EventSystems::PointerData;
    using UIEventData = EventSystems::UIEventData;
    using MoveData = EventSystems::MoveData;

    static void StaticCtor();
    void Ctor();

    static System::Collections::Generic::List<Selectable*>* get_enabledSelectables();

    Navigation get_navigationSettings() { return m_Navigation; }
    void set_navigationSettings(Navigation value);
    TransitionMode get_transitionMode() { return m_Transition; }
    void set_transitionMode(TransitionMode value);
    TransitionColors get_stateColours() { return m_Colours; }
    void set_stateColours(TransitionColors value);
    SpriteState get_stateSprites() { return m_SpriteState; }
    void set_stateSprites(SpriteState value);
    TransitionTriggers* get_stateTriggers() { return m_AnimationTriggers; }
    void set_stateTriggers(TransitionTriggers* value);
    Graphic* get_stateGraphic() { return m_TargetGraphic; }
    void set_stateGraphic(Graphic* value);
    bool get_interactionEnabled() { return m_Interactable; }
    void set_interactionEnabled(bool value);
    // The target graphic when it is an image, else null.
    UIImage* get_stateImage();
    void set_stateImage(UIImage* value);
    Animator* get_animatorComponent();
    InteractionState get_currentState() { return m_CurrentState; }
    bool get_pointerInside() { return m_PointerInside; }
    void set_pointerInside(bool value) { m_PointerInside = value; }
    bool get_pointerDown() { return m_PointerDown; }
    void set_pointerDown(bool value) { m_PointerDown = value; }
    bool get_holdsSelection() { return m_HoldsSelection; }
    void set_holdsSelection(bool value) { m_HoldsSelection = value; }

    virtual bool CanInteract();
    virtual void ClearStateInstantly();
    virtual void ApplyStateTransition(InteractionState state, bool instant);
    virtual Selectable* FindNeighbourLeft();
    virtual Selectable* FindNeighbourRight();
    virtual Selectable* FindNeighbourUp();
    virtual Selectable* FindNeighbourDown();
    // The enabled, interactable, navigable selectable scoring best along
    // the world direction; null when none lies ahead.
    Selectable* FindNeighbour(Vector3 direction);
    // A point on the rect's edge in the direction (local space).
    static Vector3 EdgePointTowards(RectTransform* rect, Vector2 direction);

    void OnMove(MoveData* eventData) override;
    void OnPointerDown(PointerData* eventData) override;
    void OnPointerUp(PointerData* eventData) override;
    void OnPointerEnter(PointerData* eventData) override;
    void OnPointerExit(PointerData* eventData) override;
    void OnSelect(UIEventData* eventData) override;
    void OnDeselect(UIEventData* eventData) override;
    virtual void SelectThis();

    bool IsHeldDown();
    bool IsHeldDown(UIEventData* eventData); // deprecated: the data is not needed
    bool IsHighlightedFor(UIEventData* eventData);
    void RecomputeState(UIEventData* eventData);
    void EvaluateAndTransition(UIEventData* eventData);
    void NavigateTo(UIEventData* eventData, Selectable* selectable);
    void NotifyPropertyChanged();
    void ApplyCurrentState(bool instant);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasGroupChanged() override;

    Navigation m_Navigation;
    TransitionMode m_Transition;
    TransitionColors m_Colours;
    SpriteState m_SpriteState;
    TransitionTriggers* m_AnimationTriggers;
    bool m_Interactable;
    Graphic* m_TargetGraphic; // may be null
    bool m_GroupsAllowInteraction;
    InteractionState m_CurrentState;
    System::Collections::Generic::List<CanvasGroup*>* m_CanvasGroupScratch;
    bool m_PointerInside;
    bool m_PointerDown;
    bool m_HoldsSelection;

    static inline System::Collections::Generic::List<Selectable*>* s_EnabledSelectables = nullptr;

    // Engine-object liveness: a destroyed object counts as none.
    static bool IsLive(Object* object) { return Object::op_Implicit(object); }

    void FadeToColour(Color colour, bool instant);
    void SwapTo(Sprite* sprite);
    void FireTrigger(System::String* trigger);
};

} // namespace TavroEngine::UI
