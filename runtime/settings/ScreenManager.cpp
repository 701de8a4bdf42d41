/*
 * Holds the platform-neutral part of the screen's state and the single manager instance.
 * Resolution changes are stored as requests and take effect later, when UpdatePendingResolution
 * merges them with the current state and passes the result to SetResolutionImmediate. Many base
 * operations return a fixed answer or do nothing, and the shared logic calls them virtually, so a
 * subclass's overrides take part in it. The free functions at the end create, release and query
 * the instance and answer a size of zero without one.
 */
#include "runtime/settings/ScreenManager.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsPlatform.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;
// Hidden, never saved and never unloaded.
constexpr uint32_t kBlitTextureHideFlags = 61;

// The player settings' rotation flags and the orientation bit each enables.
struct RotationFlagRow
{
    bool PlayerSettingsValues::*flag;
    uint32_t bit;
};
const RotationFlagRow kRotationFlags[] = {
    {&PlayerSettingsValues::allowedAutorotateToPortrait, kAllowPortrait},
    {&PlayerSettingsValues::allowedAutorotateToPortraitUpsideDown, kAllowPortraitUpsideDown},
    {&PlayerSettingsValues::allowedAutorotateToLandscapeRight, kAllowLandscapeRight},
    {&PlayerSettingsValues::allowedAutorotateToLandscapeLeft, kAllowLandscapeLeft},
};

// The player settings' default orientation 0..3 (4, automatic rotation, is the start-up glue's).
const int32_t kOrientationOfSetting[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
} // namespace

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager()
{
    // The engine's shutdown may have destroyed every object already.
    DeleteObjectLocked(FindLiveObjectByInstanceID(lowerResBlitTexture));
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullScreenRequest,
                                      int32_t refreshRate)
{
    requestedWidth = width;
    requestedHeight = height;
    // Becomes 0 or 1, never -1, so each call leaves a request pending even when the other three
    // arguments are -1. A second call before the update replaces the first.
    requestedFullScreen = fullScreenRequest ? 1 : 0;
    requestedRefreshRate = refreshRate;
}

// Decides each value on its own: after RequestResolution(1280, 720, false, -1) the result is 1280
// x 720, windowed, with the refresh rate GetCurrentResolution reports.
void ScreenManager::FillRequestFromCurrentState(int32_t& width, int32_t& height, bool& fullScreenRequest,
                                                int32_t& refreshRate)
{
    width = requestedWidth != -1 ? requestedWidth : GetWidth();
    height = requestedHeight != -1 ? requestedHeight : GetHeight();
    fullScreenRequest = requestedFullScreen != -1 ? requestedFullScreen == 1 : IsFullScreen();
    refreshRate = requestedRefreshRate != -1 ? requestedRefreshRate : GetCurrentResolution().refreshRate;
}

bool ScreenManager::UpdatePendingResolution()
{
    if (requestedWidth == -1 && requestedHeight == -1 && requestedFullScreen == -1 &&
        requestedRefreshRate == -1)
        return false;
    int32_t width, height, refreshRate;
    bool fullScreenRequest;
    FillRequestFromCurrentState(width, height, fullScreenRequest, refreshRate);
    SetResolutionImmediate(width, height, fullScreenRequest, refreshRate);
    // Cleared only after the fill has read them. The result of SetResolutionImmediate is not
    // looked at, so a refused request is dropped, not repeated at the next update.
    requestedWidth = requestedHeight = requestedFullScreen = requestedRefreshRate = -1;
    return true;
}

// Leaves the request fields alone: a pending request is already used here and is applied again by
// the next UpdatePendingResolution.
void ScreenManager::ReapplyResolution()
{
    int32_t width, height, refreshRate;
    bool fullScreenRequest;
    FillRequestFromCurrentState(width, height, fullScreenRequest, refreshRate);
    SetResolutionImmediate(width, height, fullScreenRequest, refreshRate);
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

void ScreenManager::SelectDisplay(int32_t) {}

void ScreenManager::GetResolutions(dynamic_array<Resolution>& resolutions)
{
    resolutions.clear();
}

Resolution ScreenManager::GetDesktopResolution()
{
    // A virtual call, so a subclass that overrides only GetCurrentResolution changes this answer
    // too.
    return GetCurrentResolution();
}

Resolution ScreenManager::GetCurrentResolution()
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetShowCursor() const
{
    return true;
}

void ScreenManager::SetShowCursor(bool) {}

int32_t ScreenManager::GetCursorLockMode() const
{
    return 0;
}

void ScreenManager::SetCursorLockMode(int32_t) {}

bool ScreenManager::ReservedQuery14() const
{
    return true;
}

void ScreenManager::ReservedSetter15(bool) {}

int32_t ScreenManager::GetSleepTimeout() const
{
    return -1;
}

void ScreenManager::SetSleepTimeout(int32_t) {}

bool ScreenManager::ReservedQuery18() const
{
    return true;
}

void ScreenManager::ReservedSetter19(bool) {}

bool ScreenManager::GetCursorInside() const
{
    return cursorInside;
}

void ScreenManager::SetCursorInside(bool inside)
{
    cursorInside = inside;
    // Lock mode 1 forces the cursor hidden; in other modes its current visibility is set again.
    SetShowCursor(GetShowCursor() && GetCursorLockMode() != 1);
}

float ScreenManager::GetDPI() const
{
    return 0.0f;
}

bool ScreenManager::IsFullScreen() const
{
    return fullScreen;
}

bool ScreenManager::IsStereoEnabled() const
{
    return false;
}

bool ScreenManager::ReservedQuery28() const
{
    return false;
}

void ScreenManager::RequestOrientation(int32_t orientation)
{
    requestedOrientation = orientation;
}

int32_t ScreenManager::GetScreenOrientation() const
{
    return screenOrientation;
}

void ScreenManager::SetScreenOrientation(int32_t orientation)
{
    screenOrientation = orientation;
}

void ScreenManager::SetAllowedOrientation(uint32_t bits, bool enabled)
{
    if (enabled)
        allowedOrientations |= bits;
    else
        allowedOrientations &= ~bits;
    GetSettingsPlatform().AttemptRotationToDeviceOrientation();
}

void ScreenManager::ReservedOperation33() {}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    // Allowing the lock again does not bring back an earlier lock mode.
    allowCursorLock = allow;
    if (!allow)
        SetCursorLockMode(0);
}

Object* ScreenManager::GetLowerResBlitTexture()
{
    // The texture is kept by instance ID, not by pointer, so one destroyed elsewhere is simply not
    // found and a new one is made.
    if (Object* kept = FindLiveObjectByInstanceID(lowerResBlitTexture))
        return kept;
    Object* texture = GetSettingsPlatform().CreateLowerResBlitTexture();
    if (texture == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    texture->OnLoaded(kAwakeFromLoadCopied);
    texture->SetHideFlags(kBlitTextureHideFlags);
    // Stored only once the texture is registered under its ID; when the platform returns none, the
    // next call asks again.
    lowerResBlitTexture = texture->GetInstanceID();
    return texture;
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Clears bits as well as setting them: from mask 15 with only portrait allowed, the four steps
    // give 15, 13, 5 and 1. Each step also asks the platform to re-evaluate the rotation.
    for (const RotationFlagRow& row : kRotationFlags)
        SetAllowedOrientation(row.bit, settings->*row.flag);
}

void ScreenManager::RequestOrientationFromSetting(int32_t setting)
{
    // The mapping is not setting + 1: 2 gives 4 and 3 gives 3. Setting 4 lies outside the table
    // and leaves the earlier request in place.
    if (setting >= 0 && setting < int32_t(sizeof(kOrientationOfSetting) / sizeof(kOrientationOfSetting[0])))
        RequestOrientation(kOrientationOfSetting[setting]);
}

void CreateScreenManager()
{
    // A repeated call keeps the existing instance; after a failed creation the pointer is still
    // null, so a later call tries again.
    if (g_ScreenManager != nullptr)
        return;
    g_ScreenManager = GetSettingsPlatform().CreateScreenManager();
    if (g_ScreenManager == nullptr)
        ErrorString("The platform layer has no screen manager to create.");
}

void ReleaseScreenManager()
{
    TavroDelete(g_ScreenManager, kMemManager);
    // Lets the getters report that there is no manager and CreateScreenManager make a new one.
    g_ScreenManager = nullptr;
}

ScreenManager* GetScreenManager()
{
    return g_ScreenManager;
}

void GetScreenSize(int32_t& width, int32_t& height)
{
    width = g_ScreenManager != nullptr ? g_ScreenManager->GetWidth() : 0;
    height = g_ScreenManager != nullptr ? g_ScreenManager->GetHeight() : 0;
}

bool GetDisplaySize(int32_t display, int32_t& width, int32_t& height)
{
    // The outputs are left untouched for other displays. Display 0 gives true even without a
    // manager, with a size of 0 x 0.
    if (display != 0)
        return false;
    GetScreenSize(width, height);
    return true;
}
