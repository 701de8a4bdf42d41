#pragma once
// px2dUIScrollableArea: scrolls a content object behind a visible window
// along one axis. The value is a fraction of the range (content length minus
// visible length). The user swipes the background item (past the ends on a
// rubber band, with inertia after the release and a smooth snap back),
// turns the wheel while the pointer hovers the background, or uses an
// optional scrollbar that mirrors the value. A swipe starting on a button in
// the content cancels that button's press once it has travelled 0.02 local
// units. Layouts can drive the visible and content lengths.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Matrix4x4.h"

namespace game
{

class px2dUIScrollableArea;
using px2dUIScrollableAreaHandler = System::ActionOf<px2dUIScrollableArea*>;

class px2dUIScrollableArea final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIScrollableArea, TavroEngine::PravikBehaviour)
public:
    static constexpr float kSwipeThreshold = 0.02f;
    static constexpr float kRubberBand = -0.5f;
    static constexpr float kSnapSmoothTime = 0.05f;
    static constexpr float kRestFraction = 0.001f;
    static constexpr float kInertiaGain = 20.0f;
    static constexpr float kInertiaDecay = 2.5f;
    static constexpr float kWheelStep = 0.1f;
    static constexpr const char* kNoMeshesText = "The scrollable area's content has no meshes to measure";

    void Ctor();

    float get_ContentLength() { return contentLength; }
    // Keeps the content where it is: the value is rescaled to the new range.
    void SetContentLength(float value);
    float get_VisibleLength() { return visibleLength; }
    void SetVisibleLength(float value);
    // The value clamped to 0..1 (the rubber band may hold it outside).
    float get_Value();
    // A change raises Scrolled, sends the scroll message and ends any swipe.
    void SetValue(float value);
    void SetValueQuietly(float value);
    // The extent of the active meshes under the content along the axis.
    float MeasureContentLength();
    TavroEngine::GameObject* get_MessageTarget();
    void set_MessageTarget(TavroEngine::GameObject* value);
    px2dUILayout* get_BackgroundLayout() { return backgroundLayout; }
    void set_BackgroundLayout(px2dUILayout* value);
    px2dUILayoutContainer* get_ContentLayout() { return contentLayout; }
    void set_ContentLayout(px2dUILayoutContainer* value);
    // The content's local position with x negated (it moves left as the
    // value grows along x, up along y).
    TavroEngine::Vector3 get_ContentOffset();
    void set_ContentOffset(TavroEngine::Vector3 value);

    static void AccumulateMeshBounds(TavroEngine::Matrix4x4 matrix, TavroEngine::Vector3& min,
                                     TavroEngine::Vector3& max, TavroEngine::Transform* transform);

    void add_Scrolled(px2dUIScrollableAreaHandler* handler) { pravik::EventAdd(Scrolled, handler); }
    void remove_Scrolled(px2dUIScrollableAreaHandler* handler) { pravik::EventRemove(Scrolled, handler); }

    // Engine messages.
    void Start() { UpdateScrollbarVisibility(); }
    void OnEnable();
    void OnDisable();

    float contentLength;
    float visibleLength;
    TavroEngine::GameObject* contentContainer;
    px2dUIScrollbar* scrollbar;
    px2dUIItem* backgroundItem;
    px2dUIScrollAxis axis;
    bool swipeEnabled;
    bool wheelEnabled;
    px2dUILayout* backgroundLayout;
    px2dUILayoutContainer* contentLayout;
    bool backgroundHeld;
    bool backgroundHovered;
    TavroEngine::Vector3 pressLocalPosition;
    TavroEngine::Vector3 swipeStartOffset;
    TavroEngine::Vector3 swipeTargetOffset;
    bool swiping;
    TavroEngine::Vector3 lastPointerLocal;
    float swipeVelocity;
    float snapVelocity;
    System::String* scrollMessage;
    float fraction;
    px2dUIScrollableAreaHandler* Scrolled;

    static pravik::Array<TavroEngine::Vector3>* boxCorners;

private:
    void RescaleForLengths(float oldContent, float newContent, float oldVisible, float newVisible);
    void UpdateScrollbarVisibility();
    void UpdateContentPosition();
    void SendScrollMessage();
    void StopSwipe();
    float OnAxis(TavroEngine::Vector3 v) { return axis == px2dUIScrollAxis::AlongX ? v.x : v.y; }
    // The background's pressing pointer in the area's local space; false
    // when no UI camera draws the area (the pass is skipped).
    bool PointerLocal(TavroEngine::Vector3& local);

    void OnScrollbarScrolled(px2dUIScrollbar* bar);
    void OnBackgroundPressed();
    void OnBackgroundReleased();
    void TrackSwipeTarget();
    void SwipeUpdate();
    void OnBackgroundHoverEntered();
    void OnBackgroundHoverLeft();
    void OnWheel(float amount);
    void OnBackgroundLayoutReshaped(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta);
    void OnContentLayoutChanged();
};

} // namespace game
