#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/TextureHooks.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/player/AssetBundleBuildHooks.h"
#include "runtime/player/PlayerApplicationBindingHooks.h"
#include "runtime/player/PlayerDebugBindingHooks.h"
#include "runtime/player/PlayerRendering.h"
#include "runtime/player/PlayerScriptBindingHooks.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/bindings/rendering/RenderingBindings.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/GraphicsModuleHooks.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/ShadersLibrary.h"

namespace
{
// The settings hand the current quality level's texture values to the texture
// module above them; the other modules' parts answer as the base does.
class PlayerGraphicsModules : public GraphicsModuleHooks
{
public:
    void SetAnisotropicFilteringMode(int32_t mode) override { Texture::SetAnisotropicFiltering(mode); }
    void SetMasterTextureLimit(int32_t limit) override { Texture::SetMasterTextureLimit(limit, true); }
};

PlayerGraphicsModules g_GraphicsModules;

// The texture code reads the current quality level's upload buffer through the player.
void InstallTextureHooks()
{
    TextureHooks hooks = GetTextureHooks();
    hooks.asyncUploadBufferSize = []
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr && !quality->GetLevels().empty()
                   ? quality->GetCurrent().asyncUploadBufferSize
                   : 4;
    };
    SetTextureHooks(hooks);
}

// The shader runtime's time values read the time manager: time since the
// level loaded, the delta and the smoothed delta (0 without a manager).
void InstallShaderTimeSource()
{
    ShaderTimeSource source;
    source.currentTime = []
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    };
    source.deltaTime = []
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetDeltaTime() : 0.0f;
    };
    source.smoothDeltaTime = []
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetSmoothDeltaTime() : 0.0f;
    };
    SetShaderTimeSource(source);
}

// Passes drawn from script may need soft vegetation of the current quality level.
void InstallScriptPassQualityOptions()
{
    SetScriptPassQualityOptionsSource(
        []() -> uint32_t
        {
            QualitySettings* quality = GetQualitySettingsPtr();
            return quality != nullptr && quality->GetCurrent().softVegetation ? 1u : 0u;
        });
}

// What the player installs into the libraries below it once the classes are initialized.
void InstallPlayerHooks()
{
    SetGraphicsModuleHooks(&g_GraphicsModules);
    InstallScriptPassQualityOptions();
    InstallAssetBundleBuildHooks();
    InstallPlayerApplicationBindingHooks();
    InstallTextureHooks();
    InstallPlayerDebugBindingHooks();
    InstallPlayerScriptBindingHooks();
    InstallShaderTimeSource();
    InstallPlayerRendering();
}
} // namespace

std::span<const EngineLibraryStartUp> PlayerEngineLibraries()
{
    static const EngineLibraryStartUp libraries[] = {
        PersistenceStartUp(),       SceneStartUp(),
        SettingsStartUp(),          ScriptingStartUp(),
        GfxDeviceStartUp(),         GfxDeviceGLESStartUp(),
        TextureStartUp(),           MeshStartUp(),
        ShadersStartUp(),           GIStartUp(),
        RenderingBindingsStartUp(), EngineLibraryStartUp{&RegisterPlayerManagerClasses, &InstallPlayerHooks},
    };
    return libraries;
}

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<ResourceManager>();
}
