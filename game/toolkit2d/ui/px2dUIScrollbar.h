#pragma once
// px2dUIScrollbar: a scrollbar of UI items: a track (pressed, the thumb
// jumps there), a thumb dragged along one axis, and optional arrows that
// step the value by a tenth and repeat while held (the first repeat after
// 0.55 s, then every input pass). It can drive a progress bar as highlight,
// steps against the wheel while the pointer hovers the track, and follows a
// layout that resizes it. Its value is a fraction 0..1.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

enum class px2dUIScrollAxis : int32_t
{
    AlongX = 0,
    AlongY = 1,
};
PRAVIK_ENUM(px2dUIScrollAxis);

class px2dUIScrollbar;
using px2dUIScrollbarHandler = System::ActionOf<px2dUIScrollbar*>;

class px2dUIScrollbar final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIScrollbar, TavroEngine::PravikBehaviour)
public:
    static constexpr float kStepFraction = 0.1f;
    static constexpr float kFirstRepeatDelay = 0.55f;
    static constexpr float kRepeatDelay = 0.45f;

    void Ctor();

    float get_Value() { return fraction; }
    // Clamped to 0..1; raises Scrolled and sends the scroll message on every
    // call, changed or not.
    void SetValue(float value);
    // No event, no message (the scrollable area mirrors its value with it).
    void SetValueQuietly(float value);
    void StepBackward() { StepBy(-1); }
    void StepForward() { StepBy(1); }
    // A tenth of stepDistance towards the end (direction 1) or the start.
    void StepBy(int32_t direction);
    float get_StepFraction() { return kStepFraction; }
    TavroEngine::GameObject* get_MessageTarget();
    void set_MessageTarget(TavroEngine::GameObject* value);
    px2dUILayout* get_BarLayout() { return barLayout; }
    void set_BarLayout(px2dUILayout* value);
    void UpdateThumb();

    void add_Scrolled(px2dUIScrollbarHandler* handler) { pravik::EventAdd(Scrolled, handler); }
    void remove_Scrolled(px2dUIScrollbarHandler* handler) { pravik::EventRemove(Scrolled, handler); }

    // Engine messages.
    void Awake();
    void Start() { UpdateThumb(); }
    void OnEnable();
    void OnDisable();

    px2dUIItem* trackItem;
    float barLength;
    px2dUIItem* thumbItem;
    TavroEngine::Transform* thumbTransform;
    float thumbLength;
    px2dUIItem* upItem;
    px2dUIHoverItem* upHover;
    px2dUIItem* downItem;
    px2dUIHoverItem* downHover;
    float stepDistance;
    bool wheelEnabled;
    px2dUIScrollAxis axis;
    px2dUIProgressBar* highlightBar;
    px2dUILayout* barLayout;
    bool thumbHeld;
    bool trackHovered;
    float fraction;
    TavroEngine::Vector3 grabOffset;
    int32_t stepDirection; // held arrow: -1 up, 1 down, 0 none
    float stepPressTime;   // real time of the arrow's press
    float repeatCount;
    System::String* scrollMessage;
    px2dUIScrollbarHandler* Scrolled;

private:
    // The pressing pointer of the item on the world plane of the item; false
    // when no UI camera draws the scrollbar (the pass is skipped).
    bool ClickWorldPosition(px2dUIItem* item, TavroEngine::Vector3& world);
    void SetValueFromWorldPoint(TavroEngine::Vector3 world);
    void SetHoverLights(bool on);

    void OnTrackPressed();
    void OnThumbPressed();
    void DragThumb();
    void OnThumbReleased();
    void OnUpPressed() { BeginStepping(-1); }
    void OnDownPressed() { BeginStepping(1); }
    void BeginStepping(int32_t direction);
    void OnArrowLifted();
    void RepeatStep();
    void OnTrackHoverEntered();
    void OnTrackHoverLeft();
    void OnWheel(float amount);
    void LayoutChanged(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta);
};

} // namespace game
