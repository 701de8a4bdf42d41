#pragma once

#include <cstdint>

class UIKitTouch;
class UIKitView;
struct UIKitTouchEvent;

// The engine's touch layer: UIKit touches matched to 128 fixed slots, all
// events between two frames folded into one state per slot, published once
// per frame for scripts; the mouse emulated from the published touches; the
// latest motion values and the frame's accelerometer samples; the registry of
// overlay views whose touches are ignored or re-targeted. Main thread only,
// except AddAccelerationEvent (the accelerometer's queue thread).

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

enum TouchType : int32_t
{
    kTouchTypeDirect = 0,
    kTouchTypeIndirect = 1,
    kTouchTypeStylus = 2,
};

// The record scripts receive, 68 bytes, fields back to back.
struct Touch
{
    int32_t fingerId;       // the slot index, fixed per slot
    float position[2];      // screen pixels, bottom-left origin
    float viewPosition[2];  // the target view's points, top-left origin
    float deltaPosition[2]; // screen pixels moved over this frame's events
    float deltaTime;        // seconds over this frame's events
    int32_t tapCount;
    int32_t phase; // TouchPhase
    int32_t type;  // TouchType; stays 0 before iOS 9.0
    float force;   // 1.0 when not measured
    float maximumPossibleForce;
    float majorRadius; // points
    float majorRadiusTolerance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 68, "scripts read the touch record with this layout");

constexpr uint32_t kMaxTouchCount = 128;
constexpr uint32_t kMaxAccelerationEvents = 120;

// One accelerometer sample; deltaTime is the time since the previous sample
// (0 for the first).
struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};

// UIKit's touch entry points: all four fold the changed touches in, taking
// each touch's phase from the touch itself.
void TavroTouchesBegan(const UIKitTouchEvent& event);
void TavroTouchesMoved(const UIKitTouchEvent& event);
void TavroTouchesEnded(const UIKitTouchEvent& event);
void TavroTouchesCancelled(const UIKitTouchEvent& event);

// Mode 0: touches on the view are ignored; mode 1: they count as touches of
// the game view; any other mode: neither.
void TavroRegisterOverlayView(UIKitView* view, int mode);
void TavroUnregisterOverlayView(UIKitView* view);

void InitTouchInput();
void ShutdownTouchInput();
// The per-frame step before the player loop.
void UpdateTouchesForFrame();

uint32_t GetTouchCount();
// False, copying nothing, when index is not below the count.
bool GetTouch(uint32_t index, Touch& destination);
bool IsMultiTouchEnabled();
bool IsMousePresent();

// The accelerometer queue: the current frame's samples, at most 120.
void AddAccelerationEvent(const float acceleration[3], double timestamp);
uint32_t GetAccelerationEventCount();
bool GetAccelerationEvent(uint32_t index, AccelerationEvent& event);
void GetLastAcceleration(float acceleration[3]);

// The latest motion values handed in by the shell.
struct MotionValues
{
    float rotationRate[3] = {0, 0, 0};
    float rotationRateUnbiased[3] = {0, 0, 0};
    float gravity[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1}; // quaternion x, y, z, w
};
const MotionValues& GetMotionValues();
void TavroSetGyroRotationRate(int index, float x, float y, float z);
void TavroSetGyroRotationRateUnbiased(int index, float x, float y, float z);
void TavroSetGravity(int index, float x, float y, float z);
void TavroSetUserAcceleration(int index, float x, float y, float z);
void TavroSetAttitude(int index, float x, float y, float z, float w);

// Forwarded to the input manager.
void SetJoystickAxisValue(int joystick, int axis, float value);
void SetInputKeyState(int keyCode, bool pressed);
// Nothing to do on this platform (focus loss, scene loads, resume).
void ClearPlatformInput();
void OnPlatformInputResume();

// The frame counter the slots are stamped with (1 after start-up).
uint32_t GetTouchFrame();
