#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/audio/AudioEffectWrapper.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/camera/LODGroupManager.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/player/AssetBundleBuildChecks.h"
#include "runtime/player/AsyncUploadSettings.h"
#include "runtime/player/NativePlugins.h"
#include "runtime/player/ParticlesLoopHooks.h"
#include "runtime/player/PlayerApplicationPlatform.h"
#include "runtime/player/PlayerDebugPlatform.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/GraphicsModules.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// What the settings ask of the graphics device and hand to the texture module
// and the level-of-detail manager above them.
class PlayerGraphicsModules : public IGraphicsModules
{
public:
    bool GfxDeviceExists() override { return ::GfxDeviceExists(); }
    // The device's capability to read and write sRGB is its linear rendering.
    bool SupportsLinearColorSpace() override { return GetGraphicsCapabilities().hasSRGBReadWrite; }
    void SetAnisotropicFilteringMode(int32_t mode) override { Texture::SetAnisotropicFiltering(mode); }
    void SetMasterTextureLimit(int32_t limit) override { Texture::SetMasterTextureLimit(limit, true); }
    bool LODManagerExists() override { return GetLODGroupManager() != nullptr; }
    void SetLODBias(float bias) override
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->SetLODBias(bias);
    }
    void SetMaximumLODLevel(int32_t level) override
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->SetMaximumLODLevel(level);
    }
};

PlayerGraphicsModules g_GraphicsModules;

// The audio manager finds native effect definitions in the player's plug-in list.
class PlayerAudioPluginDefinitions final : public IAudioPluginDefinitions
{
public:
    int GetPluginCount() override { return int(GetNativePluginCount()); }
    int GetDefinitions(int plugin, NativeAudioEffectDefinition*** definitions) override
    {
        return int(GetPluginAudioEffectDefinitions(plugin, definitions));
    }
};

PlayerAudioPluginDefinitions g_AudioPluginDefinitions;

// What the player installs into the libraries below it once the classes are initialized.
void InstallPlayerHooks()
{
    SetGraphicsModules(&g_GraphicsModules);
    SetAudioPluginDefinitions(&g_AudioPluginDefinitions);
    InstallAssetBundleBuildChecks();
    InstallPlayerApplicationPlatform();
    InstallPlayerDebugPlatform();
    InstallLoadingAsyncUploader();
    InstallParticlesLoopHooks();
    InitializeRealtimeGI();
}
} // namespace

EngineLibraryStartUp PlayerStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kPlayer, &RegisterPlayerManagerClasses, &InstallPlayerHooks};
}

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<ResourceManager>();
}
