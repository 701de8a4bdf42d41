#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "tests/settings/support/SettingsTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// Graphics start-up up to the global managers: the engine's graphics part
// starts (the built-in textures are made, the maximum shader LOD is set),
// then the GPU check, then the statistics report, then the managers' file
// (absent here, so start-up stops there).
namespace
{
class StatisticsHooks : public IPlayerPlatform
{
public:
    void StartHardwareStatistics() override { ++started; }
    int started = 0;
};

class GraphicsStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Caps->gles.glesLevel = 2;
        m_Caps->rendererString = "Tester";
        CreatePathNamePersistentManager();
        SetPlayerPlatform(&m_Hooks);
    }
    void TearDown() override
    {
        SetPlayerPlatform(nullptr);
        EXPECT_TRUE(CleanupEngineGraphics());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        ResetBuiltinTexturesForTests();
        DestroyJobQueue();
        DestroyPersistentManager();
    }
    void ExpectGraphicsPartStarted()
    {
        EXPECT_TRUE(IsEngineGraphicsInitialized());
        ASSERT_TRUE(BuiltinTexturesInitialized());
        EXPECT_NE(GetBuiltinWhiteTexture(), nullptr);
        EXPECT_EQ(Tintforge::GetGlobalMaximumLOD(), std::numeric_limits<int32_t>::max());
    }

    // A built-in resource file holding the default sprite material.
    void InstallBuiltinResourceFile()
    {
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        AddStandIn<MaterialStandIn>(writer, 10754, "Sprites-Default");
        const std::string file = m_Folder / "builtin";
        ASSERT_TRUE(writer.WriteToFile(file.c_str()));
        GetPersistentManager().SetPathRemap("library/tavro default resources", file.c_str());
    }

    TemporaryFolder m_Folder;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
    ScopedCurrentGfxDevice m_Current{&m_Device};
    StatisticsHooks m_Hooks;
    ReportCapture m_Log;
};
} // namespace

TEST_F(GraphicsStartupTest, ADeviceBelowTheRequiredVersionIsRefusedWithItsReason)
{
    m_Caps->gles.glMajorVersion = 2;
    m_Caps->gles.glMinorVersion = 0;
    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_NE(m_Log.Console().find("PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3.0 is required. "
                                   "Your GPU (Tester) or OpenGL ES drivers only supports OpenGL 2.0\n"),
              std::string::npos)
        << m_Log.Console();
    ExpectGraphicsPartStarted();
    EXPECT_EQ(m_Hooks.started, 0);
}

TEST_F(GraphicsStartupTest, AnAcceptedDeviceStartsTheStatisticsReportBeforeTheManagersLoad)
{
    m_Caps->gles.glMajorVersion = 3;
    m_Caps->gles.glMinorVersion = 0;
    EXPECT_FALSE(PlayerInitEngineGraphics());
    const std::string console = m_Log.Console();
    EXPECT_EQ(console.find("GPU not supported"), std::string::npos) << console;
    EXPECT_NE(console.find("PlayerInitEngineGraphics: "), std::string::npos) << console;
    ExpectGraphicsPartStarted();
    EXPECT_EQ(m_Hooks.started, 1);
}

namespace
{
// A collection of one forward-base variant of a shader whose one pass names
// itself by its stencil reference, which the device logs when it binds it.
ShaderVariantCollection* NewCollectionNamed(int32_t reference, std::vector<Object*>& made)
{
    auto* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    const std::string text =
        "Shader \"Tests/WarmUp" + std::to_string(reference) +
        "\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Stencil { Ref " +
        std::to_string(reference) +
        " Comp Always } Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { "
        "SubProgram { \"f\" } } } } }";
    shader->SetScript(EngineString(text.c_str()));
    auto* collection =
        static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
    collection->AddVariant(shader, EngineString(""), 4);
    made.push_back(collection);
    made.push_back(shader);
    return collection;
}

// The collections warmed up, by the stencil references of the passes the device bound.
std::vector<int32_t> WarmedUp(const RecordingGfxDevice& device)
{
    std::vector<int32_t> warmed;
    for (const RecordingGfxDevice::Call& call : device.Calls())
        if (call.name == "SetStencilState")
            warmed.push_back(std::stoi(call.arguments.substr(call.arguments.find("ref=") + 4)));
    return warmed;
}
} // namespace

TEST_F(GraphicsStartupTest, TheGraphicsSettingsPreloadedCollectionsAreWarmedUpOnceInOrder)
{
    std::vector<Object*> made;
    GraphicsSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.GetPreloadedShaders().push_back(
        ShaderVariantCollectionReference(NewCollectionNamed(41, made)->GetInstanceID()));
    settings.GetPreloadedShaders().push_back(
        ShaderVariantCollectionReference(0)); // an empty entry is passed over
    settings.GetPreloadedShaders().push_back(
        ShaderVariantCollectionReference(NewCollectionNamed(17, made)->GetInstanceID()));
    // An always-included shader that no longer resolves is passed over without a failure.
    settings.GetAlwaysIncludedShaders().push_back(ShaderReference(0x7FFFFFF0));
    SetManagerPtrInTable(kManagerGraphicsSettings, &settings);
    m_Device.ClearCalls();
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_TRUE(InitializeEngineGraphics()); // the second call finds the engine's graphics started
    EXPECT_EQ(WarmedUp(m_Device), (std::vector<int32_t>{41, 17}));
    SetManagerPtrInTable(kManagerGraphicsSettings, nullptr);
    for (Object* object : made)
        DeleteObjectLocked(object);
}

// The graphics settings resolve each preloaded collection and warm it up; an
// ID that names no collection is a failure, not a crash.
TEST_F(GraphicsStartupTest, ThePreloadedCollectionsAreResolvedAndWarmedUpByTheGraphicsSettings)
{
    auto* collection =
        static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
    GraphicsSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.GetPreloadedShaders().push_back(ShaderVariantCollectionReference(collection->GetInstanceID()));
    settings.GetPreloadedShaders().push_back(ShaderVariantCollectionReference(0x7FFFFFF0));
    settings.WarmUpPreloadedShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_FALSE(GraphicsSettings::WarmUpShaderVariantCollection(0x7FFFFFF0));
    EXPECT_TRUE(GraphicsSettings::WarmUpShaderVariantCollection(collection->GetInstanceID()));
    DeleteObjectLocked(collection);
}

// A player that shuts its graphics down takes the graphics part's lookups
// into the built-in resources with it: what runs afterwards (a level's scene
// replacement, a render settings reset, a deferred light) finds nothing and
// reports nothing, as before the first start-up, rather than asking the
// emptied table.
TEST_F(GraphicsStartupTest, AShutdownTakesTheBuiltinResourceLookupsWithIt)
{
    InstallBuiltinResourceFile();
    ASSERT_TRUE(InitializeEngineGraphics());
    LoadDefaultSpriteMaterial();
    ASSERT_NE(GetDefaultSpriteMaterial(), nullptr);
    const int32_t material = GetDefaultSpriteMaterial()->GetInstanceID();

    ASSERT_TRUE(CleanupEngineGraphics());
    m_Log.Clear();
    struct Lookup
    {
        const char* what;
        Object* (*find)();
    };
    const Lookup lookups[] = {
        {"the default sprite material kept", [] { return static_cast<Object*>(GetDefaultSpriteMaterial()); }},
        {"the default sprite material after a level",
         []
         {
             LoadDefaultSpriteMaterial();
             return static_cast<Object*>(GetDefaultSpriteMaterial());
         }},
        {"the render settings' spot cookie",
         []
         {
             RenderSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
             settings.Reset();
             return static_cast<Object*>(settings.GetSpotCookie());
         }},
        {"a deferred light volume",
         [] { return static_cast<Object*>(FindDeferredMeshResource("Cube.fbx")); }},
        {"a built-in shader",
         [] { return static_cast<Object*>(Shader::FindBuiltinShader("Normal-Diffuse.shader")); }},
    };
    for (const Lookup& lookup : lookups)
    {
        EXPECT_EQ(lookup.find(), nullptr) << lookup.what;
        EXPECT_EQ(m_Log.Count(), 0u) << lookup.what << ": " << m_Log.Reports()[0].message;
        m_Log.Clear();
    }
    EXPECT_EQ(FindLiveObjectByInstanceID(material), nullptr);
}

// A start-up after a shutdown in one process finds the built-in resources the
// first one found, though the shutdown destroyed those it had loaded.
TEST_F(GraphicsStartupTest, AStartUpAfterAShutdownLoadsTheBuiltinResourcesTheFirstLoaded)
{
    InstallBuiltinResourceFile();
    for (int start = 1; start <= 2; ++start)
    {
        ASSERT_TRUE(InitializeEngineGraphics());
        m_Log.Clear();
        LoadDefaultSpriteMaterial();
        Material* material = GetDefaultSpriteMaterial();
        ASSERT_NE(material, nullptr) << "start-up " << start;
        EXPECT_EQ(std::string(material->GetName()), "Sprites-Default");
        EXPECT_EQ(m_Log.Count(), 0u) << "start-up " << start << ": " << m_Log.Reports()[0].message;
        ASSERT_TRUE(CleanupEngineGraphics());
    }
}
