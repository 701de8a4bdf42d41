/*
 * Turns UIKit touch events into the per-frame touches, emulated mouse input and acceleration
 * samples that the engine reads. Between frames, the event functions fold changed touches into the
 * slots of g_State. UpdateTouchesForFrame then settles the phases, copies the bound slots to a
 * published list, advances the frame counter, frees ended slots and drives the mouse from that
 * list. Readers get the published copy, which events do not alter. InitTouchInput has to run
 * first, because it numbers the fingers. The touch slots have no lock and belong to one thread,
 * while acceleration samples are guarded by a mutex.
 */
#include "platform-ios/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <set>

#include "platform-ios/TavroShell.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitTouch.h"
#include "platform/uikit/UIKitView.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/settings/InputKeyNames.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"

namespace
{
// The program is built without the stylus details switch: plain locations.
constexpr bool kStylusTouchDetails = false;

// Follows one native touch from its first event until the frame that publishes its end.
struct TouchSlot
{
    Touch touch;
    UIKitTouch* nativeTouch; // retained; null when the slot is free
    uint32_t lastUpdateFrame;
    float lastTimestamp;  // seconds, never negative
    int32_t pendingPhase; // an end phase held back to the next frame, or 0
};

using ViewSet = std::set<UIKitView*, std::less<UIKitView*>, LabelAllocator<UIKitView*, kMemInput>>;

// Touches are kept twice: slots takes the events as they come, and published is what the engine
// reads. Each side holds its own reference to the native touch, so freeing a slot leaves the
// published copy valid.
struct TouchState
{
    TouchSlot slots[kMaxTouchCount] = {};
    // One past the highest bound slot. Free slots can lie below it, so a loop up to this limit
    // still has to check nativeTouch.
    uint32_t activeSlotLimit = 0;
    TouchSlot published[kMaxTouchCount] = {};
    uint32_t publishedCount = 0;
    // Written by the main thread only; the accelerometer thread reads it.
    std::atomic<uint32_t> touchFrame{1};
    // Both view sets hold bare pointers without a reference, so a view has to be unregistered
    // before it is destroyed.
    ViewSet ignoredViews;
    ViewSet gameViews;
    int forceTouchCapable = -1; // unknown until the first non-stylus touch

    // The accelerometer queue and its last sample, under the mutex.
    Mutex accelerationMutex;
    dynamic_array<AccelerationEvent> accelerationEvents{kMemInput};
    float lastAcceleration[3] = {0, 0, 0};
    // Negative until a sample has come; the first sample then gets a deltaTime of 0.
    double lastAccelerationTime = -1.0;
    uint32_t lastAccelerationFrame = 0;

    MotionValues motion;

    // Mouse emulation.
    uint32_t previousActiveTouches = 0;
    float previousMousePosition[2] = {0, 0};
    bool previousPressed[2] = {false, false};

    ~TouchState()
    {
        for (TouchSlot& slot : slots)
            if (slot.nativeTouch != nullptr)
                slot.nativeTouch->Release();
        for (TouchSlot& slot : published)
            if (slot.nativeTouch != nullptr)
                slot.nativeTouch->Release();
    }
};

TouchState g_State;

bool IsEndPhase(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

void ScreenSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManager();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// A point of the target view in screen pixels, bottom-left origin.
void ToScreen(const UIKitView* view, double x, double y, float& outX, float& outY)
{
    float width, height;
    ScreenSize(width, height);
    const UIKitRect bounds = view != nullptr ? view->Bounds() : UIKitRect();
    // An empty side counts as 1, which avoids a division by zero.
    const double boundsWidth = bounds.width != 0.0 ? bounds.width : 1.0;
    const double boundsHeight = bounds.height != 0.0 ? bounds.height : 1.0;
    // On a screen 800 pixels high, y = 100 in a view 400 points high gives 800 * (1 - 0.25) = 600,
    // counted from the bottom.
    outX = float(double(width) * (x / boundsWidth));
    outY = float(double(height) * (1.0 - y / boundsHeight));
}

bool ForceTouchCapable()
{
    // No device here reports force touch through its trait collection.
    if (g_State.forceTouchCapable < 0)
        g_State.forceTouchCapable = 0;
    return g_State.forceTouchCapable != 0;
}

// Passes over a slot whose touch has an end held back or has ended in this frame. If the same
// touch object starts again, it gets another slot and does not overwrite an end the engine has yet
// to see.
TouchSlot* FindSlot(UIKitTouch* touch, uint32_t frame)
{
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch != touch || IsEndPhase(slot.pendingPhase))
            continue;
        if (slot.lastUpdateFrame < frame || !IsEndPhase(slot.touch.phase))
            return &slot;
    }
    return nullptr;
}

// Takes the lowest free slot, so finger numbers stay small and are used again. The reference keeps
// the touch alive, and with it the address that FindSlot compares. Returns null when all slots are
// bound.
TouchSlot* BindFreeSlot(UIKitTouch* touch)
{
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch != nullptr)
            continue;
        touch->Retain();
        slot.nativeTouch = touch;
        g_State.activeSlotLimit = std::max(g_State.activeSlotLimit, i + 1);
        return &slot;
    }
    return nullptr;
}

// Starts a new record in the slot: the deltas return to 0 so that the frame's events can add up,
// and force becomes 1 of 1 for touches that report none. The native touch, finger number and last
// timestamp stay.
void ResetSlotForEvent(TouchSlot& slot, int32_t phase)
{
    slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
    slot.touch.deltaTime = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingPhase = 0;
    slot.touch.force = slot.touch.maximumPossibleForce = 1.0f;
    slot.touch.altitudeAngle = slot.touch.azimuthAngle = 0.0f;
}

void FoldTouch(UIKitTouch* touch, uint32_t frame)
{
    if (g_State.ignoredViews.count(touch->View()) != 0)
        return;
    TouchSlot* slot = FindSlot(touch, frame);
    if (slot == nullptr)
        slot = BindFreeSlot(touch);
    if (slot == nullptr)
    {
        ReportMessage("Out of free touches!", 0, "", 157, kLogModeError, 0);
        return;
    }
    // A touch on a registered game view is measured in the shell's game view. Others use their own
    // view, which also serves when the shell has no game view.
    UIKitView* target =
        g_State.gameViews.count(touch->View()) != 0 ? TavroGetShell().GetGameView() : touch->View();
    if (target == nullptr)
        target = touch->View();

    const int32_t phase = touch->Phase();
    if (phase == kTouchBegan)
    {
        // Set ahead of the difference taken further down, so that a new touch starts with a
        // deltaTime of 0.
        slot->lastTimestamp = float(touch->Timestamp());
        ResetSlotForEvent(*slot, phase);
    }
    else if (slot->lastUpdateFrame < frame)
        ResetSlotForEvent(*slot, phase);
    else if (IsEndPhase(phase))
    {
        // A quick tap must not lose its beginning. If it begins and ends in frame 7, the slot
        // stays kTouchBegan with the end held back; UpdateTouchesForFrame publishes the beginning
        // in frame 7 and the end in frame 8.
        if (slot->touch.phase == kTouchBegan)
            slot->pendingPhase = phase;
        else
            slot->touch.phase = phase;
    }
    else if (phase == kTouchMoved && slot->touch.phase == kTouchStationary)
        slot->touch.phase = kTouchMoved;

    if (UIKitSystemVersionAtLeast(9, 0))
        slot->touch.type = touch->Type();

    double x, y, previousX, previousY;
    // Stylus details would take the precise locations and the angles; this
    // build has them switched off.
    static_assert(!kStylusTouchDetails, "precise stylus locations are not built");
    touch->LocationInView(target, x, y);
    touch->PreviousLocationInView(target, previousX, previousY);
    slot->touch.viewPosition[0] = float(x);
    slot->touch.viewPosition[1] = float(y);
    float screenX, screenY, previousScreenX, previousScreenY;
    ToScreen(target, x, y, screenX, screenY);
    ToScreen(target, previousX, previousY, previousScreenX, previousScreenY);
    slot->touch.position[0] = screenX;
    slot->touch.position[1] = screenY;
    // Adds up over the events of a frame: moves of 3 and then 5 pixels give 8.
    slot->touch.deltaPosition[0] += screenX - previousScreenX;
    slot->touch.deltaPosition[1] += screenY - previousScreenY;

    if (UIKitSystemVersionAtLeast(8, 0))
    {
        slot->touch.majorRadius = float(touch->MajorRadius());
        slot->touch.majorRadiusTolerance = float(touch->MajorRadiusTolerance());
    }
    slot->touch.tapCount = touch->TapCount();
    const float timestamp = float(touch->Timestamp());
    // Timestamps 2.00, 2.02 and 2.05 within a frame add up to 0.05. One that lies before the last
    // adds 0 instead of counting backwards.
    slot->touch.deltaTime += std::max(0.0f, timestamp - slot->lastTimestamp);
    slot->lastTimestamp = timestamp;
    slot->lastUpdateFrame = frame;

    if (slot->touch.type == kTouchTypeStylus || ForceTouchCapable())
    {
        slot->touch.force = float(touch->Force());
        slot->touch.maximumPossibleForce = float(touch->MaximumPossibleForce());
    }
    slot->touch.deltaTime = std::max(0.0f, slot->touch.deltaTime);
    slot->lastTimestamp = std::max(0.0f, slot->lastTimestamp);
}

void ProcessTouchEvent(const UIKitTouchEvent& event)
{
    const uint32_t frame = g_State.touchFrame.load(std::memory_order_relaxed);
    for (UIKitTouch* touch : event.changed)
        FoldTouch(touch, frame);

    // A bound touch the event no longer knows ended without telling us.
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch == nullptr || IsEndPhase(slot.touch.phase) || IsEndPhase(slot.pendingPhase))
            continue;
        if (std::find(event.all.begin(), event.all.end(), slot.nativeTouch) != event.all.end())
            continue;
        // The next UpdateTouchesForFrame publishes this cancel and frees the slot. Without it, the
        // slot would stay bound to a touch that gets no more events.
        slot.touch.phase = kTouchCancelled;
        ReportMessage("Stale touch detected!", 0, "", 397, kLogModeError, 0);
    }
}

void ResetTouches()
{
    g_State.activeSlotLimit = 0;
    g_State.publishedCount = 0;
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        // The finger number is the slot's index. It is set here and left alone by later events.
        slot.touch.fingerId = int32_t(i);
        if (slot.nativeTouch != nullptr)
            slot.nativeTouch->Release();
        slot.nativeTouch = nullptr;
        // The frame counter starts at 1, so 0 is older than any frame and the slot's next event
        // begins a new record.
        slot.lastUpdateFrame = 0;
        slot.touch.phase = kTouchCancelled;
        slot.pendingPhase = 0;
    }
}

// Keeps the last sample and its time, so that deltaTime runs on from one frame's samples to the
// next.
void EmptyAccelerationQueue()
{
    AutoLock lock(g_State.accelerationMutex);
    g_State.accelerationEvents.clear();
}

// Start-up and shut-down also forget when the last sample came, so that the
// first sample after a start has no time since a previous one and the frame
// counter, which starts again at 1, is not compared with an older run's.
void ClearAccelerationEvents()
{
    AutoLock lock(g_State.accelerationMutex);
    g_State.accelerationEvents.clear();
    std::memset(g_State.lastAcceleration, 0, sizeof(g_State.lastAcceleration));
    g_State.lastAccelerationTime = -1.0;
    g_State.lastAccelerationFrame = 0;
}

// A touch drops out of the count in the frame that publishes its end, and that is what releases
// its mouse button.
uint32_t CountActiveDirectTouches()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < g_State.publishedCount; ++i)
    {
        const TouchSlot& slot = g_State.published[i];
        if (slot.nativeTouch != nullptr && !IsEndPhase(slot.touch.phase) &&
            slot.touch.type != kTouchTypeIndirect)
            ++count;
    }
    return count;
}

InputEvent EmulatedMouseEvent(const InputManager& input, uint32_t activeTouches)
{
    float width, height;
    ScreenSize(width, height);
    InputEvent event(0);
    event.mousePosition[0] = input.GetMouseX();
    // The input manager holds y from the bottom and the event takes it from the top: 600 on a
    // screen 800 high becomes 200.
    event.mousePosition[1] = height - input.GetMouseY();
    event.delta[0] = input.GetMouseDelta().x;
    event.delta[1] = input.GetMouseDelta().y;
    event.pressure = 1.0f;
    // Starts at 1, so that a mouse-up with no active touch left still carries a click.
    int32_t clicks = 1;
    for (uint32_t i = 0; i < activeTouches && i < g_State.publishedCount; ++i)
        clicks = std::max(clicks, g_State.published[i].touch.tapCount);
    event.clickCount = clicks;
    event.modifiers = 0;
    return event;
}

void QueueEmulatedMouseEvents(const InputManager& input, const bool pressed[3])
{
    GUIEventManager& queue = GetGUIEventManager();
    const Vector4f& delta = input.GetMouseDelta();
    const uint32_t activeTouches = CountActiveDirectTouches();
    // Compares the squared length with 1e-6, so a move has to be longer than 0.001 pixels to be
    // queued.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w > 1e-6f)
    {
        InputEvent move = EmulatedMouseEvent(input, activeTouches);
        move.type = InputEvent::kMouseMove;
        move.button = 0;
        // A drag needs the button down in the previous frame too, so the frame of the press gives
        // a plain move and then the mouse-down. With both buttons held, the drag is reported for
        // button 1.
        if (pressed[0] && g_State.previousPressed[0])
            move.type = InputEvent::kMouseDrag;
        if (pressed[1] && g_State.previousPressed[1])
        {
            move.type = InputEvent::kMouseDrag;
            move.button = 1;
        }
        queue.PushEvent(move);
    }
    // An event is queued only when a button changes, so holding a finger still queues nothing. The
    // third button has no GUI events.
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == g_State.previousPressed[button])
            continue;
        InputEvent event = EmulatedMouseEvent(input, CountActiveDirectTouches());
        event.type = pressed[button] ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        event.button = button;
        queue.PushEvent(event);
        g_State.previousPressed[button] = pressed[button];
        if (!pressed[button])
        {
            // Takes the pointer off every control.
            InputEvent away(0);
            away.type = InputEvent::kMouseUp;
            away.mousePosition[0] = away.mousePosition[1] = FLT_MAX;
            queue.PushEvent(away);
        }
    }
}

void UpdateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    bool pressed[3] = {};
    uint32_t active = CountActiveDirectTouches();
    // Two touches hold buttons 0 and 1. A release goes only to buttons below the previous count:
    // when two touches become one, button 1 is set to false and button 2 is left alone.
    for (uint32_t button = 0; button < 3; ++button)
    {
        pressed[button] = button < active;
        if (input->GetEmulateMouseWithTouches())
        {
            if (button < active)
                input->SetKeyState(kMouseButtonKeyCode + int32_t(button), true);
            else if (button < g_State.previousActiveTouches)
                input->SetKeyState(kMouseButtonKeyCode + int32_t(button), false);
        }
        active = CountActiveDirectTouches();
    }
    g_State.previousActiveTouches = active;

    if (g_State.publishedCount != 0)
    {
        float sum[2] = {0.0f, 0.0f};
        uint32_t counted = 0;
        // An ended touch still counts while it is published, so the release happens where the
        // finger left the screen. Touches at (100, 200) and (300, 400) put the pointer at (200,
        // 300).
        for (uint32_t i = 0; i < g_State.publishedCount; ++i)
        {
            const Touch& touch = g_State.published[i].touch;
            if (touch.type == kTouchTypeIndirect)
                continue;
            sum[0] += touch.position[0];
            sum[1] += touch.position[1];
            ++counted;
        }
        // Only indirect touches: no position to follow.
        if (counted != 0)
        {
            const Vector2f position(sum[0] / float(counted), sum[1] / float(counted));
            input->SetMousePosition(position);
            input->SetMouseDelta(Vector4f(position.x - g_State.previousMousePosition[0],
                                          position.y - g_State.previousMousePosition[1], 0.0f, 0.0f));
            g_State.previousMousePosition[0] = position.x;
            g_State.previousMousePosition[1] = position.y;
        }
    }
    QueueEmulatedMouseEvents(*input, pressed);
}
} // namespace

void TavroTouchesBegan(const UIKitTouchEvent& event)
{
    ProcessTouchEvent(event);
}

void TavroTouchesMoved(const UIKitTouchEvent& event)
{
    ProcessTouchEvent(event);
}

void TavroTouchesEnded(const UIKitTouchEvent& event)
{
    ProcessTouchEvent(event);
}

void TavroTouchesCancelled(const UIKitTouchEvent& event)
{
    ProcessTouchEvent(event);
}

void TavroRegisterOverlayView(UIKitView* view, int mode)
{
    // Removing the view first keeps it in at most one set. A mode other than 0 or 1 therefore just
    // leaves it unregistered.
    TavroUnregisterOverlayView(view);
    if (mode == 0)
        g_State.ignoredViews.insert(view);
    else if (mode == 1)
        g_State.gameViews.insert(view);
}

void TavroUnregisterOverlayView(UIKitView* view)
{
    g_State.ignoredViews.erase(view);
    g_State.gameViews.erase(view);
}

void InitTouchInput()
{
    // The counter goes back together with the frame numbers in the slots and the acceleration
    // state. Numbers left from an earlier run would look newer than the current frame.
    g_State.touchFrame.store(1, std::memory_order_relaxed);
    ResetTouches();
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    // The stand-in device cannot stop its orientation notifications; nothing
    // in the engine listens to them.
}

void UpdateTouchesForFrame()
{
    const uint32_t frame = g_State.touchFrame.load(std::memory_order_relaxed);
    // Releases the held-back ends, but not for a slot updated in this frame, whose beginning has
    // yet to be published. This has to precede the next loop, which would mark the slot as updated
    // and delay its end by a frame.
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch == nullptr || slot.lastUpdateFrame >= frame || IsEndPhase(slot.touch.phase) ||
            !IsEndPhase(slot.pendingPhase))
            continue;
        slot.touch.phase = slot.pendingPhase;
        slot.pendingPhase = 0;
        slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
        slot.lastUpdateFrame = frame;
    }
    // A touch without an event in this frame is resting. Left alone, it would publish its last
    // kTouchBegan or kTouchMoved again.
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch == nullptr || slot.lastUpdateFrame >= frame || IsEndPhase(slot.touch.phase))
            continue;
        slot.touch.phase = kTouchStationary;
        slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
        slot.lastUpdateFrame = frame;
    }

    uint32_t count = 0;
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        const TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch == nullptr)
            continue;
        TouchSlot& copy = g_State.published[count++];
        // The assignment below copies the pointer without taking a reference. The entry's own
        // reference is taken here, and the one it held for an earlier touch is given up.
        slot.nativeTouch->Retain();
        if (copy.nativeTouch != nullptr)
            copy.nativeTouch->Release();
        copy = slot;
    }
    g_State.publishedCount = count;
    // From here on, new events belong to the next frame, and the slots just published count as not
    // yet updated.
    g_State.touchFrame.store(frame + 1, std::memory_order_relaxed);

    // Ended slots are freed only after they were copied, so the engine sees the end once. The
    // limit shrinks to the last bound slot: with 0 and 2 bound, the end of 2 brings it from 3 to
    // 1.
    uint32_t limit = 0;
    for (uint32_t i = 0; i < g_State.activeSlotLimit; ++i)
    {
        TouchSlot& slot = g_State.slots[i];
        if (slot.nativeTouch != nullptr && IsEndPhase(slot.touch.phase))
        {
            slot.nativeTouch->Release();
            slot.nativeTouch = nullptr;
        }
        if (slot.nativeTouch != nullptr)
            limit = i + 1;
    }
    g_State.activeSlotLimit = limit;

    UpdateMouseFromTouches();
    TavroGetShell().UpdateGameControllers();
}

// Includes touches whose end was published in the latest update.
uint32_t GetTouchCount()
{
    return g_State.publishedCount;
}

bool GetTouch(uint32_t index, Touch& destination)
{
    if (index >= g_State.publishedCount)
        return false;
    std::memcpy(&destination, &g_State.published[index].touch, sizeof(Touch));
    return true;
}

bool IsMultiTouchEnabled()
{
    UIKitView* view = TavroGetShell().GetGameView();
    return view != nullptr && view->MultipleTouchEnabled();
}

bool IsMousePresent()
{
    return false;
}

void AddAccelerationEvent(const float acceleration[3], double timestamp)
{
    AutoLock lock(g_State.accelerationMutex);
    const uint32_t frame = g_State.touchFrame.load(std::memory_order_relaxed);
    // The queue holds the current frame's samples only.
    if (g_State.lastAccelerationFrame < frame)
        EmptyAccelerationQueue();
    AccelerationEvent event;
    event.x = acceleration[0];
    event.y = acceleration[1];
    event.z = acceleration[2];
    // Samples at 5.00 and 5.02 seconds give the second a deltaTime of 0.02.
    event.deltaTime =
        g_State.lastAccelerationTime > 0.0 ? float(timestamp - g_State.lastAccelerationTime) : 0.0f;
    // A full queue drops the sample, but it still becomes the last one below, so the next
    // deltaTime is measured from it.
    if (g_State.accelerationEvents.size() < kMaxAccelerationEvents)
        g_State.accelerationEvents.push_back(event);
    std::memcpy(g_State.lastAcceleration, acceleration, sizeof(g_State.lastAcceleration));
    g_State.lastAccelerationTime = timestamp;
    g_State.lastAccelerationFrame = frame;
}

uint32_t GetAccelerationEventCount()
{
    AutoLock lock(g_State.accelerationMutex);
    return uint32_t(g_State.accelerationEvents.size());
}

// A sample of a new frame can empty the queue after the caller has read the count. The index is
// therefore checked under the lock, and a false result leaves the event untouched.
bool GetAccelerationEvent(uint32_t index, AccelerationEvent& event)
{
    AutoLock lock(g_State.accelerationMutex);
    if (index >= g_State.accelerationEvents.size())
        return false;
    event = g_State.accelerationEvents[index];
    return true;
}

void GetLastAcceleration(float acceleration[3])
{
    AutoLock lock(g_State.accelerationMutex);
    std::memcpy(acceleration, g_State.lastAcceleration, sizeof(g_State.lastAcceleration));
}

// Refers to the live values, which the setters below overwrite, so a caller that needs a fixed
// reading has to copy them.
const MotionValues& GetMotionValues()
{
    return g_State.motion;
}

void TavroSetGyroRotationRate(int, float x, float y, float z)
{
    g_State.motion.rotationRate[0] = x;
    g_State.motion.rotationRate[1] = y;
    g_State.motion.rotationRate[2] = z;
}

void TavroSetGyroRotationRateUnbiased(int, float x, float y, float z)
{
    g_State.motion.rotationRateUnbiased[0] = x;
    g_State.motion.rotationRateUnbiased[1] = y;
    g_State.motion.rotationRateUnbiased[2] = z;
}

void TavroSetGravity(int, float x, float y, float z)
{
    g_State.motion.gravity[0] = x;
    g_State.motion.gravity[1] = y;
    g_State.motion.gravity[2] = z;
}

void TavroSetUserAcceleration(int, float x, float y, float z)
{
    g_State.motion.userAcceleration[0] = x;
    g_State.motion.userAcceleration[1] = y;
    g_State.motion.userAcceleration[2] = z;
}

void TavroSetAttitude(int, float x, float y, float z, float w)
{
    g_State.motion.attitude[0] = x;
    g_State.motion.attitude[1] = y;
    g_State.motion.attitude[2] = z;
    g_State.motion.attitude[3] = w;
}

// Without an input manager the value is dropped, not kept for later.
void SetJoystickAxisValue(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetInputKeyState(int keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed);
}

void ClearPlatformInput() {}

void OnPlatformInputResume() {}

// The frame that events are being gathered for, one past the last one published.
uint32_t GetTouchFrame()
{
    return g_State.touchFrame.load(std::memory_order_relaxed);
}
