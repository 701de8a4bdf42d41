// The global managers' file: the managers of the player, one a slot, and the
// resources' index of what the other files hold.
#include <algorithm>
#include <cctype>

#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/SampleDataFiles.h"
#include "tools/databuilder/ShaderPrograms.h"

namespace databuilder
{
namespace
{
// Build settings: OpenGL ES 3 before OpenGL ES 2.
const int32_t kGraphicsAPIs[] = {11, 8};
// Kept apart from kGraphicsAPIs because it is listed only for levels that set metalFirst.
constexpr int32_t kMetalGraphicsAPI = 16;

// A manager's identifier in the file is its slot plus one, so slot 0 is stored as 1.
void AddManager(SerializedFileWriter& writer, int slot, Object& manager)
{
    writer.AddEngineObject(slot + 1, manager);
}
} // namespace

// The unlit shader the sample's material draws with, listed in the script
// mapper under the name its text declares.
bool WriteGlobalManagers(const std::string& folder, const GameContent& content, const SampleLevels& levels,
                         const SampleAssetIndex& assets, std::string& error)
{
    constexpr ObjectCreationMode kMode = kCreateObjectFromNonMainThread;
    LocalIdentifierReferences references;
    // These shaders only lend the script mapper pointers that refer into the global assets. They
    // are never added to the writer, so this file holds no shader of its own.
    WrittenObjects shaderStandIns;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier globalAssets;
    globalAssets.pathName = kGlobalAssetsFileName;
    // Added first, which makes the global assets file 1 in the references below.
    writer.AddExternal(globalAssets);

    PlayerSettings player(kMemBaseObject, kMode);
    // Reset runs before the names are set, as it would otherwise replace them with defaults.
    player.Reset();
    player.companyName = "Tavro Samples";
    player.productName = kSampleProductName;
    AddManager(writer, kManagerPlayerSettings, player);
    InputManager input(kMemBaseObject, kMode);
    AddManager(writer, kManagerInputManager, input);
    TagManager tags(kMemBaseObject, kMode);
    AddManager(writer, kManagerTagManager, tags);
    // The game's sources play through the audio manager; the title's letters
    // fall in the 2-D world the settings' gravity rules; the stage's taps find
    // the HUD's boxes through the 3-D physics manager's queries.
    AudioManager audio(kMemBaseObject, kMode);
    audio.Reset();
    Physics2DSettings physics2D(kMemBaseObject, kMode);
    physics2D.Reset();
    PhysicsManager physics(kMemBaseObject, kMode);
    physics.Reset();
    // The three managers are set up in either case, but they go into the file only for the game's
    // levels. The physics manager therefore needs its release at the end even when it was not
    // written.
    if (levels.game)
    {
        AddManager(writer, kManagerAudioManager, audio);
        AddManager(writer, kManagerPhysicsManager, physics);
        AddManager(writer, kManagerPhysics2DSettings, physics2D);
    }
    // Each shader is entered under the same name constant that WriteGlobalAssets stores it with,
    // and its reference must carry the identifier used there.
    ScriptMapper shaders(kMemBaseObject, kMode);
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kUnlitShaderLocal)),
                      EngineString(kSampleUnlitShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kToolkitSpriteShaderLocal)),
                      EngineString(kToolkitSpriteShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kSkyShaderLocal)),
                      EngineString(kSampleSkyShaderName));
    // Counts through kCubeShaders from the same start as WriteGlobalAssets, so the n-th entry
    // names the n-th shader written.
    int64_t cubeLocal = kFirstCubeShaderLocal;
    for (const CubeShader& cube : kCubeShaders)
        shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, cubeLocal++)), EngineString(cube.name));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kBlitCopyShaderLocal)),
                      EngineString(kBlitCopyShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kCollectShadowsShaderLocal)),
                      EngineString(kCollectShadowsShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kFlareShaderLocal)),
                      EngineString(kFlareShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kHaloShaderLocal)),
                      EngineString(kHaloShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kUIDefaultShaderLocal)),
                      EngineString(kUIDefaultShaderName));
    // The same agreement holds for kGIShaders: an entry added to the table moves the later ones
    // along on both sides.
    int64_t giLocal = kFirstGIShaderLocal;
    for (const GIShader& gi : kGIShaders)
        shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, giLocal++)), EngineString(gi.name));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kCombineDepthNormalsShaderLocal)),
                      EngineString(kCombineDepthNormalsShaderName));
    AddManager(writer, kManagerScriptMapper, shaders);
    PravikManager scripts(kMemBaseObject, kMode);
    // The assembly names are gathered for every build, but the manager holding them is added only
    // for the game.
    for (const char* assembly : kSampleScriptAssemblies)
        scripts.GetAssemblyNames().push_back(EngineString(assembly));
    if (levels.game)
        AddManager(writer, kManagerPravikManager, scripts);
    GraphicsSettings graphics(kMemBaseObject, kMode);
    graphics.ResetAfterAddComponent();
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader =
        ShaderReference(Reference(1, kDeferredShadingShaderLocal));
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader =
        ShaderReference(Reference(1, kDeferredReflectionsShaderLocal));
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader =
        ShaderReference(Reference(1, kPrePassLightingShaderLocal));
    AddManager(writer, kManagerGraphicsSettings, graphics);
    TimeManager time(kMemBaseObject, kMode);
    time.Reset();
    AddManager(writer, kManagerTimeManager, time);
    DelayedCallManager delayed(kMemBaseObject, kMode);
    AddManager(writer, kManagerDelayedCallManager, delayed);
    BuildSettings build(kMemBaseObject, kMode);
    // Scenes are listed in the order of levels.scenePaths.
    for (const std::string& scene : levels.scenePaths)
        build.scenes.push_back(scene.c_str());
    build.m_Version = GetTavroVersionString();
    build.isDebugBuild = false;
    // With metalFirst the list becomes 16, 11, 8; without it, 11, 8.
    if (levels.metalFirst)
        build.m_GraphicsAPIs.push_back(kMetalGraphicsAPI);
    for (int32_t api : kGraphicsAPIs)
        build.m_GraphicsAPIs.push_back(api);
    AddManager(writer, kManagerBuildSettings, build);
    QualitySettings quality(kMemBaseObject, kMode);
    AddManager(writer, kManagerQualitySettings, quality);
    // Maps each resource path to an object in another file. The counters below start where
    // WriteGlobalAssets starts its own and must advance in the same steps.
    ResourceManager resources(kMemBaseObject, kMode);
    int64_t atlasLocal = kFirstAtlasLocal;
    for (const std::string& stem : AtlasStems())
    {
        // "-atlas" comes before "-layout" because AddDrawnPair stores the PNG first. The layout of
        // the third stem, for example, is at kFirstAtlasLocal + 5: two stems take four identifiers
        // and its own atlas one more.
        for (const char* part : {"-atlas", "-layout"})
            resources.m_Container.emplace(EngineString((kAtlasResourcePrefix + stem + part).c_str()),
                                          PPtr<Object>(Reference(1, atlasLocal++)));
    }
    int64_t fontLocal = kFirstFontLocal;
    for (const std::string& stem : FontStems())
    {
        for (const char* part : {"-atlas", "-layout"})
            resources.m_Container.emplace(EngineString((kFontResourcePrefix + stem + part).c_str()),
                                          PPtr<Object>(Reference(1, fontLocal++)));
    }
    // A document's key is its whole resource path, while the asset's name leaves out the part up
    // to the first slash.
    int64_t documentLocal = kFirstDocumentLocal;
    for (const GameDocument& document : content.documents)
        resources.m_Container.emplace(EngineString(document.resourcePath.c_str()),
                                      PPtr<Object>(Reference(1, documentLocal++)));
    // A clip's key is the prefix and its name; the asset itself carries the name alone.
    int64_t clipLocal = kFirstClipLocal;
    for (const SoundClip& clip : content.clips)
        resources.m_Container.emplace(EngineString((kClipResourcePrefix + clip.name).c_str()),
                                      PPtr<Object>(Reference(1, clipLocal++)));
    // The levels' prefabs come from their own file, the second external.
    if (!assets.prefabResources.empty())
    {
        FileIdentifier prefabs;
        prefabs.pathName = kSamplePrefabFileName;
        writer.AddExternal(prefabs);
    }
    // The engine finds a resource by its path in lower case, whatever case
    // the game asks for it in.
    for (const auto& [path, local] : assets.prefabResources)
    {
        std::string key = path;
        // The lambda takes an unsigned char because tolower is undefined for negative values,
        // which a plain char can have for bytes above 127. Only the prefab paths are lowered; the
        // keys entered above go in as they are spelled.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        resources.m_Container.emplace(EngineString(key.c_str()), PPtr<Object>(Reference(2, local)));
    }
    // Added once the index is complete, with the entries of all five kinds in it.
    AddManager(writer, kManagerResourceManager, resources);
    RuntimeInitializeOnLoadManager onLoad(kMemBaseObject, kMode);
    AddManager(writer, kManagerRuntimeInitializeOnLoadManager, onLoad);
    // The result is kept rather than returned at once, because the physics manager has to be
    // released whether or not the write succeeded.
    const bool written = Write(writer, folder, "globalgamemanagers", error);
    // The written manager must not stay the builder's physics scene's listener.
    physics.ReleaseOnMainThread();
    return written;
}
} // namespace databuilder
