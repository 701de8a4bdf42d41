/*
 * Feeds motion, location and heading readings to the engine, turned to match the orientation of
 * the game view. Accelerometer samples are pushed from the queue's thread as they arrive, while
 * gyroscope and device motion are polled by TavroReadMotionSensors. The two threads share just the
 * content orientation, an atomic that the main thread refreshes at start and on each read.
 * Starting creates the manager and its queue, and stopping destroys both.
 */
#include "Classes/tavro/MotionSensors.h"

#include <atomic>
#include <cmath>

#include "Classes/TavroAppController.h"
#include "platform-ios/SensorInput.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitMotion.h"

namespace
{
enum InterfaceOrientation
{
    kPortraitUpsideDownOrientation = 2,
    kLandscapeRightOrientation = 3,
    kLandscapeLeftOrientation = 4,
};

// The quaternion (x, y, z, w) an attitude is turned by, per orientation.
struct AttitudeRotation
{
    int orientation;
    float r[4];
};
// Portrait has no entry, which RotateAttitudeForOrientation takes as no turn. The r values are
// unit quaternions about the z axis, so the length of the attitude is kept.
const AttitudeRotation kAttitudeRotations[] = {
    {kLandscapeRightOrientation, {0.0f, 0.0f, 0.70710677f, -0.70710677f}},
    {kPortraitUpsideDownOrientation, {0.0f, 0.0f, 1.0f, 0.0f}},
    {kLandscapeLeftOrientation, {0.0f, 0.0f, -0.70710677f, -0.70710677f}},
};

struct MotionState
{
    UIKitMotionManager* manager = nullptr;
    UIKitOperationQueue* queue = nullptr;
    float gyroscopeInterval = 0.0f;
    // The game view's content orientation, as the accelerometer thread sees
    // it: the main thread refreshes it each frame and at start.
    std::atomic<int> contentOrientation{0};
};

MotionState g_Motion;
LocationServiceState g_Location;
LocationServiceDelegate g_LocationDelegate;

void RefreshContentOrientation()
{
    // Relaxed order is enough, since no other data is published along with this number.
    g_Motion.contentOrientation.store(TavroGetViewContentOrientation(), std::memory_order_relaxed);
}

// Runs on the queue's thread and so uses the stored orientation instead of asking the view.
void OnAcceleration(const UIKitAccelerometerData& data)
{
    float vector[3] = {float(data.x), float(data.y), float(data.z)};
    RotateVectorForOrientation(g_Motion.contentOrientation.load(std::memory_order_relaxed), vector);
    TavroDidAccelerate(vector[0], vector[1], vector[2], data.timestamp);
}

// Narrows to float and turns the copy, leaving the manager's sample untouched. Main thread only,
// because it asks the view for its orientation.
void Rotated(const double source[3], float out[3])
{
    out[0] = float(source[0]);
    out[1] = float(source[1]);
    out[2] = float(source[2]);
    RotateVectorForOrientation(TavroGetViewContentOrientation(), out);
}
} // namespace

void RotateVectorForOrientation(int orientation, float vector[3])
{
    // Both values are saved first, since each case overwrites vector[0] before it computes
    // vector[1]. In landscape right (1, 0, 5) becomes (0, 1, 5); z is never changed.
    const float x = vector[0], y = vector[1];
    switch (orientation)
    {
    case kPortraitUpsideDownOrientation:
        vector[0] = -x;
        vector[1] = -y;
        break;
    case kLandscapeRightOrientation:
        vector[0] = -y;
        vector[1] = x;
        break;
    case kLandscapeLeftOrientation:
        vector[0] = y;
        vector[1] = -x;
        break;
    default:
        break;
    }
}

void RotateAttitudeForOrientation(int orientation, float q[4])
{
    const float* r = nullptr;
    for (const AttitudeRotation& rotation : kAttitudeRotations)
        if (rotation.orientation == orientation)
            r = rotation.r;
    if (r == nullptr)
        return;
    // q × r, q on the left.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float a = r[0], b = r[1], c = r[2], d = r[3];
    q[0] = w * a + x * d + y * c - z * b;
    q[1] = w * b + y * d + z * a - x * c;
    q[2] = w * c + z * d + x * b - y * a;
    q[3] = w * d - x * a - y * b - z * c;
}

float RotateHeadingForOrientation(int orientation, float heading)
{
    float offset = 0.0f;
    if (orientation == kPortraitUpsideDownOrientation)
        offset = -180.0f;
    else if (orientation == kLandscapeRightOrientation)
        offset = -270.0f;
    else if (orientation == kLandscapeLeftOrientation)
        offset = -90.0f;
    // Adding 360 first keeps the sum from going negative for headings of 0 and up, as fmod keeps
    // the sign of its input. Landscape left turns 10 into 10 + 360 - 90 = 280; landscape right
    // turns 300 into 390, which wraps to 30.
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

// May be called again while the sensors run: the manager and queue are kept, and the gyroscope and
// device motion are started again with their interval.
void TavroStartMotionSensors()
{
    if (g_Motion.queue == nullptr)
        g_Motion.queue = new UIKitOperationQueue();
    const bool created = g_Motion.manager == nullptr;
    if (created)
        g_Motion.manager = new UIKitMotionManager();
    UIKitMotionManager& manager = *g_Motion.manager;
    if (TavroIsGyroscopeEnabled())
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(g_Motion.gyroscopeInterval);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(g_Motion.gyroscopeInterval);
        }
    }
    const int frequency = TavroGetAccelerometerFrequency();
    // The accelerometer starts just with a new manager, so a changed frequency takes effect after
    // a stop and a start. A frequency below 1 leaves it off, which also keeps the division from
    // zero. At 60 the interval is about 0.0167 seconds.
    if (created && manager.IsAccelerometerAvailable() && frequency >= 1)
    {
        // Stored before the updates begin, so that the first sample is already turned by the right
        // orientation.
        RefreshContentOrientation();
        manager.StartAccelerometerUpdates(g_Motion.queue, &OnAcceleration);
        manager.SetAccelerometerUpdateInterval(1.0f / float(frequency));
    }
}

// Updates are stopped first, then the manager goes, and last the queue it was given for its
// samples. The nulls let a second stop pass and make the next start create everything anew.
void TavroStopMotionSensors()
{
    if (g_Motion.manager != nullptr)
    {
        g_Motion.manager->StopGyroUpdates();
        g_Motion.manager->StopDeviceMotionUpdates();
        g_Motion.manager->StopAccelerometerUpdates();
    }
    delete g_Motion.manager;
    g_Motion.manager = nullptr;
    delete g_Motion.queue;
    g_Motion.queue = nullptr;
}

void TavroReadMotionSensors()
{
    // Done even when no manager exists; the accelerometer's thread depends on this call to notice
    // that the view has turned.
    RefreshContentOrientation();
    const UIKitGyroData* gyro = nullptr;
    const UIKitDeviceMotion* motion = nullptr;
    if (g_Motion.manager != nullptr)
    {
        gyro = g_Motion.manager->GyroData();
        motion = g_Motion.manager->DeviceMotion();
    }
    // Stand in for missing samples, so the engine is given default values instead of keeping those
    // of an earlier frame.
    const UIKitGyroData noGyro;
    const UIKitDeviceMotion noMotion;
    if (gyro == nullptr)
        gyro = &noGyro;
    if (motion == nullptr)
        motion = &noMotion;

    float vector[3];
    Rotated(gyro->rotationRate, vector);
    TavroSetGyroRotationRate(0, vector[0], vector[1], vector[2]);
    Rotated(motion->rotationRate, vector);
    TavroSetGyroRotationRateUnbiased(0, vector[0], vector[1], vector[2]);
    Rotated(motion->userAcceleration, vector);
    TavroSetUserAcceleration(0, vector[0], vector[1], vector[2]);
    Rotated(motion->gravity, vector);
    TavroSetGravity(0, vector[0], vector[1], vector[2]);
    float attitude[4] = {float(motion->attitude[0]), float(motion->attitude[1]), float(motion->attitude[2]),
                         float(motion->attitude[3])};
    RotateAttitudeForOrientation(TavroGetViewContentOrientation(), attitude);
    TavroSetAttitude(0, attitude[0], attitude[1], attitude[2], attitude[3]);
}

const UIKitMotionManager* TavroGetMotionManager()
{
    return g_Motion.manager;
}

const LocationServiceState& GetLocationServiceState()
{
    return g_Location;
}

LocationServiceDelegate& GetLocationServiceDelegate()
{
    return g_LocationDelegate;
}

void LocationServiceDelegate::DidUpdateLocations(const LocationReading* locations, int count)
{
    if (locations == nullptr || count <= 0)
        return;
    // With 3 locations the one at index 2 is used; the earlier ones are dropped.
    const LocationReading& last = locations[count - 1];
    g_Location.locationStatus = kLocationServiceRunning;
    TavroSetLocation(last.timestamp, float(last.latitude), float(last.longitude), float(last.altitude),
                     float(last.horizontalAccuracy), float(last.verticalAccuracy));
}

// The raw vector and both headings are turned by one orientation, read once, so they agree with
// each other.
void LocationServiceDelegate::DidUpdateHeading(const HeadingReading& heading)
{
    g_Location.headingStatus = kLocationServiceRunning;
    const int orientation = TavroGetViewContentOrientation();
    float raw[3] = {float(heading.x), float(heading.y), float(heading.z)};
    RotateVectorForOrientation(orientation, raw);
    TavroSetHeading(RotateHeadingForOrientation(orientation, float(heading.magneticHeading)),
                    RotateHeadingForOrientation(orientation, float(heading.trueHeading)), raw[0], raw[1],
                    raw[2], heading.timestamp);
}

void LocationServiceDelegate::DidFailWithError()
{
    // The error does not tell the two services apart, so both are marked failed until a new
    // reading sets its own back to running.
    g_Location.locationStatus = kLocationServiceFailed;
    g_Location.headingStatus = kLocationServiceFailed;
}
