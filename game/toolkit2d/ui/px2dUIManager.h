#pragma once
// px2dUIManager: the one behaviour that turns the frame's mouse or touches
// into UI item events. Each frame it ticks the UI clock, orders the
// registered UI cameras by depth (highest first), finds the item under each
// pointer (the first camera whose pick finds any collider decides; a
// collider without an item blocks the cameras below it), drives the items'
// press, lift, click, release and hover, and raises AnyPressBegan,
// InputProcessed and WheelScrolled, in that order, for the controls.
//
// Single-pointer mode follows one touch (a began touch wins) or the mouse
// (finger 9999) and tracks hover until the first touch is seen; multi-touch
// mode follows up to five touches and has no hover.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUICamera.h"
#include "game/toolkit2d/ui/px2dUIPointerState.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/RaycastHit.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dUIItem;

class px2dUICameraComparison final : public pravik::DelegateOf<int32_t(px2dUICamera*, px2dUICamera*)>
{
    PRAVIK_OBJECT(px2dUICameraComparison, pravik::DelegateOf<int32_t(px2dUICamera*, px2dUICamera*)>)
};

class px2dUIManager final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIManager, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kTouchSlots = 5;

    void Ctor();

    // The stored manager, else one found in the scene, else a new one.
    static px2dUIManager* get_Instance();
    // The stored manager or null; nothing is made.
    static px2dUIManager* ExistingInstance() { return instance; }

    static void AddCamera(px2dUICamera* camera);
    static void RemoveCamera(px2dUICamera* camera);
    static System::Collections::Generic::List<px2dUICamera*>* RegisteredCameras();

    void SetInputActive(bool value);
    bool IsInputActive() { return inputActive; }
    void SetMultiTouch(bool value);
    bool IsMultiTouch() { return multiTouch; }
    // Single pointer: the pressed item. Multi-touch: the item pressed most
    // recently that is still held.
    px2dUIItem* HeldItem();
    pravik::Array<px2dUIItem*>* HitItemsBySlot() { return slotHits; }
    TavroEngine::Camera* get_LegacyCamera() { return legacyCamera; }
    void set_LegacyCamera(TavroEngine::Camera* value) { legacyCamera = value; }

    // The first registered camera whose effective mask holds the object's
    // layer; none: an error naming the object, and null.
    TavroEngine::Camera* CameraForObject(TavroEngine::GameObject* gameObject);
    // Every pressed item inside `item` loses its press without a click.
    void CancelChildPresses(px2dUIItem* item);

    // The item under a screen position, or null.
    px2dUIItem* PickItem(TavroEngine::Vector2 screenPosition);
    void RebuildCameraOrder();

    void add_AnyPressBegan(System::Action* handler) { pravik::EventAdd(AnyPressBegan, handler); }
    void remove_AnyPressBegan(System::Action* handler) { pravik::EventRemove(AnyPressBegan, handler); }
    void add_InputProcessed(System::Action* handler) { pravik::EventAdd(InputProcessed, handler); }
    void remove_InputProcessed(System::Action* handler) { pravik::EventRemove(InputProcessed, handler); }
    void add_WheelScrolled(System::ActionOf<float>* handler) { pravik::EventAdd(WheelScrolled, handler); }
    void remove_WheelScrolled(System::ActionOf<float>* handler)
    {
        pravik::EventRemove(WheelScrolled, handler);
    }

    // Engine messages.
    void Awake();
    void OnEnable() { ApplyHoverSetting(); }
    void Start();
    void Update();

    // The hover rule of the initialisation: hover polling is off for good
    // when the design switch says so.
    void ApplyHoverSetting();

    static constexpr const char* kObjectName = "px2dUIManager";
    static constexpr const char* kWheelAxisName = "Mouse ScrollWheel";
    static constexpr const char* kChildrenText =
        "The UI manager's game object has children; it is kept across scene loads with them";
    static constexpr const char* kDuplicateText = "A second UI manager removes itself; the first one stays";
    static constexpr const char* kLegacyCameraText = "The UI manager's legacy camera becomes a px2dUICamera";
    static constexpr const char* kNoCamerasText = "No px2dUICamera is registered: UI items cannot be picked";
    static constexpr const char* kNoCameraForObjectText = "No px2dUICamera draws the layer of ";

    TavroEngine::Camera* legacyCamera;
    System::Collections::Generic::List<px2dUICamera*>* cameraOrder;
    TavroEngine::LayerMask defaultRaycastMask;
    bool inputActive;
    bool trackHover;
    px2dUIItem* heldItem;
    px2dUIItem* hoveredItem;
    px2dUIPointerState heldSample;
    bool hoverPolling;
    bool multiTouch;
    pravik::Array<px2dUIPointerState>* touchSamples;
    System::Collections::Generic::List<px2dUIItem*>* heldItems;
    pravik::Array<px2dUIItem*>* slotHits;
    int32_t sampleCount;
    TavroEngine::Vector2 downMousePosition;
    px2dUIPointerState beganSample;
    px2dUIPointerState continuingSample;
    px2dUIPointerState chosenSample;
    px2dUIItem* hitItem;
    TavroEngine::Ray lastRay;
    TavroEngine::RaycastHit lastRayHit;

    System::Action* AnyPressBegan;
    System::Action* InputProcessed;
    System::ActionOf<float>* WheelScrolled;

    static px2dUIManager* instance;
    static System::Collections::Generic::List<px2dUICamera*>* registeredCameras;
    static px2dUICameraComparison* s_DepthComparison;

private:
    void SinglePointerPass();
    void MultiTouchPass();
    void ReadWheel();
    void AdoptLegacyCamera(TavroEngine::Camera* camera);
    // The mouse's continuing sample: ended when released this frame, else
    // stationary or moved by the delta.
    px2dUIPointerState ContinuingMouseSample(TavroEngine::Vector2 mouse, TavroEngine::Vector2 delta);
    static int32_t CompareDepths(px2dUICamera* a, px2dUICamera* b);
};

} // namespace game
