#include "runtime/settings/PlayerSettings.h"

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/CursorState.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/settings/GraphicsModules.h"

// The former field names the tolerant reader maps ("enableHWStatistics" and
// the rest) are rows of the engine's rename table, registered with it.

namespace
{
// The project's colour space as the engine's colour-space query sees it.
class PlayerColorSpaceSettings final : public IColorSpaceSettings
{
public:
    bool PlayerSettingsLoaded() override { return GetPlayerSettingsPtr() != nullptr; }
    int ActiveColorSpaceSetting() override { return int(GetPlayerSettingsPtr()->m_ActiveColorSpace); }
    bool DeviceRendersLinear() override { return GetGraphicsModules().SupportsLinearColorSpace(); }
};

PlayerColorSpaceSettings g_PlayerColorSpaceSettings;

void InitializePlayerSettings()
{
    SetColorSpaceSettings(&g_PlayerColorSpaceSettings);
}

// At graphics initialisation: the first application by OnLoaded happens only
// when a device already existed.
void PostInitializePlayerSettings()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(PlayerSettings, &InitializePlayerSettings, &PostInitializePlayerSettings, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    Super::Reset();
    static_cast<PlayerSettingsValues&>(*this) = PlayerSettingsValues();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = Clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = Clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    if ((awakeMode == 1 || awakeMode == 2) && GetGraphicsModules().GfxDeviceExists())
        ApplyDefaultCursor();
}

void PlayerSettings::ApplyDefaultCursor()
{
    Object* texture = InstanceIDToObject(defaultCursor.instanceID);
    if (texture != nullptr)
        SetDefaultCursor(texture->GetInstanceID(), cursorHotspot);
}

bool PlayerSettings::GetAutoRotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorStringObject("orientation out of range", GetInstanceID());
        return false;
    }
}

int32_t PlayerSettings::GetDesiredColorSpace() const
{
    return GetGraphicsModules().SupportsLinearColorSpace() ? m_ActiveColorSpace : 0;
}

PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetManagerFromTable(kManagerPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromTable(kManagerPlayerSettings));
}
