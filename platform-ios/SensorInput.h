#pragma once

// The engine's setters for the shell's sensors and game controllers: the
// accelerometer's samples into the touch layer's queue, joystick axes and
// key states into the input manager, and the location and heading records.
// Main thread only, except TavroDidAccelerate (the accelerometer's queue
// thread).
void TavroDidAccelerate(float x, float y, float z, double timestamp);
// Joystick numbers are 1-based rows of the input manager; numbers outside its
// tables are ignored.
void TavroSetJoystickAxis(int joystick, int axis, float value);
void TavroSetKeyState(int keyCode, bool pressed);
// 0 for a null or empty name and for a name the input manager does not have.
int TavroGetKeyCodeForName(const char* name);

struct LocationRecord
{
    double timestamp = 0.0; // seconds since 1970
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float horizontalAccuracy = 0.0f;
    float verticalAccuracy = 0.0f;
};

struct HeadingRecord
{
    float magneticHeading = 0.0f; // degrees in [0, 360)
    float trueHeading = 0.0f;
    float raw[3] = {0.0f, 0.0f, 0.0f};
    double timestamp = 0.0; // seconds since 1970
};

void TavroSetLocation(double timestamp, float latitude, float longitude, float altitude,
                      float horizontalAccuracy, float verticalAccuracy);
void TavroSetHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                     double timestamp);
const LocationRecord& GetLocationRecord();
const HeadingRecord& GetHeadingRecord();
