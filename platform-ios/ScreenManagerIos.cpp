/*
 * Answers the engine's screen queries from one shared record, g_Record, and installs the player's
 * platform hooks. Requests from the game only change the record's requested fields. The shell's
 * report, through UpdateSystemResolution, merges them with the real surface into the current size
 * and orientation, which the getters return. Once the surface has been recreated,
 * SetCurrentResolution replaces the current size with the one given and refreshes the cameras. The
 * requested size is turned to match the orientation at each request and each report with a known
 * orientation.
 */
#include "platform-ios/ScreenManagerIos.h"

#include <utility>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/HardwareInfoReporter.h"
#include "platform-ios/LowerResBlitTexture.h"
#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/PlayerPrefs.h"
#include "platform-ios/SystemInfo.h"
#include "platform-ios/TavroShell.h"
#include "platform-ios/TouchInput.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/player/PlayerPlatform.h"

namespace
{
IPhoneScreenRecord g_Record;

bool IsPortrait(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// A request of both sizes is turned to the orientation's shape.
void FixRequestedSizeForOrientation(int32_t orientation)
{
    IPhoneScreenRecord& record = g_Record;
    // With either side missing there is no shape to compare, so a request for one side alone is
    // left as it is.
    if (record.requestedWidth < 1 || record.requestedHeight < 1)
        return;
    // A request of 1280x720 becomes 720x1280 in portrait and stays as it is in landscape. Equal
    // sides are never swapped, and an unknown orientation, being neither portrait nor landscape,
    // changes nothing.
    bool swap = (IsPortrait(orientation) && record.requestedHeight < record.requestedWidth) ||
                (IsLandscape(orientation) && record.requestedWidth < record.requestedHeight);
    if (swap)
        std::swap(record.requestedWidth, record.requestedHeight);
}

// The orientation a surface of that shape can be in: a wide surface is never
// portrait and a tall one never landscape.
int32_t OrientationForShape(int32_t width, int32_t height, int32_t orientation)
{
    if (width > height && orientation == kPortrait)
        return kLandscapeLeft;
    if (width > height && orientation == kPortraitUpsideDown)
        return kLandscapeRight;
    if (height > width && orientation == kLandscapeLeft)
        return kPortraitUpsideDown;
    if (height > width && orientation == kLandscapeRight)
        return kPortrait;
    // Reached when shape and orientation already agree, when the surface is square, or when the
    // orientation is none of the four.
    return orientation;
}

class IosPlayerPlatform : public IPlayerPlatform
{
public:
    ScreenManager* CreateScreenManager() override { return TavroNew<ScreenManagerIPhone>(kMemManager); }
    int32_t GetPreferenceInt(const char* key, int32_t defaultValue) override
    {
        return PlayerPrefs::GetInt(key, defaultValue);
    }
    void AttemptRotationToDeviceOrientation() override
    {
        TavroGetShell().AttemptRotationToDeviceOrientation();
    }
    Object* CreateLowerResBlitTexture() override
    {
        return TavroNew<LowerResBlitTexture>(kMemTexture, kMemTexture, kCreateObjectDefault);
    }
    void SavePreferences() override { PlayerPrefs::Sync(); }
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    void ShutdownTouchInput() override { ::ShutdownTouchInput(); }
    void HideKeyboard() override { NativeTouchScreenKeyboard::Hide(); }
    void StartHardwareStatistics() override { HardwareInfoReporter::Get().SendReport(); }
    void ShutdownHardwareStatistics() override { HardwareInfoReporter::Get().Shutdown(); }
};

IosPlayerPlatform g_Platform;
} // namespace

IPhoneScreenRecord& GetIPhoneScreenRecord()
{
    return g_Record;
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, bool fullScreenRequest,
                                            int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreenRequest, refreshRate);
    g_Record.requestedWidth = width;
    g_Record.requestedHeight = height;
    // Before the first report the orientation may still be unknown; the size is then kept as asked
    // and turned by a later report.
    FixRequestedSizeForOrientation(GetEffectiveRequestedOrientation());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    // Nothing is switched here, since RequestResolution has already recorded the size; true tells
    // the caller that the request was accepted.
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution()
{
    // The refresh rate is a fixed 60, whatever rate was requested.
    return Resolution{g_Record.currentWidth, g_Record.currentHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    return GetIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t seconds)
{
    // The number of seconds itself is not kept: after setting 30, GetSleepTimeout answers 15.
    SetIdleTimerEnabled(seconds != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return g_Record.currentWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return g_Record.currentHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return TavroGetDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_Record.requestedOrientation = orientation;
    // Automatic rotation names no shape of its own, so the size is fitted to the orientation now
    // in force.
    FixRequestedSizeForOrientation(orientation == kAutoRotation ? g_Record.currentOrientation : orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_Record.currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int32_t ScreenManagerIPhone::UpdateSystemResolution(int32_t width, int32_t height, int32_t orientation)
{
    IPhoneScreenRecord& record = g_Record;
    record.systemWidth = width;
    record.systemHeight = height;
    record.currentOrientation = orientation;
    // With an unknown orientation only the system size and the orientation are recorded; the
    // current size and the requests keep their earlier values.
    if (orientation == kOrientationUnknown)
        return kOrientationUnknown;
    // The shape of the surface wins over the reported orientation: 2532x1170 reported as portrait
    // is recorded as landscape left. This has to come before the size request is turned, which
    // relies on the corrected value.
    record.currentOrientation = OrientationForShape(width, height, orientation);
    FixRequestedSizeForOrientation(record.currentOrientation);
    // A fixed request is replaced by what is really in force, so GetEffectiveRequestedOrientation
    // then agrees with the surface. Automatic rotation must survive, or the first report would end
    // it.
    if (record.requestedOrientation != kAutoRotation)
        record.requestedOrientation = record.currentOrientation;
    // Each side falls back on its own: a request of 640 by -1 on a 1170x2532 surface gives
    // 640x2532. A requested 0 also counts as no request.
    record.currentWidth = record.requestedWidth > 0 ? record.requestedWidth : width;
    record.currentHeight = record.requestedHeight > 0 ? record.requestedHeight : height;
    return record.currentOrientation;
}

void ScreenManagerIPhone::SetCurrentResolution(int32_t width, int32_t height)
{
    g_Record.currentWidth = width;
    g_Record.currentHeight = height;
    // Comes after the new size is stored, so that aspects taken from the screen size see the new
    // values. There may be no registry yet.
    if (CameraRegistry* cameras = GetCameraRegistryPtr())
        cameras->UpdateImplicitAspects();
}

int32_t ScreenManagerIPhone::GetEffectiveRequestedOrientation()
{
    return g_Record.requestedOrientation == kAutoRotation ? g_Record.currentOrientation
                                                          : g_Record.requestedOrientation;
}

bool ScreenManagerIPhone::IsAutorotationRequested()
{
    return g_Record.requestedOrientation == kAutoRotation;
}

void RegisterPlayerPlatform()
{
    // The player is handed a pointer to a namespace-level object, which nobody has to free.
    SetPlayerPlatform(&g_Platform);
}
