/*
 * Runs the UI input frame. Update ticks the clock, sorts the cameras into cameraOrder, and runs
 * either SinglePointerPass or MultiTouchPass, which turn touches or the mouse into samples, pick
 * an item for each through PickItem and pass the result to the held items. Single mode keeps its
 * press in heldItem and heldSample, multi-touch mode in the heldItems list, so a change of mode
 * must release the old presses first. Switching input off reuses the same passes: with no samples
 * to feed them, they let go of whatever is held. Cameras live in a static list, so they can
 * register before a manager exists.
 */
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "game/plugins/Live.h"

#include "game/toolkit2d/ui/px2dUIClock.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/Physics2D.h"

namespace game
{

namespace
{
using System::Collections::Generic::List;
using TavroEngine::Camera;
using TavroEngine::Debug;
using TavroEngine::Input;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Phase numbers carried by px2dUIPointerState. The passes compare samples made from touches with
// these same values, and handle anything that is neither began nor ended as a press that goes on.
constexpr int32_t kBegan = 0;
constexpr int32_t kMoved = 1;
constexpr int32_t kStationary = 2;
constexpr int32_t kEnded = 3;

// Raises an event that may have no handlers, in which case its delegate is null.
void Raise(System::Action* handlers)
{
    if (handlers != nullptr)
        handlers->Invoke();
}

// Entries flagged kFieldNotSerialized are run-time state: the held and hovered items, the samples,
// the pick results and the events. The unflagged instance fields are the settings: legacyCamera,
// defaultRaycastMask, inputActive, trackHover and multiTouch.
pravik::FieldInfo kManagerFields[] = {
    PRAVIK_FIELD(px2dUIManager, legacyCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIManager, cameraOrder, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, defaultRaycastMask, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIManager, inputActive, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIManager, trackHover, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIManager, heldItem, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, hoveredItem, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, heldSample, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, hoverPolling, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, multiTouch, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIManager, touchSamples, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, heldItems, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, slotHits, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, sampleCount, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, downMousePosition, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, beganSample, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, continuingSample, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, chosenSample, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, hitItem, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, lastRay, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, lastRayHit, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, AnyPressBegan, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, InputProcessed, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dUIManager, WheelScrolled, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_STATIC_FIELD(px2dUIManager, instance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dUIManager, registeredCameras, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dUIManager, s_DepthComparison, pravik::kFieldPrivate),
};
pravik::MethodInfo kManagerMethods[] = {
    PRAVIK_CTOR(px2dUIManager, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(px2dUIManager, ExistingInstance, kStaticMethod),
    PRAVIK_METHOD(px2dUIManager, AddCamera, kStaticMethod),
    PRAVIK_METHOD(px2dUIManager, RemoveCamera, kStaticMethod),
    PRAVIK_METHOD(px2dUIManager, SetInputActive, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, IsInputActive, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, SetMultiTouch, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, IsMultiTouch, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, HeldItem, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, HitItemsBySlot, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, get_LegacyCamera, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, set_LegacyCamera, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, CameraForObject, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, CancelChildPresses, kPublicMethod),
    PRAVIK_METHOD(px2dUIManager, add_AnyPressBegan, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, remove_AnyPressBegan, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, add_InputProcessed, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, remove_InputProcessed, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, add_WheelScrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, remove_WheelScrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIManager, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dUIManager, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIManager, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIManager, Update, kPrivateMethod),
    PRAVIK_METHOD(px2dUIManager, ApplyHoverSetting, kPublicMethod),
};
} // namespace

// Three-way comparison of two cameras: a negative result puts the first one ahead in cameraOrder.
PRAVIK_DEFINE_CLASS(px2dUICameraComparison, {.image = kGameImage, .name = "px2dUICameraComparison"});
PRAVIK_DEFINE_CLASS(px2dUIManager, {.image = kGameImage,
                                    .name = "px2dUIManager",
                                    .fields = kManagerFields,
                                    .methods = kManagerMethods});

// Shared by all managers. instance is stored by Awake or get_Instance; the other two are made on
// first use, so each access has to go through the code that creates them.
px2dUIManager* px2dUIManager::instance = nullptr;
List<px2dUICamera*>* px2dUIManager::registeredCameras = nullptr;
px2dUICameraComparison* px2dUIManager::s_DepthComparison = nullptr;

void px2dUIManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    cameraOrder = pravik::New<List<px2dUICamera*>>();
    // All bits set, so a camera adopted from legacyCamera starts with every layer in its mask.
    defaultRaycastMask = TavroEngine::LayerMask{-1};
    inputActive = true;
    trackHover = true;
    // Nothing in this class sets hoverPolling to true again after this line; ApplyHoverSetting and
    // the first touch seen in single-pointer mode both clear it.
    hoverPolling = true;
    touchSamples = pravik::Array<px2dUIPointerState>::New(kTouchSlots);
    heldItems = pravik::New<List<px2dUIItem*>>();
    slotHits = pravik::Array<px2dUIItem*>::New(kTouchSlots);
}

// Tests with Live and not with a plain null check, because a destroyed manager leaves a stale
// pointer in instance. Each step runs only if the one before it found nothing, so the scene search
// is not repeated while the stored manager lives.
px2dUIManager* px2dUIManager::get_Instance()
{
    if (Live(instance))
        return instance;
    instance = Object::FindObjectOfType<px2dUIManager>();
    if (Live(instance))
        return instance;
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New(kObjectName));
    instance = holder->AddComponent<px2dUIManager>();
    return instance;
}

List<px2dUICamera*>* px2dUIManager::RegisteredCameras()
{
    if (registeredCameras == nullptr)
        registeredCameras = pravik::New<List<px2dUICamera*>>();
    return registeredCameras;
}

// Duplicates are not filtered, and RemoveCamera drops just the first match, so each add needs
// exactly one remove.
void px2dUIManager::AddCamera(px2dUICamera* camera)
{
    RegisteredCameras()->Add(camera);
}

void px2dUIManager::RemoveCamera(px2dUICamera* camera)
{
    List<px2dUICamera*>* cameras = RegisteredCameras();
    // By reference: a camera being destroyed already compares equal to null.
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
        if (cameras->get_Item(i) == camera)
        {
            cameras->RemoveAt(i);
            return;
        }
}

// ---- life cycle

void px2dUIManager::Awake()
{
    if (!Live(instance))
    {
        instance = this;
        if (get_transform()->get_childCount() > 0)
            Debug::LogError(System::String::New(kChildrenText));
        // Surviving a scene load has meaning only in play mode, hence the check.
        if (TavroEngine::Application::get_isPlaying())
            Object::DontDestroyOnLoad(get_gameObject());
    }
    else if (instance != this)
    {
        Debug::Log(System::String::New(kDuplicateText));
        // The duplicate passes its legacy camera to the surviving manager, which applies its own
        // defaultRaycastMask. Clearing the field afterwards keeps the duplicate from adopting the
        // camera a second time in Start.
        if (Live(legacyCamera))
        {
            instance->AdoptLegacyCamera(legacyCamera);
            legacyCamera = nullptr;
        }
        // Removes this component alone, not its game object. The return also keeps a late
        // duplicate from resetting the clock that the first manager is already running on.
        Object::Destroy(this);
        return;
    }
    px2dUIClock::Reset();
    ApplyHoverSetting();
}

// Works in one direction: it can clear hoverPolling but not restore it, so setting trackHover back
// to true at run time does not bring hover back.
void px2dUIManager::ApplyHoverSetting()
{
    if (!trackHover)
        hoverPolling = false;
}

void px2dUIManager::Start()
{
    // Adoption comes before the count below, so that a camera registered in the course of it is
    // counted and the error is not logged.
    if (Live(legacyCamera))
    {
        Debug::Log(System::String::New(kLegacyCameraText));
        AdoptLegacyCamera(legacyCamera);
        legacyCamera = nullptr;
    }
    if (RegisteredCameras()->get_Count() == 0)
        Debug::LogError(System::String::New(kNoCamerasText));
}

// A camera that already has a px2dUICamera is left as it is, with its own mask; only a newly added
// component receives defaultRaycastMask.
void px2dUIManager::AdoptLegacyCamera(Camera* camera)
{
    TavroEngine::GameObject* holder = camera->get_gameObject();
    if (Live(holder->GetComponent<px2dUICamera>()))
        return;
    px2dUICamera* added = holder->AddComponent<px2dUICamera>();
    added->SetRaycastMask(defaultRaycastMask);
}

// ---- the frame

void px2dUIManager::Update()
{
    // The clock ticks even while input is off, so UI time goes on. The events further down are not
    // raised in that state.
    px2dUIClock::Tick();
    if (!inputActive)
        return;
    // Must precede the pass, since PickItem walks cameraOrder and not the registered list.
    RebuildCameraOrder();
    if (multiTouch)
        MultiTouchPass();
    else
        SinglePointerPass();
    Raise(InputProcessed);
    ReadWheel();
}

// With no listener the axis is not read at all, and a wheel at rest raises nothing, so handlers
// can count on a non-zero amount.
void px2dUIManager::ReadWheel()
{
    if (WheelScrolled == nullptr)
        return;
    float amount = Input::GetAxis(System::String::New(kWheelAxisName));
    if (amount != 0.0f)
        WheelScrolled->Invoke(amount);
}

int32_t px2dUIManager::CompareDepths(px2dUICamera* a, px2dUICamera* b)
{
    // The second camera's depth compared with the first's: higher depth first.
    float first = a->ViewCamera()->get_depth();
    float second = b->ViewCamera()->get_depth();
    // Depths 5 and 1 give -1, so the camera of depth 5 is asked first. Equal depths give 0.
    return second < first ? -1 : (second > first ? 1 : 0);
}

// Refills cameraOrder from the registered cameras, leaving out destroyed ones because
// CompareDepths reads each camera's depth. The delegate is made once and kept, so no new one is
// needed each frame.
void px2dUIManager::RebuildCameraOrder()
{
    if (s_DepthComparison == nullptr)
        s_DepthComparison = pravik::NewDelegate<px2dUICameraComparison, &px2dUIManager::CompareDepths>();
    cameraOrder->Clear();
    List<px2dUICamera*>* cameras = RegisteredCameras();
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
    {
        px2dUICamera* camera = cameras->get_Item(i);
        if (Live(camera))
            cameraOrder->Add(camera);
    }
    px2dUICameraComparison* comparison = s_DepthComparison;
    // Sort wants a "comes before" test. Using < 0 makes equal depths answer false both ways, which
    // a valid ordering needs; <= 0 would break it.
    cameraOrder->Sort([comparison](px2dUICamera* a, px2dUICamera* b)
                      { return comparison->Invoke(a, b) < 0; });
}

// Asks the cameras in cameraOrder as last rebuilt, so a caller outside Update gets an outdated
// order unless it calls RebuildCameraOrder first. Each camera is tested in its own pick mode and
// with its own mask; one with any other mode is passed over.
px2dUIItem* px2dUIManager::PickItem(Vector2 screenPosition)
{
    const Vector3 screen(screenPosition.x, screenPosition.y, 0.0f);
    for (int32_t i = 0; i < cameraOrder->get_Count(); ++i)
    {
        px2dUICamera* camera = cameraOrder->get_Item(i);
        Camera* view = camera->ViewCamera();
        const int32_t mask = camera->EffectiveMask().m_Mask;
        switch (camera->PickMode())
        {
        case px2dUIPickMode::Point2D:
        {
            Vector3 world = view->ScreenToWorldPoint(screen);
            TavroEngine::Collider2D* found =
                TavroEngine::Physics2D::OverlapPoint(Vector2(world.x, world.y), mask);
            // Returns even if GetComponent finds no item: the topmost collider settles the pick,
            // and null then means blocked, not try the next camera.
            if (Live(found))
                return found->GetComponent<px2dUIItem>();
            break;
        }
        case px2dUIPickMode::Ray3D:
        {
            // lastRay and lastRayHit are overwritten by each Ray3D camera tried, so after a pick
            // they describe the last such camera. The reach is the distance between the clip
            // planes: near 1 and far 100 give 99.
            lastRay = view->ScreenPointToRay(screen);
            const float reach = view->get_farClipPlane() - view->get_nearClipPlane();
            if (TavroEngine::Physics::Raycast(lastRay, lastRayHit, reach, mask))
                return lastRayHit.get_collider()->GetComponent<px2dUIItem>();
            break;
        }
        default:
            break;
        }
    }
    return nullptr;
}

// Release is tested before movement, so a button let go without any motion still yields an ended
// sample and not a stationary one.
px2dUIPointerState px2dUIManager::ContinuingMouseSample(Vector2 mouse, Vector2 delta)
{
    int32_t phase = kMoved;
    if (Input::GetMouseButtonUp(0))
        phase = kEnded;
    else if (Vector2::op_Equality(delta, Vector2::get_zero()))
        phase = kStationary;
    return px2dUIPointerState(phase, px2dUIPointerState::kMouseFingerId, mouse, delta,
                              px2dUIClock::DeltaTime());
}

// Works in four steps: choose one sample, apply it to the held item, release a press that has lost
// its pointer, then update hover. inputActive is tested again here because SetInputActive calls
// this with input off, when only the releasing steps should act.
void px2dUIManager::SinglePointerPass()
{
    beganSample = px2dUIPointerState{};
    continuingSample = px2dUIPointerState{};
    chosenSample = px2dUIPointerState{};
    hitItem = nullptr;
    bool pointerActive = false;
    bool pressBegan = false;

    if (inputActive)
    {
        bool chosen = false;
        const int32_t touchCount = Input::get_touchCount();
        if (touchCount >= 1)
        {
            bool haveBegan = false;
            bool haveContinuing = false;
            // If several touches begin in one frame, the one with the highest index stays in
            // beganSample. A touch that neither begins nor belongs to the held press is ignored.
            for (int32_t i = 0; i < touchCount; ++i)
            {
                TavroEngine::Touch touch = Input::GetTouch(i);
                if (touch.get_phase() == TavroEngine::TouchPhase::Began)
                {
                    beganSample = px2dUIPointerState::FromTouch(touch);
                    haveBegan = true;
                }
                else if (Live(heldItem) && touch.get_fingerId() == heldSample.fingerId)
                {
                    continuingSample = px2dUIPointerState::FromTouch(touch);
                    haveContinuing = true;
                }
            }
            hoverPolling = false;
            // A new touch takes over from the held one. If finger 0 holds a button and finger 1
            // lands elsewhere, the button's press ends below and heldSample takes finger 1, so
            // finger 0 no longer matches.
            if (haveBegan)
            {
                chosenSample = beganSample;
                pressBegan = true;
                chosen = true;
            }
            else if (haveContinuing)
            {
                chosenSample = continuingSample;
                chosen = true;
            }
        }
        else
        {
            const Vector3 mouse3 = Input::get_mousePosition();
            const Vector2 mouse(mouse3.x, mouse3.y);
            if (Input::GetMouseButtonDown(0))
            {
                beganSample = px2dUIPointerState(kBegan, px2dUIPointerState::kMouseFingerId, mouse,
                                                 Vector2::get_zero(), 0.0f);
                chosenSample = beganSample;
                pressBegan = true;
                chosen = true;
            }
            else if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))
            {
                // heldSample is written only when a press begins, so this is the offset from the
                // press point, not from the last frame, and it is measured backwards: pressed at
                // (100, 50) and now at (110, 50), the delta is (-10, 0).
                const Vector2 delta = Live(heldItem) ? heldSample.position - mouse : Vector2::get_zero();
                continuingSample = ContinuingMouseSample(mouse, delta);
                chosenSample = continuingSample;
                chosen = true;
            }
        }

        if (chosen)
        {
            pointerActive = true;
            hitItem = PickItem(chosenSample.position);
            if (chosenSample.phase == kBegan)
            {
                // A press can begin while another is still held, for example with a second finger.
                // The old item is told what the pointer is over and, unless it is that same item,
                // ended before the new press starts.
                if (Live(heldItem))
                {
                    heldItem->PointerMovedTo(hitItem);
                    if (heldItem != hitItem)
                    {
                        heldItem->EndPress();
                        heldItem = nullptr;
                    }
                    else
                        heldSample = chosenSample;
                }
                if (Live(hitItem))
                    hitItem->BeginPress(chosenSample, nullptr);
                // Stored after BeginPress returns, so code running inside that call does not yet
                // get a newly pressed item from HeldItem. A press that hits nothing stores null
                // here.
                heldItem = hitItem;
                heldSample = chosenSample;
            }
            else if (chosenSample.phase == kEnded)
            {
                if (Live(heldItem))
                {
                    // The order matters: the item first learns what lies under the pointer, then
                    // gets the final sample, and only then ends, so EndPress works from the state
                    // at the moment of release.
                    heldItem->PointerMovedTo(hitItem);
                    heldItem->TrackPointer(chosenSample);
                    heldItem->EndPress();
                    heldItem = nullptr;
                }
            }
            else if (Live(heldItem))
            {
                heldItem->PointerMovedTo(hitItem);
                heldItem->TrackPointer(chosenSample);
            }
        }
    }

    // Reached when the held pointer gives no sample this frame, as when its touch has vanished or
    // input was switched off. Moving the pointer to nothing before EndPress tells the item that it
    // was not released over itself.
    if (!pointerActive && Live(heldItem))
    {
        heldItem->PointerMovedTo(nullptr);
        heldItem->EndPress();
        heldItem = nullptr;
    }

    if (hoverPolling)
    {
        if (inputActive)
        {
            // Picks for hover only if no pointer was handled and the button is up. While the
            // button is down hitItem is cleared, which ends hover. On the release frame the button
            // is up but pointerActive is true, so the item picked for the release is reused and
            // can be hovered at once.
            if (!pointerActive && !Live(hitItem) && !Input::GetMouseButton(0))
            {
                const Vector3 mouse = Input::get_mousePosition();
                hitItem = PickItem(Vector2(mouse.x, mouse.y));
            }
            else if (Input::GetMouseButton(0))
                hitItem = nullptr;
        }
        if (Live(hitItem) && hitItem->IsHoverAware())
        {
            // EnterHover receives the previously hovered item. If it returns false, the manager
            // tells that item itself that hover has left it.
            const bool entered = hitItem->EnterHover(hoveredItem);
            if (!entered && Live(hoveredItem))
                hoveredItem->LeaveHover(hitItem);
            hoveredItem = hitItem;
        }
        else if (Live(hoveredItem))
            hoveredItem->LeaveHover(nullptr);
    }

    // Depends on the pointer and not on an item, so a press on empty space counts too. Raised
    // last, when heldItem is already up to date for the handlers.
    if (pressBegan)
        Raise(AnyPressBegan);
}

// Gathers up to kTouchSlots samples, picks an item for each, updates the held items by finger id
// and then starts new presses. With input off there are no samples, so every live held item finds
// no finger and is released.
void px2dUIManager::MultiTouchPass()
{
    sampleCount = 0;
    bool pressBegan = false;
    px2dUIPointerState* samples = touchSamples->Data();
    if (inputActive)
    {
        const int32_t touchCount = Input::get_touchCount();
        if (touchCount >= 1)
        {
            // Touches beyond the fifth are dropped. A held item whose finger is among those
            // dropped is treated below as having lost its pointer.
            for (int32_t i = 0; i < touchCount && sampleCount < kTouchSlots; ++i)
                samples[sampleCount++] = px2dUIPointerState::FromTouch(Input::GetTouch(i));
        }
        else
        {
            const Vector3 mouse3 = Input::get_mousePosition();
            const Vector2 mouse(mouse3.x, mouse3.y);
            if (Input::GetMouseButtonDown(0))
            {
                samples[sampleCount++] = px2dUIPointerState(kBegan, px2dUIPointerState::kMouseFingerId, mouse,
                                                            Vector2::get_zero(), 0.0f);
                // Kept as the origin for later deltas, which, as in single-pointer mode, run from
                // the current position back to the press point.
                downMousePosition = mouse;
            }
            else if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))
                samples[sampleCount++] = ContinuingMouseSample(mouse, downMousePosition - mouse);
        }
        // slotHits runs parallel to touchSamples: index i in both is the same pointer. Only the
        // first sampleCount entries belong to this frame.
        for (int32_t i = 0; i < sampleCount; ++i)
            slotHits->Data()[i] = PickItem(samples[i].position);
    }

    // The count is read again each step: handlers may change the list.
    for (int32_t i = 0; i < heldItems->get_Count();)
    {
        px2dUIItem* item = heldItems->get_Item(i);
        if (!Live(item))
        {
            ++i;
            continue;
        }
        // Held items are matched by finger id, not by slot, since a finger's slot can change when
        // another one lifts.
        int32_t found = -1;
        for (int32_t j = 0; j < sampleCount && found < 0; ++j)
            if (samples[j].fingerId == item->Pointer().fingerId)
                found = j;
        if (found < 0)
        {
            item->PointerMovedTo(nullptr);
            item->EndPress();
            // i stays put after a removal because the next item slides into its place: with three
            // items held, removing index 1 moves the third to index 1.
            heldItems->RemoveAt(i);
            continue;
        }
        px2dUIItem* over = slotHits->Data()[found];
        const px2dUIPointerState sample = samples[found];
        // The finger of a held item is reported as beginning again, so the end of its earlier
        // press was not seen. The item is released unless the new press is on it as well.
        if (sample.phase == kBegan)
        {
            item->PointerMovedTo(over);
            if (item != over)
            {
                item->EndPress();
                heldItems->RemoveAt(i);
                continue;
            }
        }
        else if (sample.phase == kEnded)
        {
            item->PointerMovedTo(over);
            item->TrackPointer(sample);
            item->EndPress();
            heldItems->RemoveAt(i);
            continue;
        }
        else
        {
            item->PointerMovedTo(over);
            item->TrackPointer(sample);
        }
        ++i;
    }

    // New presses start after the held items are settled, so a fresh press is not processed as a
    // held one in the same frame. An item joins heldItems only if BeginPress accepts it.
    for (int32_t i = 0; i < sampleCount; ++i)
    {
        if (samples[i].phase != kBegan)
            continue;
        pressBegan = true;
        px2dUIItem* hit = slotHits->Data()[i];
        if (Live(hit) && hit->BeginPress(samples[i], nullptr))
            heldItems->Add(hit);
    }
    if (pressBegan)
        Raise(AnyPressBegan);
}

// ---- switches and queries

void px2dUIManager::SetInputActive(bool value)
{
    // Only the change from on to off has work to do; the other cases just store the value.
    if (!inputActive || value)
    {
        inputActive = value;
        return;
    }
    RebuildCameraOrder();
    // Must be cleared before the pass, which would otherwise read real input. The pass then
    // releases presses, and in single-pointer mode ends hover. Update could not do this later,
    // since it returns early while input is off.
    inputActive = false;
    if (multiTouch)
        MultiTouchPass();
    else
        SinglePointerPass();
}

void px2dUIManager::SetMultiTouch(bool value)
{
    if (value != multiTouch && inputActive)
    {
        // Releases presses while multiTouch still names the old mode. After the flip, the other
        // pass would look in the other store and leave them held. With input already off there is
        // nothing to release, so the flag is simply stored.
        SetInputActive(false);
        multiTouch = value;
        inputActive = true;
        return;
    }
    multiTouch = value;
}

// New presses are appended to heldItems, so the scan from the end meets the latest first and skips
// destroyed items.
px2dUIItem* px2dUIManager::HeldItem()
{
    if (!multiTouch)
        return heldItem;
    // The latest press still held (the last of the five slots says nothing
    // about which pointer holds what).
    for (int32_t i = heldItems->get_Count() - 1; i >= 0; --i)
        if (Live(heldItems->get_Item(i)))
            return heldItems->get_Item(i);
    return nullptr;
}

Camera* px2dUIManager::CameraForObject(TavroEngine::GameObject* gameObject)
{
    // Layer 5 gives bit 32. The shift is done unsigned because layer 31 reaches the sign bit.
    const int32_t layerBit = int32_t(1u << uint32_t(gameObject->get_layer()));
    List<px2dUICamera*>* cameras = RegisteredCameras();
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
    {
        px2dUICamera* camera = cameras->get_Item(i);
        if (Live(camera) && (camera->EffectiveMask().m_Mask & layerBit) != 0)
            return camera->ViewCamera();
    }
    Debug::LogError(
        System::String::Concat(System::String::New(kNoCameraForObjectText), gameObject->get_name()));
    return nullptr;
}

// Tells each affected child that the pointer is now over the ancestor. The press is not ended here
// and heldItem stays set; EndPress still comes from the passes.
void px2dUIManager::CancelChildPresses(px2dUIItem* item)
{
    if (multiTouch)
    {
        for (int32_t i = 0; i < kTouchSlots; ++i)
        {
            px2dUIItem* slot = slotHits->Data()[i];
            if (Live(slot) && item->IsAncestorOf(slot))
                slot->PointerMovedTo(item);
        }
    }
    else if (Live(heldItem) && item->IsAncestorOf(heldItem))
        heldItem->PointerMovedTo(item);
}

} // namespace game
