#pragma once

// The device's motion sensors and location for the engine: accelerometer
// samples from the motion manager's queue thread, gyroscope and device motion
// read once per frame, location and heading callbacks. Every vector and
// heading is turned from the device's frame into the current interface
// orientation's first. Main thread only, except the accelerometer handler.

// Orientation rotations (UIKit orientations: 2 upside down, 3 landscape
// right, 4 landscape left; anything else leaves the values).
void RotateVectorForOrientation(int orientation, float vector[3]);
void RotateAttitudeForOrientation(int orientation, float quaternion[4]);
float RotateHeadingForOrientation(int orientation, float heading);

void TavroStartMotionSensors();
void TavroStopMotionSensors();
void TavroReadMotionSensors();
class UIKitMotionManager;
// The motion manager while the sensors run, else null (tests).
const UIKitMotionManager* TavroGetMotionManager();

// The location state: status 0 unknown, 2 running (a reading arrived), 3 failed.
constexpr int kLocationServiceRunning = 2;
constexpr int kLocationServiceFailed = 3;
struct LocationServiceState
{
    int locationStatus = 0;
    int headingStatus = 0;
    float desiredAccuracy = 1000.0f; // the one-kilometre accuracy
    float distanceFilter = 500.0f;   // metres
};
const LocationServiceState& GetLocationServiceState();

struct LocationReading
{
    double timestamp = 0.0; // seconds since 1970
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double horizontalAccuracy = 0.0;
    double verticalAccuracy = 0.0;
};

struct HeadingReading
{
    double magneticHeading = 0.0;
    double trueHeading = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0;
};

// The location manager's delegate: its four callbacks.
class LocationServiceDelegate
{
public:
    // The last of the update's locations (none: nothing happens).
    void DidUpdateLocations(const LocationReading* locations, int count);
    void DidUpdateHeading(const HeadingReading& heading);
    bool ShouldDisplayHeadingCalibration() const { return false; }
    void DidFailWithError();
};
LocationServiceDelegate& GetLocationServiceDelegate();
