#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioEffectWrapper.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/camera/LODGroupManager.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/player/AssetBundleBuildChecks.h"
#include "runtime/player/AsyncUploadSettings.h"
#include "runtime/player/NativePlugins.h"
#include "runtime/player/ParticlesLoopHooks.h"
#include "runtime/player/PlayerApplicationPlatform.h"
#include "runtime/player/PlayerDebugPlatform.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/GraphicsModules.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShadersLibrary.h"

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
void InstallAudioPluginSource()
{
    AudioPluginSource source;
    source.getPluginCount = [] { return int(GetNativePluginCount()); };
    source.getDefinitions = [](int plugin, NativeAudioEffectDefinition*** definitions)
    { return int(GetPluginAudioEffectDefinitions(plugin, definitions)); };
    SetAudioPluginSource(source);
}

// What the player installs into the libraries below it once the classes are initialized.
void InstallPlayerHooks()
{
    SetGraphicsModules(&g_GraphicsModules);
    InstallAudioPluginSource();
    InstallAssetBundleBuildChecks();
    InstallPlayerApplicationPlatform();
    InstallPlayerDebugPlatform();
    InstallLoadingAsyncUploader();
    InstallParticlesLoopHooks();
    InitializeRealtimeGI();
}
} // namespace

std::span<const EngineLibraryStartUp> PlayerEngineLibraries()
{
    static const EngineLibraryStartUp libraries[] = {
        PersistenceStartUp(),
        SettingsStartUp(),
        SceneStartUp(),
        ScriptingStartUp(),
        ScriptingBindingsStartUp(),
        SceneBindingsStartUp(),
        AnimationStartUp(),
        AnimationBindingsStartUp(),
        GfxDeviceStartUp(),
        GfxDeviceGLESStartUp(),
        GfxDeviceMetalStartUp(),
        TextureStartUp(),
        MeshStartUp(),
        ShadersStartUp(),
        GIStartUp(),
        AudioStartUp(),
        AudioBindingsStartUp(),
        RenderingBindingsStartUp(),
        // The 3-D physics' message hooks keep the 2-D ones installed before them.
        Physics2DStartUp(),
        Physics2DBindingsStartUp(),
        PhysicsStartUp(),
        PhysicsBindingsStartUp(),
        NetworkWebStartUp(),
        WebBindingsStartUp(),
        NetworkMultiplayerStartUp(),
        ParticlesStartUp(),
        ParticleBindingsStartUp(),
        EngineLibraryStartUp{&RegisterPlayerManagerClasses, &InstallPlayerHooks},
    };
    return libraries;
}

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<ResourceManager>();
}
