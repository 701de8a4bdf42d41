/*
 * Passes accelerometer samples, joystick axes and key states straight on to the touch layer and
 * the input manager, and keeps the latest location and heading in two records of its own. Each
 * location or heading call overwrites its whole record, so one reading is held at a time and no
 * history is kept.
 */
#include "platform-ios/SensorInput.h"

#include "platform-ios/TouchInput.h"
#include "runtime/settings/InputKeyNames.h"

namespace
{
// Both records read as zeros until their first setter call.
LocationRecord g_Location;
HeadingRecord g_Heading;
} // namespace

void TavroDidAccelerate(float x, float y, float z, double timestamp)
{
    const float acceleration[3] = {x, y, z};
    AddAccelerationEvent(acceleration, timestamp);
}

void TavroSetJoystickAxis(int joystick, int axis, float value)
{
    SetJoystickAxisValue(joystick, axis, value);
}

void TavroSetKeyState(int keyCode, bool pressed)
{
    SetInputKeyState(keyCode, pressed);
}

int TavroGetKeyCodeForName(const char* name)
{
    return KeyNameToCode(name);
}

void TavroSetLocation(double timestamp, float latitude, float longitude, float altitude,
                      float horizontalAccuracy, float verticalAccuracy)
{
    g_Location.timestamp = timestamp;
    g_Location.latitude = latitude;
    g_Location.longitude = longitude;
    g_Location.altitude = altitude;
    g_Location.horizontalAccuracy = horizontalAccuracy;
    g_Location.verticalAccuracy = verticalAccuracy;
}

void TavroSetHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                     double timestamp)
{
    g_Heading.magneticHeading = magneticHeading;
    g_Heading.trueHeading = trueHeading;
    g_Heading.raw[0] = rawX;
    g_Heading.raw[1] = rawY;
    g_Heading.raw[2] = rawZ;
    g_Heading.timestamp = timestamp;
}

// The reference is to the live record, so a later TavroSetLocation changes what its holder reads;
// copy it to keep one reading.
const LocationRecord& GetLocationRecord()
{
    return g_Location;
}

const HeadingRecord& GetHeadingRecord()
{
    return g_Heading;
}
