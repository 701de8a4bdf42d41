/*
 * Runs realtime GI on a live device and checks its stages: the albedo and emission images made by
 * META passes, the solved lightmap as a camera sees it, the captured sky, and the debug overlay.
 * The fixture writes a GI data folder, maps one floor renderer to one system in its own
 * LightmapSettings, and starts the GI module. A test that needs the system then calls
 * SyncSceneData on the folder, and Frame or RenderSystemAlbedo to produce images, which it reads
 * from the data store or from the screen. The manager table, the global light list and the GI
 * module are shared state, so SetUp and AddLightByTheWall put entries in and TearDown takes them
 * out.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "platform/gikit/EnlightenData.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIDebugViews.h"
#include "runtime/gi/realtime/GITextures.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"
#include "tools/gidata/GIFixtureWriter.h"

namespace RealtimeGILiveTests
{

// Realtime GI end to end on real OpenGL ES (Mesa llvmpipe through headless
// EGL): the floor-and-wall system's albedo drawn through its renderer's META
// pass, solved with a light by the wall, and the floor drawn by a camera
// through the realtime lightmap.
namespace
{
constexpr int kSize = 32;
// The system's square starts at texel (4, 2) of a 16 x 16 atlas. The two offsets differ, so
// swapping x and y would show up as a wrong lightmap lookup.
constexpr int32_t kAtlasSize = 16;
constexpr int32_t kOffsetX = 4, kOffsetY = 2;

// Fills the 16 bytes with consecutive values, so HashOf(0x10) holds 0x10 to 0x1F. The seeds used
// here, 0x10, 0x40 and 0x70, lie far enough apart that their byte ranges do not overlap.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(first + i);
    return hash;
}

// Pass 0 draws the floor with its realtime lightmap (RGBM, range 5); pass 1,
// the META pass, lays the mesh out over its lightmap square with a grey
// albedo and no emission.
const char* const kFloorShader = R"(Shader "Tests/RealtimeLitFloor" {
SubShader {
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "Meta" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

// The vertex stage takes the second UVs through the scale-offset into the atlas. The fragment
// decodes RGBM with range 5 and then multiplies by 16, which lifts weak bounced light into the
// range of an 8-bit screen: a decoded value of 0.0625 already gives full white.
const char* const kLitProgram = R"(#version 300 es
uniform highp vec4 tavro_DynamicLightmapST;
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D tavro_DynamicLightmap;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 lightmapUV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    lightmapUV = _glesMultiTexCoord1.xy * tavro_DynamicLightmapST.xy + tavro_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
in highp vec2 lightmapUV;
out mediump vec4 fragColor;
void main()
{
    highp vec4 rgbm = texture(tavro_DynamicLightmap, lightmapUV);
    fragColor = vec4(rgbm.rgb * rgbm.a * 5.0 * 16.0, 1.0);
}
#endif
)";

// The UVs, not the vertices, become the position, so the mesh is drawn flat in lightmap space. The
// control vector picks the output: x above zero gives albedo, otherwise y above zero gives
// emission, otherwise black. As bytes, 0.8 is 204 and 0.6 is 153, the numbers the tests look for.
const char* const kMetaProgram = R"(#version 300 es
uniform highp vec4 tavro_DynamicLightmapST;
uniform highp vec4 tavro_MetaFragmentControl;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
void main()
{
    vec2 uv = _glesMultiTexCoord1.xy * tavro_DynamicLightmapST.xy + tavro_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main()
{
    // Albedo grey, emission green: which of the two a draw gave shows apart.
    fragColor = tavro_MetaFragmentControl.x > 0.0 ? vec4(0.8, 0.8, 0.8, 1.0)
              : tavro_MetaFragmentControl.y > 0.0 ? vec4(0.0, 0.6, 0.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
)";

// A quad over the floor (y = 0, x and z from 0 to 4) whose second UVs span
// the unit square.
Mesh* NewFloor()
{
    // Vertex order and UV order go together: corner (x, 0, z) has the UV (x / 4, z / 4), so a
    // place on the floor maps straight to a place in the lightmap square.
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4)};
    mesh->SetVertices(corners, 4);
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Channel 1 is the second UV set, which the shaders read as _glesMultiTexCoord1; the array
    // holds two floats for each of the 4 vertices.
    mesh->SetUv(1, uv, 4);
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16);
    return mesh;
}

class RealtimeGILive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
        m_Pool.emplace();
        // The folder is written under the same two hashes the tests look up later, so
        // FindSystemData(kSystem) can find the system once SyncSceneData has read it.
        ASSERT_TRUE(WriteGIFolder(m_Folder.Path(), m_Blocks, kSystem.bytes, kProbes.bytes));

        const std::vector<uint8_t> lit =
            StoredProgramRecord(kLitProgram, {"tavro_DynamicLightmapST"}, {"tavro_DynamicLightmap"});
        const std::vector<uint8_t> meta =
            StoredProgramRecord(kMetaProgram, {"tavro_DynamicLightmapST", "tavro_MetaFragmentControl"}, {});
        // Program indices 0 and 1 belong to the lit pass, 2 and 3 to the META pass. Each record
        // stands twice because its text holds both stages.
        m_Shader = LoadStoredShader(kFloorShader, {lit, lit, meta, meta});
        ASSERT_TRUE(m_Shader->IsSupported());
        m_Assets.push_back(m_Shader);
        m_Floor = NewFloor();
        m_Assets.push_back(m_Floor);

        m_FloorObject = CreateGameObject("floor", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_FloorObject->QueryComponent<MeshFilter>()->SetSharedMesh(m_Floor);
        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Assets.push_back(material);
        m_Material = material;
        m_Renderer = m_FloorObject->QueryComponent<MeshRenderer>();
        m_Renderer->SetMaterialAt(material->GetInstanceID(), 0);
        // The floor's half of the system's output, in the atlas: the draw's
        // built-in scale-offset.
        m_Renderer->m_LightmapIndexDynamic = 0;
        // Scale (0.25, 0.25) and offset (0.25, 0.125): the UV (0, 0) lands on texel (4, 2) and (1,
        // 1) on texel (8, 6). These must agree with the system offset and atlas size given in
        // MapTheFloor.
        m_Renderer->m_LightmapTilingOffsetDynamic = Vector4f(
            4.0f / kAtlasSize, 4.0f / kAtlasSize, float(kOffsetX) / kAtlasSize, float(kOffsetY) / kAtlasSize);

        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 0, 1));
        // Straight down on the floor's centre: screen up is +z, away from the wall.
        m_CameraObject->FindTransform()->SetPositionAndRotation(
            Vector3f(2, 4, 2), EulerToQuaternion(Vector3f(3.14159265f / 2.0f, 0, 0)));
        m_Camera = m_CameraObject->QueryComponent<Camera>();

        m_Settings = static_cast<LightmapSettings*>(CreateObjectOfClass(LightmapSettings::kClassID));
        m_Assets.push_back(m_Settings);
        m_Render = static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID));
        m_Render->Reset();
        m_Render->m_AmbientMode = kAmbientFlat;
        m_Render->m_AmbientSkyColor = ColorRGBAf(0.05f, 0.05f, 0.05f, 1.0f);
        m_Assets.push_back(m_Render);
        m_PreviousSettings = GetManagerPtrFromTable(kManagerLightmapSettings);
        m_PreviousRender = GetManagerPtrFromTable(kManagerRenderSettings);
        SetManagerPtrInTable(kManagerLightmapSettings, m_Settings);
        SetManagerPtrInTable(kManagerRenderSettings, m_Render);
        // The mapping needs the renderer's instance ID and the fixture's settings, so it follows
        // both. It is complete, and both managers are in the table, before the GI module starts.
        MapTheFloor();
        InitializeRealtimeGI();
        GetRealtimeGIManager()->SetProcessorCount(2);
    }

    // The GI module is cleaned up first, while the settings, objects and device it worked with are
    // still there. The pool, screen and device go last, in the reverse of the order they were
    // made.
    void TearDown() override
    {
        CleanupRealtimeGI();
        // The list was given nodes that live in this fixture, so they must leave it before the
        // fixture is destroyed.
        for (LightNode& node : m_Nodes)
            GetGlobalLightList()->Remove(node);
        SetManagerPtrInTable(kManagerLightmapSettings, m_PreviousSettings);
        SetManagerPtrInTable(kManagerRenderSettings, m_PreviousRender);
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        if (m_FloorObject != nullptr)
            DestroyGameObjectHierarchy(*m_FloorObject);
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
        // Later assets can refer to earlier ones, as a material does to its shader, so they are
        // destroyed from the back.
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DestroyObjectUnchecked(*it);
        m_Pool.reset();
        m_Screen.reset();
        m_Live.reset();
    }

    // The floor renderer draws the whole system square (floor and wall) with
    // its META pass.
    void MapTheFloor()
    {
        // Three linked entries make up the mapping: the renderer, the system it belongs to, and
        // the atlas that holds the system's output. The first two carry the fixture blocks' own
        // GUIDs, and the system also carries kSystem, the hash its data was written under.
        EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        EnlightenRendererInformation renderer;
        renderer.rendererInstanceID = m_Renderer->GetInstanceID();
        // A scale of 1 in both directions lets the renderer fill the whole system square.
        renderer.dynamicLightmapSTInSystem[0] = renderer.dynamicLightmapSTInSystem[1] = 1.0f;
        renderer.instanceHash = ToHash128(m_Blocks.m_InstanceGuid);
        mapping.renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererSize = 1;
        system.atlasOffsetX = kOffsetX;
        system.atlasOffsetY = kOffsetY;
        system.inputSystemHash = ToHash128(m_Blocks.m_SystemGuid);
        system.radiositySystemHash = kSystem;
        mapping.systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = kAtlasSize;
        atlas.atlasHash = HashOf(0x70);
        mapping.systemAtlases.push_back(atlas);
        // Built last, once the entries it has to cover are in the lists.
        mapping.BuildRendererLookup();
    }

    void AddLightByTheWall()
    {
        // Places a point light half a unit from the wall's side of the floor, halfway along x.
        // With a range of 4 it is much closer to the floor's low z edge than to the far one at z =
        // 4, which gives the brightness slope the test measures.
        LightRecord& record = m_Records.emplace_back();
        record.type = kLightPoint;
        record.position = Vector3f(2.0f, 1.0f, 0.5f);
        record.range = 4.0f;
        record.lightmappingMode = 4;
        // The matrix repeats the position with unrotated axes, so the record's two descriptions of
        // the place agree.
        record.localToWorld.SetPositionAndBasis(record.position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                Vector3f(0, 0, 1));
        GameObject* gameObject = CreateGameObject("light", "Transform", nullptr);
        m_Objects.push_back(gameObject);
        LightNode& node = m_Nodes.emplace_back();
        node.record = &record;
        node.gameObject = gameObject;
        node.instanceID = 901;
        // Added after the node is filled in, so the list does not get a node without its record.
        GetGlobalLightList()->Add(node);
    }

    EnlightenRuntimeManager& Manager() { return *GetRealtimeGIManager(); }

    // One engine frame for the GI: the update, then a flush of the commands in the update manager.
    // A solve's result reaches the textures at a later Update, so a test that reads them needs one
    // more after its last Frame.
    void Frame()
    {
        Manager().Update();
        Manager().GetUpdateManager()->FlushCommands();
    }

    // Reads the red byte of one screen pixel, with y counted from the bottom. It returns a value,
    // so it uses EXPECT_TRUE, as the ASSERT macros need a void function; a failed read is reported
    // and the test goes on.
    int Red(int x, int y)
    {
        uint8_t pixel[4] = {};
        EXPECT_TRUE(m_Live->device->CaptureScreenshot(x, y, 1, 1, pixel));
        return pixel[0];
    }

    const Hash128 kSystem = HashOf(0x10);
    const Hash128 kProbes = HashOf(0x40);
    TemporaryFolder m_Folder;
    GIFixtureBlocks m_Blocks = BuildFloorAndWall(4);
    std::unique_ptr<LiveDevice> m_Live;
    std::unique_ptr<ScopedTestScreen> m_Screen;
    std::optional<ScopedRenderTextureTempPool> m_Pool;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Floor = nullptr;
    GameObject* m_FloorObject = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    LightmapSettings* m_Settings = nullptr;
    RenderSettings* m_Render = nullptr;
    Object* m_PreviousSettings = nullptr;
    Object* m_PreviousRender = nullptr;
    // Deques, because adding at the end leaves earlier elements where they are. A node points at
    // its record and the global list is handed the node, so a vector that grew would leave both
    // with stale addresses.
    std::deque<LightRecord> m_Records;
    std::deque<LightNode> m_Nodes;
    std::vector<Object*> m_Objects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(RealtimeGILive, TheMetaPassGivesTheAlbedoAndALightByTheWallBrightensTheFloorNearIt)
{
    // The light and the mapping are in place before the sync, so the first frame already works
    // with both.
    AddLightByTheWall();
    Manager().SyncSceneData(m_Folder.Path().c_str());
    ASSERT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    Frame();

    // The META image, reduced to the albedo size, in R, G, B, A order.
    RadiosityData* data = Manager().GetDataStore().FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->albedoTextureData, nullptr);
    const uint8_t* albedo = data->albedoTextureData;
    const size_t texels = size_t(m_Blocks.m_AlbedoWidth) * size_t(m_Blocks.m_AlbedoHeight);
    for (size_t t = 0; t < texels; ++t)
    {
        // The META pass's grey of 0.8 is 204 of 255. All texels are checked, which also shows that
        // the floor covers the whole square with no gap at its edges.
        ASSERT_NEAR(albedo[t * 4 + 0], 204, 3) << t;
        ASSERT_EQ(albedo[t * 4 + 3], 255) << t;
    }
    EXPECT_EQ(Manager().GetAlbedoVersion(), 1u);

    for (int frame = 0; frame < 4; ++frame)
        Frame();
    Manager().Update(); // uploads the last solve
    Manager().GetUpdateManager()->FlushCommands();
    Texture2D* lightmap = Manager().GetSystemOutputTexture(kSystem, 0);
    ASSERT_NE(lightmap, nullptr);
    // Ties the solved texture to what the draw will sample: the floor's dynamic lightmap index is
    // 0, and the settings must give this very texture for it.
    ASSERT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).lightmap, lightmap->GetTextureID());

    m_Camera->StandaloneRender(0, nullptr, nullptr);
    // Rows 6 and 25 lie equally far from the screen's middle, so the view treats them alike and
    // the difference comes from the light. The margin of 8 steps keeps noise from passing as a
    // slope.
    const int nearTheWall = Red(kSize / 2, 6);
    const int farFromIt = Red(kSize / 2, kSize - 7);
    EXPECT_GT(nearTheWall, farFromIt + 8) << nearTheWall << " near, " << farFromIt << " far";
    EXPECT_GT(farFromIt, 0);
}

// The emission render draws realtime-emissive materials, and baked-emissive
// ones only when all emission is asked for; bit 4 keeps a material out of it.
TEST_F(RealtimeGILive, TheEmissionRenderTakesTheMaterialsItsFlagsAskFor)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    ASSERT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    RadiosityData* data = Manager().GetDataStore().FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    Material* material = m_Material;

    struct Case
    {
        uint32_t materialFlags;
        bool allEmission; // render flags 6, else 2
        bool drawn;
    };
    // The expected result follows from the bits: a material is drawn when it has bit 1, or bit 2
    // with all emission asked for, and does not have bit 4. So flags 2 are drawn in the second
    // mode alone, while 5 is left out in both modes although it has bit 1.
    const Case cases[] = {
        {1, false, true}, {1, true, true},   {2, false, false}, {2, true, true},  {3, false, true},
        {3, true, true},  {5, false, false}, {5, true, false},  {6, true, false}, {0, true, false},
    };
    const size_t texels = size_t(m_Blocks.m_AlbedoWidth) * size_t(m_Blocks.m_AlbedoHeight);
    for (const Case& c : cases)
    {
        material->SetLightmapFlags(c.materialFlags);
        // The fill value 0x7F is 127, which matches neither black nor the emission's green of 153.
        // A render that left the old image in place would therefore fail the checks below, even
        // after a case with the same result.
        if (data->emissiveTextureData != nullptr) // made by the first render
            std::memset(data->emissiveTextureData, 0x7F, texels * 4);
        ASSERT_TRUE(Manager().RenderSystemAlbedo(m_Blocks.m_SystemGuid, true, c.allEmission))
            << c.materialFlags << " " << c.allEmission;
        // Fetched after the render, as the buffer does not exist before the first one.
        const uint8_t* emission = data->emissiveTextureData;
        for (size_t t = 0; t < texels; ++t)
        {
            // Red is zero whether or not the material is drawn, since the emission colour is (0,
            // 0.6, 0). Grey albedo in this image would show here as 204.
            ASSERT_EQ(emission[t * 4 + 0], 0) << c.materialFlags << " " << c.allEmission << " " << t;
            if (c.drawn)
                ASSERT_NEAR(emission[t * 4 + 1], 153, 3)
                    << c.materialFlags << " " << c.allEmission << " " << t;
            else
                ASSERT_EQ(emission[t * 4 + 1], 0) << c.materialFlags << " " << c.allEmission << " " << t;
        }
        // The albedo is drawn whatever the emission flags.
        EXPECT_NEAR(data->albedoTextureData[0], 204, 3) << c.materialFlags;
    }
}

namespace
{
// Pass p of a six-sided sky paints its cube face ((p + 1) / 10, 0.5, 0.25).
std::string SkyPassProgram(int pass)
{
    // One decimal is enough to keep the passes apart: pass 0 writes red 0.1 and pass 5 writes 0.6.
    // Green and blue are the same for all six, so red alone tells which pass drew a face.
    char colour[64];
    std::snprintf(colour, sizeof(colour), "vec4(%.1f, 0.5, 0.25, 1.0)", 0.1 * (pass + 1));
    return std::string(R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main()
{
    fragColor = )") +
           colour + R"(;
}
#endif
)";
}

// Pass p uses program indices 2p and 2p + 1, so pass 2 uses 4 and 5. The list of records given to
// LoadStoredShader must follow the same order.
std::string SixSidedSkyShader()
{
    std::string source = "Shader \"Tests/SixSidedSky\" {\nSubShader {\n";
    for (int pass = 0; pass < 6; ++pass)
    {
        // A pass's text takes at most 170 characters, with two-digit indices, so it fits with room
        // to spare. Longer pass text needs a larger buffer, as snprintf cuts off what does not
        // fit.
        char text[256];
        std::snprintf(text, sizeof(text),
                      "    Pass {\n        Cull Off\n"
                      "        Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex %d } }\n"
                      "        Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex %d } }\n    }\n",
                      2 * pass, 2 * pass + 1);
        source += text;
    }
    return source + "}\n}";
}
} // namespace

TEST_F(RealtimeGILive, TheSkyboxIsCapturedFaceByFaceInCubeOrderAtTheAmbientIntensity)
{
    std::vector<std::vector<uint8_t>> programs;
    for (int pass = 0; pass < 6; ++pass)
    {
        // The text holds both stages, so the record goes in twice, for the vertex index and the
        // fragment index of this pass.
        const std::vector<uint8_t> record = StoredProgramRecord(SkyPassProgram(pass).c_str(), {}, {});
        programs.push_back(record);
        programs.push_back(record);
    }
    Shader* sky = LoadStoredShader(SixSidedSkyShader().c_str(), programs);
    ASSERT_TRUE(sky->IsSupported());
    m_Assets.push_back(sky);
    Material* material = Material::CreateMaterial(sky, 0);
    m_Assets.push_back(material);
    m_Render->m_AmbientMode = kAmbientSkybox;
    m_Render->m_AmbientIntensity = 0.8f;
    m_Render->m_SkyboxMaterial = material;

    constexpr int32_t kResolution = 8;
    // The start value of -1 lies outside the range of a colour, so a face the capture did not
    // write fails the checks. The size is 8 * 8 texels * 6 faces * 4 floats = 1536.
    std::vector<float> cube(size_t(kResolution) * kResolution * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::CaptureEnvironment(kResolution, cube.data()));
    // Faces +X, -X, +Y, -Y, +Z, -Z are the cube's quads drawn by passes 2, 3, 4, 5, 0, 1.
    const int kPassOfFace[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        // Faces follow one another, with rows inside a face and four floats to a texel. For face 1
        // the index is (64 + 4 * 8 + 4) * 4 = 400. A texel in the middle stays clear of the face's
        // edges, where a neighbouring quad could show.
        const float* centre =
            cube.data() + (size_t(face) * kResolution * kResolution + size_t(kResolution / 2) * kResolution +
                           size_t(kResolution / 2)) *
                              4;
        // The intensity scales the colour before the change to linear space, not after it. Face 0
        // is drawn by pass 2, so its red is the linear value of 0.8 * 0.3 = 0.24.
        EXPECT_NEAR(centre[0], GammaToLinearSpace(0.8f * 0.1f * float(kPassOfFace[face] + 1)), 0.01f) << face;
        EXPECT_NEAR(centre[1], GammaToLinearSpace(0.8f * 0.5f), 0.01f) << face;
        EXPECT_NEAR(centre[2], GammaToLinearSpace(0.8f * 0.25f), 0.01f) << face;
        EXPECT_EQ(centre[3], 1.0f) << face;
    }
}

namespace
{
// A content shader as the data builder stores it: records 2k and 2k + 1 from
// its k-th program text, the fragment's reading "_MainTex" when textured.
Shader* LoadContentShader(const char* text, std::initializer_list<const char*> programs, bool textured)
{
    std::vector<std::vector<uint8_t>> records;
    for (const char* program : programs)
    {
        CompiledSubProgram compiled;
        compiled.programType = 4; // OpenGL ES 3
        compiled.code = program;
        // The vertex record lists the channels its stage reads. They are cleared before the
        // fragment record is written from the same structure, which names the texture instead.
        compiled.bindings = {{0, 0}, {3, 4}}; // position, texture coordinate 0
        records.push_back(WriteCompiledSubProgram(compiled));
        compiled.bindings.clear();
        if (textured)
            compiled.resources.push_back(
                {"_MainTex", CompiledSubProgram::kTexture, 0, CompiledSubProgram::TextureExtra(2, 0)});
        records.push_back(WriteCompiledSubProgram(compiled));
    }
    return LoadStoredShader(text, records);
}
} // namespace

TEST_F(RealtimeGILive, TheStandardShadersMetaPassGivesItsColourAsTheAlbedo)
{
    Shader* standard =
        LoadContentShader(kStandardShaderSource, {kStandardShaderProgram, kStandardMetaProgram}, true);
    ASSERT_TRUE(standard->IsSupported());
    m_Assets.push_back(standard);
    Material* material = Material::CreateMaterial(standard, 0);
    m_Assets.push_back(material);
    // Three different channel values, so a swap of channels in the albedo would be noticed.
    material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // A white albedo texture of its own: this device has no built-in textures made.
    Texture2D* white = CreateGITexture(1, 1, 1, "white");
    m_Assets.push_back(white);
    // One texel of four bytes, all 255. White leaves the material's colour as it is, so the albedo
    // depends on _Color alone.
    std::memset(white->GetTextureData()->GetLevel(0, 0), 255, 4);
    white->Apply(false, false);
    material->SetTexture(FastPropertyName("_MainTex").index, white);
    // Replaces the fixture's grey test material before the sync, so the first frame's META draw
    // already uses this one.
    m_Renderer->SetMaterialAt(material->GetInstanceID(), 0);

    Manager().SyncSceneData(m_Folder.Path().c_str());
    Frame();
    RadiosityData* data = Manager().GetDataStore().FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->albedoTextureData, nullptr);
    const uint8_t* albedo = data->albedoTextureData;
    const size_t texels = size_t(m_Blocks.m_AlbedoWidth) * size_t(m_Blocks.m_AlbedoHeight);
    for (size_t t = 0; t < texels; ++t)
    {
        // As bytes, 0.5 is 128, 0.25 is 64, and blue is held at 0.97, which is 247, though the
        // material asks for 1.
        ASSERT_NEAR(albedo[t * 4 + 0], 128, 3) << t;
        ASSERT_NEAR(albedo[t * 4 + 1], 64, 3) << t;
        ASSERT_NEAR(albedo[t * 4 + 2], 247, 3) << t; // held below 0.97
        ASSERT_EQ(albedo[t * 4 + 3], 255) << t;
    }
}

namespace
{
// The debug views' shaders as the data brings them, held by a script mapper
// that is the engine's until they are unloaded (the UVs' shader only when
// asked for).
class DebugShaders
{
public:
    // The mapper goes into the table last, when its shaders have been added, and the former mapper
    // is saved just before that. It is the first entry in m_Objects, so a teardown from the back
    // destroys the shaders before it.
    explicit DebugShaders(bool withUVs)
    {
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        m_Objects.push_back(mapper);
        Add(*mapper, "Hidden/GIDebug/TextureUV",
            LoadContentShader(kGIDebugTextureUVShaderSource, {kGIDebugTextureUVShaderProgram}, true));
        if (withUVs)
            Add(*mapper, "Hidden/GIDebug/UV1sAsPositions",
                LoadContentShader(kGIDebugUV1sAsPositionsShaderSource, {kGIDebugUV1sAsPositionsShaderProgram},
                                  false));
        Add(*mapper, "Unlit/Color",
            LoadContentShader(kUnlitColorShaderSource, {kUnlitColorShaderProgram}, false));
        m_Previous = GetManagerPtrFromTable(kManagerScriptMapper);
        SetManagerPtrInTable(kManagerScriptMapper, mapper);
    }
    ~DebugShaders() { Unload(); }
    // Not copyable, since two copies would destroy the same objects and restore the table twice.
    DebugShaders(const DebugShaders&) = delete;
    DebugShaders& operator=(const DebugShaders&) = delete;

    // Can be called more than once: the emptied list marks the work as done, so the destructor
    // does nothing after an explicit call. The table gets the former mapper back before this one
    // is destroyed.
    void Unload()
    {
        if (m_Objects.empty())
            return;
        SetManagerPtrInTable(kManagerScriptMapper, m_Previous);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectUnchecked(*it);
        m_Objects.clear();
    }

private:
    void Add(ScriptMapper& mapper, const char* name, Shader* shader)
    {
        EXPECT_TRUE(shader->IsSupported()) << name;
        m_Objects.push_back(shader);
        mapper.AddShader(shader, EngineString(name));
    }

    Object* m_Previous = nullptr;
    std::vector<Object*> m_Objects;
};

using Pixel = std::array<uint8_t, 4>;

// The overlay of a 4 x 4 green GI texture drawn on a black screen, and the
// pixels asked for read back.
std::vector<Pixel> DrawGreenPanel(LiveDevice& live, MeshRenderer* renderer, float scale,
                                  std::initializer_list<std::array<int, 2>> points)
{
    // The texture belongs to this function: it is filled, uploaded with Apply, drawn once and
    // destroyed before the return. The callers get copied pixels, in the order of their points.
    Texture2D* texture = CreateGITexture(4, 4, 1, "panel");
    uint8_t* pixels = texture->GetTextureData()->GetLevel(0, 0);
    for (int t = 0; t < 16; ++t)
    {
        const uint8_t green[4] = {0, 200, 0, 255};
        std::memcpy(pixels + t * 4, green, 4);
    }
    texture->Apply(false, false);

    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    // Drawing goes to the screen itself, cleared to black, so a pixel the overlay does not touch
    // reads as zero.
    RenderTexture::SetActive(nullptr);
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    DrawGITextureOverlay(texture, 1, renderer, 1, scale);
    std::vector<Pixel> read;
    for (const auto& [x, y] : points)
    {
        // Read back before EndFrame, while the frame just drawn is still the current one.
        Pixel& pixel = read.emplace_back();
        EXPECT_TRUE(live.device->CaptureScreenshot(x, y, 1, 1, pixel.data()));
    }
    device.EndFrame();
    DestroyObjectUnchecked(texture);
    return read;
}
} // namespace

TEST_F(RealtimeGILive, TheDebugPanelShowsTheTextureInsideItsBorder)
{
    // Lives inside the test body, so its shaders are gone before TearDown releases the device.
    DebugShaders shaders(false);
    // Its own 4 x 4 at (5, 5).
    const std::vector<Pixel> read = DrawGreenPanel(*m_Live, nullptr, 0.0f, {{4, 6}, {6, 6}, {12, 12}});
    const Pixel &border = read[0], &inside = read[1], &outside = read[2];
    EXPECT_NEAR(border[0], 242, 2);
    EXPECT_NEAR(border[1], 184, 2);
    EXPECT_NEAR(border[2], 68, 2);
    EXPECT_NEAR(inside[0], 0, 2);
    EXPECT_NEAR(inside[1], 200, 2);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

// A renderer that is only inspected (it has no realtime lightmap of its own,
// no camera draws it) shows its UV layout over the panel: its draw binds the
// pass's vertex channels, the second UVs among them.
TEST_F(RealtimeGILive, TheOverlayDrawsTheInspectedRenderersUVsOverThePanel)
{
    DebugShaders shaders(true);
    m_Renderer->m_LightmapIndexDynamic = 0xFFFF;
    // Fitted to the screen: 22 x 22 at (5, 5); the floor's UVs span all of it.
    const std::vector<Pixel> read = DrawGreenPanel(*m_Live, m_Renderer, 1.0f, {{16, 16}, {30, 30}});
    const Pixel &centre = read[0], &outside = read[1];
    // The box colour at its alpha over the green (no wireframe on this device:
    // the triangles are filled).
    EXPECT_NEAR(centre[0], 47, 3);
    EXPECT_NEAR(centre[1], 191, 3);
    EXPECT_NEAR(centre[2], 93, 3);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

// The overlay draws with the shaders the engine holds now: a shader missing
// at its first draw is taken up once the data brings it, and shaders unloaded
// with their data give way to those loaded after them.
TEST_F(RealtimeGILive, TheOverlayDrawsWithTheShadersLoadedAfterItsFirstDraw)
{
    m_Renderer->m_LightmapIndexDynamic = 0xFFFF;
    DebugShaders first(false);
    // Copies the pixel, as the vector it comes from is gone at the end of the statement. With no
    // UV shader loaded the panel must still appear, in its plain green.
    const Pixel without = DrawGreenPanel(*m_Live, m_Renderer, 1.0f, {{16, 16}})[0];
    EXPECT_EQ(without[0], 0);
    EXPECT_NEAR(without[1], 200, 2);
    // Destroys the shaders that the first draw used, so the next draw has to find the new ones,
    // even under the name that was present before.
    first.Unload();

    DebugShaders loaded(true);
    const std::vector<Pixel> read = DrawGreenPanel(*m_Live, m_Renderer, 1.0f, {{16, 16}, {4, 16}});
    const Pixel &centre = read[0], &border = read[1];
    EXPECT_NEAR(centre[0], 47, 3);
    EXPECT_NEAR(centre[1], 191, 3);
    EXPECT_NEAR(centre[2], 93, 3);
    // The point (4, 16) lies just left of the panel's first column at 5. A sum of 765 is reached
    // only when all three channels are 255, so this border is pure white.
    EXPECT_EQ(border[0] + border[1] + border[2], 3 * 255);
}

} // namespace RealtimeGILiveTests
