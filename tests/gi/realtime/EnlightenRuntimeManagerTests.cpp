/*
 * Drives the realtime GI manager through loading, solving, uploading and unloading, using a small
 * generated scene written to a temporary folder. The fixture installs its own lightmap and render
 * settings as the active managers, describes one system in one atlas, and starts the GI module. A
 * test typically calls SyncSceneData to bring the registered systems in line with the mapping,
 * then runs frames in which Update queues a solve and a later Update uploads it. Results are read
 * from the CPU copies of the atlas textures, so no graphics device is needed. Worker threads write
 * those pixels, so they have to be flushed before reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <vector>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenSystem.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/realtime/AtlasedSystem.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIDataFile.h"
#include "runtime/gi/realtime/GIInputHashing.h"
#include "runtime/gi/realtime/GIInspectionOverlay.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/gidata/GIFixtureWriter.h"

namespace EnlightenRuntimeManagerTests
{
// The realtime GI manager over the floor-and-wall fixture: a scene mapping of
// one system in one atlas, loaded from a GI folder, solved, uploaded and
// unloaded again.
namespace
{
// Sixteen consecutive byte values from the given one, so HashOf(0x10) is 10, 11 up to 1F in hex.
// Starting values at least 16 apart give hashes that share no byte, which keeps the system, probe
// and atlas hashes from being mistaken for each other.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(first + i);
    return hash;
}

const Hash128 kSystem = HashOf(0x10);
const Hash128 kProbes = HashOf(0x40);
const Hash128 kAtlas = HashOf(0x70);
// Floor and wall have 4 x 4 output texels each, stacked into one rectangle 4 wide and 8 high.
constexpr int32_t kCells = 4; // output 4 x 8
constexpr int32_t kAtlasSize = 16;
// Not at the origin, so that a write that ignores the offset is noticed. The rectangle covers
// columns 4 to 7 and rows 2 to 9 of the 16 x 16 atlas, and texel (0, 0) stays outside it.
constexpr int32_t kOffsetX = 4, kOffsetY = 2;

class RealtimeGIManagerTest : public ::testing::Test
{
protected:
    // The files, settings and mapping are ready before the module starts. Nothing is loaded yet:
    // each test calls SyncSceneData itself, so it can still change the mapping, the files or the
    // lights first.
    void SetUp() override
    {
        ASSERT_TRUE(WriteGIFolder(m_Folder.Path(), m_Blocks, kSystem.bytes, kProbes.bytes));
        m_Settings = CreateScratchObject<LightmapSettings>();
        m_Render = CreateScratchObject<RenderSettings>();
        m_Render->Reset();
        // A flat ambient with three different channel values, so a swapped or dropped channel
        // would show in the environment cube.
        m_Render->m_AmbientMode = kAmbientFlat;
        m_Render->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f);
        m_PreviousSettings = GetManagerPtrFromTable(kManagerLightmapSettings);
        m_PreviousRender = GetManagerPtrFromTable(kManagerRenderSettings);
        SetManagerPtrInTable(kManagerLightmapSettings, m_Settings);
        SetManagerPtrInTable(kManagerRenderSettings, m_Render);
        MapOneSystem(kAtlasSize);
        InitializeRealtimeGI();
        // A fixed count in place of the machine's own, so the number of workers does not depend on
        // where the test runs.
        Manager().SetProcessorCount(2);
    }
    // The GI module goes first, while the settings, lights and probes it works with still exist.
    // The lights then leave the global list, and the previous managers are put back before the
    // test's settings are destroyed.
    void TearDown() override
    {
        CleanupRealtimeGI();
        for (LightNode& node : m_Nodes)
            GetGlobalLightList()->Remove(node);
        SetManagerPtrInTable(kManagerLightmapSettings, m_PreviousSettings);
        SetManagerPtrInTable(kManagerRenderSettings, m_PreviousRender);
        DestroyObjectUnchecked(m_Settings);
        DestroyObjectUnchecked(m_Render);
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
    }

    EnlightenRuntimeManager& Manager() { return *GetRealtimeGIManager(); }
    // One frame, then the wait for the solve it queued; the next frame uploads it.
    void Frame()
    {
        Manager().Update();
        // There is no update manager before the first sync, hence the check for null.
        if (HLRTManager* kit = Manager().GetUpdateManager())
            kit->FlushCommands();
    }
    EnlightenSceneMapping& Mapping() { return m_Settings->GetEnlightenSceneMapping(); }

    // Replaces the mapping of renderers, systems and atlases with a single entry each. Calling it
    // again with another atlas size before a sync is how a test makes the output too large for its
    // atlas.
    void MapOneSystem(int32_t atlasSize)
    {
        EnlightenSceneMapping& mapping = Mapping();
        mapping.renderers.clear();
        mapping.systems.clear();
        mapping.systemAtlases.clear();
        EnlightenRendererInformation renderer;
        // An ID that belongs to no live renderer. The overlay test selects this same number to get
        // a renderer that the mapping knows but that cannot be found.
        renderer.rendererInstanceID = 12345;
        renderer.dynamicLightmapSTInSystem[0] = renderer.dynamicLightmapSTInSystem[1] = 1.0f;
        renderer.instanceHash = ToHash128(m_Blocks.m_InstanceGuid);
        mapping.renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = 0;
        system.rendererSize = 1;
        system.atlasOffsetX = kOffsetX;
        system.atlasOffsetY = kOffsetY;
        // Two names for the one system: the input hash is the GUID that FindSystem and the albedo
        // requests go by, and the radiosity hash names the data files, the entry in the data store
        // and the output textures.
        system.inputSystemHash = ToHash128(m_Blocks.m_SystemGuid);
        system.radiositySystemHash = kSystem;
        mapping.systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = atlasSize;
        atlas.atlasHash = kAtlas;
        mapping.systemAtlases.push_back(atlas);
        // The lookup is built from the renderer list, so it has to be rebuilt after each change to
        // that list; Unmap does the same.
        mapping.BuildRendererLookup();
    }

    // Empties the three lists that MapOneSystem fills. Probe sets stay as they are. The manager
    // notices nothing until the next SyncSceneData.
    void Unmap()
    {
        Mapping().renderers.clear();
        Mapping().systems.clear();
        Mapping().systemAtlases.clear();
        Mapping().BuildRendererLookup();
    }

    // Null once the manager no longer lists the atlas. The manager owns the record and may free it
    // at the end of an Update, so tests ask again after a frame instead of keeping the pointer.
    AtlasTextureRecord* Record()
    {
        auto found = Manager().GetAtlasTextures().find(kAtlas);
        return found != Manager().GetAtlasTextures().end() ? found->second : nullptr;
    }

    // Texel (x, y) of the system's rectangle in atlas texture 0, decoded from RGBM.
    float Brightness(int32_t x, int32_t y)
    {
        // The workers write these pixels in place: a solve still running
        // finishes first.
        if (HLRTManager* kit = Manager().GetUpdateManager())
            kit->FlushCommands();
        Texture2D* texture = Manager().GetSystemOutputTexture(kSystem, 0);
        const uint8_t* pixels = texture->GetTextureData()->GetLevel(0, 0);
        // Four bytes a texel, rows as wide as the atlas: texel (0, 0) of the system is (2 * 16 +
        // 4) * 4 = byte 144. The row width is fixed at kAtlasSize, so this does not work for an
        // atlas of another size.
        const uint8_t* texel = pixels + (size_t(kOffsetY + y) * kAtlasSize + size_t(kOffsetX + x)) * 4;
        // The sum of the colour bytes times the multiplier byte, without scaling to real units.
        // The number serves for comparing texels and for ratios, and is 0 for an unwritten texel.
        return (float(texel[0]) + texel[1] + texel[2]) * float(texel[3]);
    }

    // Adds a light to the global list and returns its node. The record, node and game object are
    // kept by the fixture, so the light lasts until TearDown.
    LightNode& AddPointLight(const Vector3f& position, float range)
    {
        // The node keeps a pointer to this record and the global list links the node, so neither
        // may move. Adding at the end of a deque leaves references to earlier elements valid,
        // which a vector would not.
        LightRecord& record = m_Records.emplace_back();
        record.type = kLightPoint;
        record.position = position;
        record.range = range;
        record.intensity = 1.0f;
        record.lightmappingMode = 4;
        record.localToWorld.SetPositionAndBasis(position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                Vector3f(0, 0, 1));
        GameObject* gameObject = CreateScratchObject<GameObject>();
        gameObject->Activate();
        m_Objects.push_back(gameObject);
        LightNode& node = m_Nodes.emplace_back();
        node.record = &record;
        node.gameObject = gameObject;
        // The size is taken after the node was added, so the IDs run 901, 902 and so on, without
        // repeats inside one test.
        node.instanceID = 900 + int32_t(m_Nodes.size());
        GetGlobalLightList()->Add(node);
        return node;
    }

    // Cuts one of the system's data files to the first half of its bytes, so that it still opens
    // but ends too early.
    void Truncate(const char* extension)
    {
        const std::string path = m_Folder / GIDataFileName(kSystem, extension).c_str();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the same path is opened for writing, which empties the file.
        in.close();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }

    // Each test gets a fresh fixture object, so a file damaged by one test is not seen by another.
    TemporaryFolder m_Folder;
    GIFixtureBlocks m_Blocks = BuildFloorAndWall(kCells);
    LightmapSettings* m_Settings = nullptr;
    RenderSettings* m_Render = nullptr;
    Object* m_PreviousSettings = nullptr;
    Object* m_PreviousRender = nullptr;
    // Deques, because pointers into both containers are held elsewhere.
    std::deque<LightRecord> m_Records;
    std::deque<LightNode> m_Nodes;
    // Objects made during a test, destroyed in TearDown after the GI module has shut down.
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(RealtimeGIManagerTest, LoadingRegistersTheMappedSystemAndPublishesOneTriple)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    ASSERT_NE(Manager().GetUpdateManager(), nullptr);
    EXPECT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    // The kit hands back the system it was given; the cast shows that it is the engine's own
    // subclass and not a plain kit system.
    EXPECT_NE(dynamic_cast<AtlasedSystem*>(Manager().FindSystem(m_Blocks.m_SystemGuid)), nullptr);
    ASSERT_EQ(Manager().GetAlbedoRequests().size(), 2u); // once registered, once for every system
    EXPECT_EQ(Manager().GetAlbedoRequests()[0], ToHash128(m_Blocks.m_SystemGuid));

    // Outputs 0 and 1 write into the atlas's record; output 1 brought the
    // precomputed image into texture 2 at the system's offset.
    AtlasTextureRecord* record = Record();
    ASSERT_NE(record, nullptr);
    // The count is the number of outputs writing into the textures. Texture 2 is filled once at
    // load and adds nothing to it.
    EXPECT_EQ(record->useCount.load(), 2);
    Texture2D* textures[3];
    for (int i = 0; i < 3; ++i)
    {
        textures[i] = Manager().GetSystemOutputTexture(kSystem, i);
        ASSERT_NE(textures[i], nullptr) << i;
        EXPECT_EQ(textures[i]->GetDataWidth(), kAtlasSize);
    }
    EXPECT_STREQ(textures[0]->GetName(), "Tavro GI SystemTex RGBM");
    EXPECT_STREQ(textures[2]->GetName(), "Tavro GI SystemTex Directionality");
    const uint8_t* directions = textures[2]->GetTextureData()->GetLevel(0, 0);
    uint32_t inside = 0, outside = 0;
    // Copied with memcpy, as the bytes need not be aligned for a 32-bit read. Inside the
    // rectangle, from byte 144, the precomputed image holds three bytes of 0x80 and one of 0xFF;
    // at the atlas's first texel nothing was written, so it reads 0.
    std::memcpy(&inside, directions + (size_t(kOffsetY) * kAtlasSize + kOffsetX) * 4, 4);
    std::memcpy(&outside, directions, 4);
    EXPECT_EQ(inside, 0xFF808080u);
    EXPECT_EQ(outside, 0u);

    // The three texture IDs are published together for atlas 0, in the order of the output
    // indices.
    ASSERT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).lightmap, textures[0]->GetTextureID());
    EXPECT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).directionality, textures[1]->GetTextureID());
    EXPECT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).normal, textures[2]->GetTextureID());

    // Loading the same mapping again registers nothing twice.
    Manager().SyncSceneData(m_Folder.Path().c_str());
    // A count of 2 systems or 4 uses would mean that the second sync had not recognised what is
    // already registered.
    EXPECT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    EXPECT_EQ(Record()->useCount.load(), 2);
}

TEST_F(RealtimeGIManagerTest, FirstUpdateSendsTheFlatSkyAndWritesTheSystemRectangle)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    // Started before the frame, since the albedo error is reported during it.
    ReportCapture capture;
    Frame();
    // The solve queued by the first Update ends in Frame's flush; its pixels reach the texture
    // with this second one.
    Manager().Update(); // uploads the first solve
    // No graphics device here: the albedo render is refused and its request dropped.
    EXPECT_TRUE(capture.Contains("Error: Global Illumination requires a graphics device to render albedo."));
    EXPECT_TRUE(Manager().GetAlbedoRequests().empty());

    float sky[4];
    GetAmbientSkyColorLinear(sky);
    const float* cube = Manager().GetEnvironmentBuffer();
    ASSERT_NE(cube, nullptr);
    // 8 x 8 texels on six faces, 384 in all, with four floats each. memcmp asks for the same bits,
    // so the cube must hold the converted colour itself, not one that went through another
    // rounding.
    for (int texel = 0; texel < 8 * 8 * 6; ++texel)
        ASSERT_EQ(std::memcmp(cube + texel * 4, sky, sizeof(sky)), 0) << texel;
    // The remembered hash must match one computed now from the unchanged settings.
    EXPECT_EQ(Manager().GetLastEnvironmentSource(), ComputeEnvironmentHash());

    Manager().GetUpdateManager()->FlushCommands();
    EXPECT_GE(Manager().GetOutputVersion(), 1u);
    EXPECT_GT(Brightness(0, 0), 0.0f);
    // The opposite corner of the rectangle, texel (3, 7). Both corners lit means that the solve
    // covered floor and wall and used the right row width.
    EXPECT_GT(Brightness(kCells - 1, 2 * kCells - 1), 0.0f);
    Texture2D* texture = Manager().GetSystemOutputTexture(kSystem, 0);
    const uint8_t* pixels = texture->GetTextureData()->GetLevel(0, 0);
    EXPECT_EQ(pixels[3], 0); // texel (0, 0) lies outside the system's rectangle
}

TEST_F(RealtimeGIManagerTest, ALightByTheWallBrightensTheFloorNearIt)
{
    // A dim sky, so that the difference between near and far texels comes from the light.
    m_Render->m_AmbientSkyColor = ColorRGBAf(0.05f, 0.05f, 0.05f, 1.0f);
    AddPointLight(Vector3f(2.0f, 1.0f, 0.5f), 4.0f);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    Frame();
    // The output is the bounce: without a device to render it, the albedo
    // is given here, through the buffers the failed render left made.
    RadiosityData* data = Manager().GetDataStore().FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->albedoBuffer, nullptr);
    // The value 200 in each byte, the same for all surfaces, so the albedo itself adds no
    // difference between the texels compared later.
    std::vector<uint8_t> grey(size_t(m_Blocks.m_AlbedoWidth) * size_t(m_Blocks.m_AlbedoHeight) * 4, 200);
    ASSERT_TRUE(Enlighten::ConvertAlbedoImage(data->inputWorkspace, grey.data(), m_Blocks.m_AlbedoWidth * 4,
                                              m_Blocks.m_AlbedoWidth, m_Blocks.m_AlbedoHeight,
                                              data->albedoBuffer));
    // The buffer was filled behind the manager's back, so it has to be told to send it to the kit;
    // until then the solve has no albedo to bounce light from.
    ASSERT_TRUE(Manager().IssueAlbedoUpdate(m_Blocks.m_SystemGuid));
    // Several frames, because a solve is uploaded a frame after it was queued and the new albedo
    // has to pass through the input lighting first.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(Manager().GetLights().size(), 1u);
    // Floor rows come first, row 0 next to the wall.
    EXPECT_GT(Brightness(1, 0), Brightness(1, kCells - 1));
    // The far floor row gets less light but still some, so the comparison above is not won against
    // an unlit texel.
    EXPECT_GT(Brightness(1, kCells - 1), 0.0f);
}

TEST_F(RealtimeGIManagerTest, UnloadingRemovesTheSystemFreesItsDataAndPublishesNothing)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    Frame();
    // The ID is kept and not the pointer, so the texture can still be looked up after it has been
    // destroyed.
    const int32_t lightmapID = Record()->textures[0];
    ASSERT_NE(FindLiveObjectByInstanceID(lightmapID), nullptr);

    // An empty mapping makes the sync drop what is registered; no folder is needed as there is
    // nothing to load.
    Unmap();
    Manager().SyncSceneData("");
    EXPECT_TRUE(Manager().GetRegisteredSystems().empty());
    EXPECT_EQ(Manager().FindSystem(m_Blocks.m_SystemGuid), nullptr);
    EXPECT_EQ(Manager().GetDataStore().FindSystemData(kSystem), nullptr);
    EXPECT_TRUE(Manager().GetDataStore().GetLoadedSystems().empty());
    EXPECT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).lightmap, 0); // the fallback: none published
    // Both outputs let go of the record; the frame's end frees it and its textures.
    ASSERT_NE(Record(), nullptr);
    // Removal is in two steps: the sync brings the count down to 0 but leaves the record in place,
    // and the next frame frees it. Code that expects the textures to vanish with the sync would be
    // wrong.
    EXPECT_EQ(Record()->useCount.load(), 0);
    Frame();
    EXPECT_EQ(Record(), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(lightmapID), nullptr);
}

TEST_F(RealtimeGIManagerTest, ATruncatedSectionLeavesTheSystemOutUntilTheNextSync)
{
    // The file extension carries the platform's tag, so it is put together here the same way for
    // whichever platform the test runs on.
    Truncate((std::string("rsc.") + GIPlatformTag(-1)).c_str());
    {
        ReportCapture capture;
        Manager().SyncSceneData(m_Folder.Path().c_str());
        EXPECT_TRUE(capture.Contains("Failed loading Enlighten system data for hash: 0x" +
                                     std::string(Hash128ToHexString(kSystem).c_str())));
    }
    EXPECT_TRUE(Manager().GetRegisteredSystems().empty());
    EXPECT_EQ(Manager().GetDataStore().FindSystemData(kSystem), nullptr);
    // The mapping still lists the system, so black stands in for its lightmap. That differs from
    // the unloaded case, where nothing is mapped and the ID is 0.
    EXPECT_EQ(m_Settings->GetRealtimeLightmapTextureIDs(0).lightmap, GetBuiltinBlackTextureID());

    ASSERT_TRUE(WriteGIFolder(m_Folder.Path(), m_Blocks, kSystem.bytes, kProbes.bytes));
    // The failed system was never registered, so the next sync tries it again and finds the
    // rewritten files.
    Manager().SyncSceneData(m_Folder.Path().c_str());
    EXPECT_EQ(Manager().GetRegisteredSystems().size(), 1u);
}

TEST_F(RealtimeGIManagerTest, ASystemOutsideItsAtlasGetsNoTarget)
{
    // 4 + 4 = 8 columns and 2 + 8 = 10 rows would be needed. Nothing has been synced yet, so this
    // simply replaces the mapping made in SetUp.
    MapOneSystem(6); // the 4 x 8 output at (4, 2) leaves a 6 x 6 atlas
    ReportCapture capture;
    Manager().SyncSceneData(m_Folder.Path().c_str());
    EXPECT_TRUE(capture.Contains("does not fit its atlas"));
    // The system is registered all the same and goes on solving; it just has nowhere to write.
    // With a count of 0, its atlas record is freed by the first Update.
    EXPECT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->useCount.load(), 0);
    Manager().Update(); // solves into nothing
    EXPECT_EQ(Record(), nullptr);
}

TEST_F(RealtimeGIManagerTest, ClearAllKeepsARecordInUseUntilItsCountFalls)
{
    // A write target handed out with no system to give it back stands for a
    // system the kit has not removed yet.
    Manager().SyncSceneData(m_Folder.Path().c_str());
    // The local pointer is needed because ClearAll takes the record out of the manager's table,
    // after which Record() cannot find it.
    AtlasTextureRecord* record = nullptr;
    // Raises the use count from 2 to 3. When ClearAll removes the system, its two outputs give
    // theirs back and 1 remains, which is why the release is refused.
    ASSERT_NE(Manager().GetOutputTextureTarget(m_Blocks.m_SystemGuid, record, 0), nullptr);
    ASSERT_NE(record, nullptr);
    const int32_t lightmapID = record->textures[0];
    {
        ReportCapture capture;
        Manager().ClearAll();
        EXPECT_TRUE(
            capture.Contains("Attempting to release atlas texture that is in use. Cannot release texture."));
    }
    EXPECT_TRUE(Manager().GetAtlasTextures().empty());
    EXPECT_NE(FindLiveObjectByInstanceID(lightmapID), nullptr);
    EXPECT_EQ(record->useCount.load(), 1);
    // Plays the part of the late system giving its target back. From here on the record may be
    // freed by the manager, so the test does not touch the pointer again.
    record->useCount.fetch_sub(1);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    Manager().Update();
    // The old texture is gone although a new record for the same atlas was made by the sync, so
    // the set-aside record is cleaned up separately.
    EXPECT_EQ(FindLiveObjectByInstanceID(lightmapID), nullptr);
}

TEST_F(RealtimeGIManagerTest, ChangedUsageRebuildsTheUpdateManagerNextFrame)
{
    // 25% of the 2 processors set in SetUp is 0.5, cut to 0 and raised to the minimum of 1 worker.
    m_Settings->SetRuntimeCPUUsage(25);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    EXPECT_EQ(Manager().GetWorkerThreadCount(), 1u);
    AddPointLight(Vector3f(2.0f, 0.5f, 0.5f), 3.0f);
    Manager().Update();
    EXPECT_EQ(Manager().GetLights().size(), 1u);

    // Both values change: 25% of 4 would still be 1 worker, and only with the usage at 100% does
    // the count become 4.
    Manager().SetProcessorCount(4);
    m_Settings->SetRuntimeCPUUsage(100);
    // A plain Update without a sync is enough: it compares the wanted number of workers with the
    // current one and rebuilds before the solve.
    Manager().Update();
    EXPECT_EQ(Manager().GetWorkerThreadCount(), 4u);
    EXPECT_EQ(Manager().GetUpdateManager()->GetProperties().m_ThreadGroup->GetThreadCount(), 4);
    // Re-registered from the data already loaded; lights sent again the same frame.
    EXPECT_EQ(Manager().GetRegisteredSystems().size(), 1u);
    EXPECT_NE(Manager().FindSystem(m_Blocks.m_SystemGuid), nullptr);
    EXPECT_NE(Manager().GetDataStore().FindSystemData(kSystem), nullptr);
    EXPECT_EQ(Manager().GetLights().size(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // The new manager must also solve and write to the atlas, not just list the system.
    EXPECT_GT(Brightness(1, 0), 0.0f);
}

TEST(RealtimeGIWorkerCountTest, UsageShareOfTheCoresTruncatedWithOneAtLeast)
{
    LightmapSettings* settings = CreateScratchObject<LightmapSettings>();
    Object* previous = GetManagerPtrFromTable(kManagerLightmapSettings);
    SetManagerPtrInTable(kManagerLightmapSettings, settings);
    // Examples: 30% of 8 is 2.4 and gives 2; 150% is held at 100%, so 4 and not 6; 0 and -20 both
    // end at the minimum of 1.
    const struct
    {
        int32_t usage;
        uint32_t cores;
        int32_t workers;
    } kCases[] = {{25, 2, 1}, {100, 4, 4}, {50, 8, 4},  {30, 8, 2},
                  {25, 4, 1}, {0, 4, 1},   {150, 4, 4}, {-20, 4, 1}};
    for (const auto& row : kCases)
    {
        settings->SetRuntimeCPUUsage(row.usage);
        EXPECT_EQ(EnlightenRuntimeManager::ComputeWorkerThreadCount(row.cores), row.workers)
            << row.usage << "% of " << row.cores;
    }
    // Restored before the last check, which depends on the table holding no settings outside this
    // test.
    SetManagerPtrInTable(kManagerLightmapSettings, previous);
    EXPECT_EQ(EnlightenRuntimeManager::ComputeWorkerThreadCount(8), 2); // 25% without settings
    DestroyObjectUnchecked(settings);
}

TEST(RealtimeGIFeedsTest, SpotLightAnglesAreSentInRadians)
{
    LightRecord record;
    record.type = kLightSpot;
    record.spotAngle = 60.0f;
    LightNode node;
    node.record = &record;
    const Enlighten::Spotlight spot = EnlightenRuntimeManager::MakeSpotlight(HashOf(1), node, nullptr);
    // 60 degrees is a third of pi, 1.0471976. The inner angle, about 45.07 degrees, is derived
    // from the outer one, as the record gives no inner angle of its own.
    EXPECT_NEAR(spot.m_SpotAngle, 1.0471976f, 1e-6f);
    EXPECT_NEAR(spot.m_InnerAngle, 0.78669f, 1e-5f);
    EXPECT_EQ(spot.m_Guid, ToGeoGuid(HashOf(1)));
}

namespace
{
// Light probes of count probes holding the fixture's probe set from offset.
LightProbes* ProbesWithTheSetAt(int32_t count, int32_t offset, const Hash128& set)
{
    LightProbeData data;
    for (int32_t i = 0; i < count; ++i)
        data.m_Positions.push_back(Vector3f(float(i), 1.0f, 1.0f));
    ProbeSetIndex index;
    index.m_Hash = set;
    index.m_Offset = offset;
    // The fixture's probe set has three probes, so the set fills the places offset to offset + 2
    // and fits only while offset + 3 is at most count.
    index.m_Size = 3;
    data.m_ProbeSets.push_back(index);
    // No baked coefficients: whatever light the probes show in these tests comes from the realtime
    // solve.
    dynamic_array<SphericalHarmonicsL2> baked(kMemTempAlloc);
    LightProbes* probes = CreateScratchObject<LightProbes>();
    probes->SetData(data, baked);
    return probes;
}

// The sum of absolute values, so positive and negative coefficients cannot cancel out. It is
// exactly 0 only if each coefficient is 0, which lets a test tell an untouched probe from a dim
// one.
float Energy(const SphericalHarmonicsL2& coefficients)
{
    float sum = 0.0f;
    for (float value : coefficients.sh)
        sum += std::fabs(value);
    return sum;
}
} // namespace

TEST_F(RealtimeGIManagerTest, ProbeSetsFollowTheCoefficientsWhenTheProbeCountChanges)
{
    Mapping().probesets.push_back(kProbes);
    LightProbes* three = ProbesWithTheSetAt(3, 0, kProbes);
    m_Objects.push_back(three);
    m_Settings->SetLightProbes(three);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    ASSERT_EQ(Manager().GetRegisteredProbeSets().size(), 1u);
    // The probes read the manager's own array and not a copy, so a solve reaches them without a
    // further step.
    EXPECT_EQ(three->GetRealtimeCoefficients(), &Manager().GetProbeCoefficients());
    Frame();
    ASSERT_EQ(Manager().GetProbeCoefficients().size(), 3u);
    EXPECT_GT(Energy(Manager().GetProbeCoefficients()[0]), 0.0f);

    // Six probes with the set moved behind three others: the coefficients
    // are made anew and zeroed, and the set, added again, writes into its
    // new place only.
    LightProbes* six = ProbesWithTheSetAt(6, 3, kProbes);
    m_Objects.push_back(six);
    m_Settings->SetLightProbes(six);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    ASSERT_EQ(Manager().GetProbeCoefficients().size(), 6u);
    // The old registration pointed into the former array, so the set is taken out and added again,
    // and must not be counted twice.
    EXPECT_EQ(Manager().GetRegisteredProbeSets().size(), 1u);
    Frame();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Energy(Manager().GetProbeCoefficients()[uint64_t(i)]), 0.0f) << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_GT(Energy(Manager().GetProbeCoefficients()[uint64_t(i)]), 0.0f) << i;
}

TEST_F(RealtimeGIManagerTest, AProbeSetPastTheCoefficientsOrUnknownToTheProbesIsSkipped)
{
    Mapping().probesets.push_back(kProbes);
    // The set would need places 2, 3 and 4, but the array ends at 3. It is left out as a whole
    // instead of writing past the end.
    LightProbes* tooFew = ProbesWithTheSetAt(4, 2, kProbes); // three probes from 2 of 4
    m_Objects.push_back(tooFew);
    m_Settings->SetLightProbes(tooFew);
    {
        ReportCapture capture;
        Manager().SyncSceneData(m_Folder.Path().c_str());
        EXPECT_TRUE(capture.Contains("does not fit the light probes"));
    }
    EXPECT_TRUE(Manager().GetRegisteredProbeSets().empty());

    // A set the probes do not list is passed over silently, and tried again.
    LightProbes* other = ProbesWithTheSetAt(3, 0, HashOf(0x99));
    m_Objects.push_back(other);
    m_Settings->SetLightProbes(other);
    {
        ReportCapture capture;
        Manager().SyncSceneData(m_Folder.Path().c_str());
        // Zero reports: a mismatch between mapping and probes is no error here, unlike the set
        // that is too long.
        EXPECT_EQ(capture.Count(), 0u);
    }
    EXPECT_TRUE(Manager().GetRegisteredProbeSets().empty());
    LightProbes* right = ProbesWithTheSetAt(3, 0, kProbes);
    m_Objects.push_back(right);
    m_Settings->SetLightProbes(right);
    Manager().SyncSceneData(m_Folder.Path().c_str());
    // The set was not marked as done by the earlier passes, so fitting probes are enough to get it
    // registered.
    EXPECT_EQ(Manager().GetRegisteredProbeSets().size(), 1u);
}

TEST_F(RealtimeGIManagerTest, InspectionTexturesCopyTheSystemsOutputAndInputLighting)
{
    const Geo::GeoGuid guid = m_Blocks.m_SystemGuid;
    EXPECT_EQ(Manager().CreateInspectionTexture(guid, 3), nullptr); // nothing loaded yet
    Manager().SyncSceneData(m_Folder.Path().c_str());
    // A threaded solve is uploaded by the update that finds it finished:
    // the frame's own, or the next one at the latest.
    const Hash128 before = Manager().GetInspectionVersion(guid, 3);
    Frame();
    // Taken after the first frame, so that the comparison below covers just the next Update. An
    // uploaded solve must change the version of the output but leave that of the albedo alone, or
    // the albedo copy would be remade for nothing.
    const Hash128 albedoBefore = Manager().GetInspectionVersion(guid, 1);
    Manager().Update();
    EXPECT_FALSE(Manager().GetInspectionVersion(guid, 3) == before);
    EXPECT_TRUE(Manager().GetInspectionVersion(guid, 1) == albedoBefore);
    // The texture type is part of the version, so two types of the same system do not share one.
    EXPECT_FALSE(Manager().GetInspectionVersion(guid, 3) == Manager().GetInspectionVersion(guid, 4));

    Texture2D* output = Manager().CreateInspectionTexture(guid, 3);
    ASSERT_NE(output, nullptr);
    // A created inspection texture belongs to the caller, so it goes on the fixture's list to be
    // destroyed.
    m_Objects.push_back(output);
    EXPECT_STREQ(output->GetName(), "Tavro GI textype:3 (4x8)");
    const uint8_t* copied = output->GetTextureData()->GetLevel(0, 0);
    const uint8_t* atlas = Manager().GetSystemOutputTexture(kSystem, 0)->GetTextureData()->GetLevel(0, 0);
    // The copy is packed with rows of 4 texels while the atlas has rows of 16, so each side has
    // its own row width. Texel (1, 1) is at byte 20 in the copy and at byte 212 in the atlas.
    for (int32_t y = 0; y < 2 * kCells; ++y)
        for (int32_t x = 0; x < kCells; ++x)
            ASSERT_EQ(std::memcmp(copied + (size_t(y) * kCells + size_t(x)) * 4,
                                  atlas + (size_t(kOffsetY + y) * kAtlasSize + size_t(kOffsetX + x)) * 4, 4),
                      0)
                << x << "," << y;

    // The input lighting: one texel an entry in a near-square, lit by the sky.
    Texture2D* input = Manager().CreateInspectionTexture(guid, 7);
    ASSERT_NE(input, nullptr);
    m_Objects.push_back(input);
    const int32_t entries = Enlighten::GetInputWorkspaceEntryCount(
        Manager().GetDataStore().FindSystemData(kSystem)->inputWorkspace);
    ASSERT_GT(entries, 0);
    // The width is the root cut to a whole number, and the extra row makes room for the rest: 20
    // entries give 4 x 6 = 24 texels. A square number such as 16 gives 4 x 5, with one row to
    // spare.
    const int32_t width = int32_t(std::sqrt(double(entries)));
    EXPECT_EQ(input->GetDataWidth(), width);
    EXPECT_EQ(input->GetDataHeight(), entries / width + 1);
    const uint8_t* lighting = input->GetTextureData()->GetLevel(0, 0);
    EXPECT_GT(int(lighting[0]) + lighting[1] + lighting[2], 0);

    // The albedo at its own size (the buffers stand made though no device drew it).
    Texture2D* albedo = Manager().CreateInspectionTexture(guid, 1);
    ASSERT_NE(albedo, nullptr);
    m_Objects.push_back(albedo);
    EXPECT_EQ(albedo->GetDataWidth(), m_Blocks.m_AlbedoWidth);
    EXPECT_EQ(albedo->GetDataHeight(), m_Blocks.m_AlbedoHeight);

    // An unknown type and an unknown system: none.
    EXPECT_EQ(Manager().CreateInspectionTexture(guid, 5), nullptr);
    EXPECT_EQ(Manager().CreateInspectionTexture(ToGeoGuid(HashOf(0x99)), 3), nullptr);
}

TEST_F(RealtimeGIManagerTest, TheInspectionOverlayBuildsNothingUntilALiveRendererIsSelected)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    Frame();
    Manager().Update();
    // Starting the GI module put this object in as the camera's GI hook; the cleanup further down
    // must take it out again.
    ASSERT_NE(dynamic_cast<CameraGIInspection*>(&GetCameraRealtimeGI()), nullptr);
    Camera* camera = CreateScratchObject<Camera>();
    m_Objects.push_back(camera);
    DrawGIInspectionOverlay(*camera);
    EXPECT_EQ(GetGIInspectionOverlay().lastTexture, 0);
    // The mapping's renderer ID names no live renderer.
    GetGIInspectionOverlay().selectedRenderer = 12345;
    GetGIInspectionOverlay().systemGuid = m_Blocks.m_SystemGuid;
    DrawGIInspectionOverlay(*camera);
    EXPECT_EQ(GetGIInspectionOverlay().lastTexture, 0);
    // TearDown calls the same cleanup once more, so it has to accept a second call. After this
    // line Manager() must not be used in this test.
    CleanupRealtimeGI();
    EXPECT_EQ(dynamic_cast<CameraGIInspection*>(&GetCameraRealtimeGI()), nullptr);
    // The selection is global and would otherwise reach the next test.
    EXPECT_EQ(GetGIInspectionOverlay().selectedRenderer, 0);
}

TEST_F(RealtimeGIManagerTest, TheEnvironmentCubeFollowsTheAmbientMode)
{
    constexpr int32_t kResolution = 4;
    constexpr size_t kFaceFloats = size_t(kResolution) * kResolution * 4;
    // Filled with -1, a value no colour has, so a texel that the capture leaves out fails the
    // checks.
    std::vector<float> cube(kFaceFloats * 6, -1.0f);
    EXPECT_FALSE(EnlightenRuntimeManager::CaptureEnvironment(kResolution, nullptr));

    // A sky without a skybox material is the flat sky colour.
    m_Render->m_AmbientMode = kAmbientSkybox;
    ASSERT_TRUE(EnlightenRuntimeManager::CaptureEnvironment(kResolution, cube.data()));
    float sky[4];
    GetAmbientSkyColorLinear(sky);
    for (size_t texel = 0; texel < cube.size() / 4; ++texel)
        ASSERT_EQ(std::memcmp(cube.data() + texel * 4, sky, sizeof(sky)), 0) << texel;

    // Trilight: the sky above, the ground below, the equator around.
    m_Render->m_AmbientMode = kAmbientTrilight;
    // Each of the three colours uses one channel of its own, so the channel that is lit tells
    // which colour a face received.
    m_Render->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.8f, 0.0f, 1.0f);
    m_Render->m_AmbientEquatorColor = ColorRGBAf(0.8f, 0.0f, 0.0f, 1.0f);
    m_Render->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.8f, 1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::CaptureEnvironment(kResolution, cube.data()));
    // Indexed by cube face: the third face is up and shows the sky's green, the fourth is down and
    // shows the ground's blue, and the four sides show the equator's red.
    const int kBrightChannel[6] = {0, 0, 1, 2, 0, 0};
    for (int face = 0; face < 6; ++face)
        for (size_t texel = 0; texel < kFaceFloats / 4; ++texel)
        {
            const float* value = cube.data() + size_t(face) * kFaceFloats + texel * 4;
            for (int c = 0; c < 3; ++c)
                if (c == kBrightChannel[face])
                    ASSERT_GT(value[c], 0.3f) << face << " " << c;
                else
                    ASSERT_EQ(value[c], 0.0f) << face << " " << c;
            ASSERT_EQ(value[3], 1.0f) << face;
        }
}

TEST_F(RealtimeGIManagerTest, ChangingOnlyTheIndirectScaleScalesTheNextOutput)
{
    Manager().SyncSceneData(m_Folder.Path().c_str());
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // Uploads the solve that the last frame's flush finished, so the reading belongs to a settled
    // output.
    Manager().Update();
    const float before = Brightness(1, 1);
    ASSERT_GT(before, 0.0f);

    // Sky, lights and albedo stay the same, so a manager that looked for changes in those alone
    // would keep the old output.
    m_Settings->GetGISettings().m_IndirectOutputScale = 0.5f;
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    Manager().Update();
    // Half the brightness within 8%: colour and multiplier are stored in 8-bit steps, so the
    // halved value cannot be met exactly.
    EXPECT_NEAR(Brightness(1, 1), before * 0.5f, before * 0.08f);
}
} // namespace EnlightenRuntimeManagerTests
