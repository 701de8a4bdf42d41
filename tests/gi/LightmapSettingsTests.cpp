/*
 * Checks how a scene's lightmap settings take in and release additive scenes, survive storing and
 * damage, and decide what a renderer binds. Merge builds a loaded scene as a queue of one settings
 * object and its renderers and passes it to MergeAdditiveScene, which moves the renderers' indices
 * past the lightmaps already present. The indices 0xFFFE and 0xFFFF are reserved and stay out of
 * that shift. The binding tests extend the same fixture with a recording device, then read back
 * its texture slots and the keyword set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapBinding.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderTextureSlot.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// The scene's lightmaps: merging additively loaded scenes' lightmaps and
// renderer indices, taking them out again, the decode values, and binding a
// renderer's lightmaps and keywords before it draws.
namespace
{
class LightmapSettingsTest : public ::testing::Test
{
protected:
    // Runs after the test body, so objects from Make stay alive for all of a test's checks.
    // Objects created with CreateObjectOfClass directly aren't listed here and have to be
    // destroyed by the test that made them.
    ~LightmapSettingsTest() override
    {
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
    }
    template <class T> T* Make()
    {
        // The static_cast isn't checked at run time, so T::kClassID has to name T itself.
        T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID));
        m_Objects.push_back(object);
        return object;
    }
    dynamic_array<LightmapData> Lightmaps(int count)
    {
        dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
        {
            LightmapData data;
            auto* texture = Make<Texture2D>();
            // Initialised so that the texture has an ID other than 0, which the binding tests need
            // to tell a bound slot from a cleared one.
            texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 1, 0);
            data.m_Lightmap = texture;
            lightmaps.push_back(data);
        }
        return lightmaps;
    }
    // A scene's own settings with the lightmaps and a renderer of each given
    // static index, merged into current as an additive load of the handle.
    std::vector<MeshRenderer*> Merge(LightmapSettings& current, int32_t handle, int lightmaps,
                                     std::vector<uint16_t> indices, int32_t mode = 1)
    {
        auto* loaded = Make<LightmapSettings>();
        loaded->SetLightmapsMode(mode);
        loaded->SetLightmaps(Lightmaps(lightmaps));
        LoadedObjectQueue queue(kMemTempAlloc);
        queue.Add(*loaded);
        std::vector<MeshRenderer*> renderers;
        for (uint16_t index : indices)
        {
            auto* renderer = Make<MeshRenderer>();
            renderer->m_LightmapIndex = index;
            // 0xFFFF means no realtime lightmap, so only the static index is put to the test.
            renderer->m_LightmapIndexDynamic = 0xFFFF;
            queue.Add(*renderer);
            renderers.push_back(renderer);
        }
        current.MergeAdditiveScene(handle, queue);
        return renderers;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(LightmapSettingsTest, AdditiveScenesOffsetTheirRenderersAndUnloadingShiftsTheLaterOnes)
{
    auto* settings = Make<LightmapSettings>();
    settings->SetLightmaps(Lightmaps(2));
    // Gives the two lightmaps already present to scene 1 as the range [0, 2). Scene 2 then takes
    // [2, 5) and scene 3 takes [5, 6), so B's index 1 becomes 2 + 1 = 3 and C's index 0 becomes 5.
    settings->ResetSceneRanges(1); // scene A: 2 lightmaps
    const std::vector<MeshRenderer*> b = Merge(*settings, 2, 3, {1, 0xFFFE, 0xFFFF});
    const std::vector<MeshRenderer*> c = Merge(*settings, 3, 1, {0});
    EXPECT_EQ(settings->GetLightmaps().size(), 6u);
    EXPECT_EQ(b[0]->m_LightmapIndex, 3);
    EXPECT_EQ(b[1]->m_LightmapIndex, 0xFFFE) << "reserved indices never move";
    EXPECT_EQ(b[2]->m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(c[0]->m_LightmapIndex, 5);
    ASSERT_EQ(settings->GetLightmapSceneRanges().size(), 3u);
    EXPECT_EQ(settings->GetLightmapTextureIDCount(), 6u);

    // Three lightmaps go, so scene 3 now starts at 5 - 3 = 2 and its renderer follows. Its range
    // also moves up to place 1 in the list.
    settings->UnloadScene(2);
    EXPECT_EQ(settings->GetLightmaps().size(), 3u);
    EXPECT_EQ(c[0]->m_LightmapIndex, 2);
    EXPECT_EQ(b[1]->m_LightmapIndex, 0xFFFE);
    EXPECT_EQ(settings->GetLightmapSceneRanges()[1].first, 2);

    // The last range goes without moving anyone; a scene without lightmaps
    // changes nothing.
    settings->UnloadScene(3);
    settings->UnloadScene(42);
    EXPECT_EQ(settings->GetLightmaps().size(), 2u);
    // Unloading scene 3 removes its lightmap but doesn't rewrite its own renderer, which keeps the
    // index 2.
    EXPECT_EQ(c[0]->m_LightmapIndex, 2);
}

TEST_F(LightmapSettingsTest, TheLightmapLimitRefusesAWholeSceneAndItsRenderersGetNone)
{
    auto* settings = Make<LightmapSettings>();
    dynamic_array<LightmapData> many(kMemTempAlloc);
    // The limit of 65533 is 0xFFFD, so a full list uses indices 0 to 0xFFFC and stays clear of the
    // reserved 0xFFFE and 0xFFFF. Only the count matters here, so default entries do and no
    // textures are created.
    many.resize_initialized(65532, LightmapData());
    ASSERT_TRUE(settings->AppendLightmaps(1, many));
    ReportCapture reports;
    dynamic_array<LightmapData> one(kMemTempAlloc);
    one.resize_initialized(1, LightmapData());
    EXPECT_TRUE(settings->AppendLightmaps(2, one)) << "65533 lightmaps fit";
    EXPECT_FALSE(settings->AppendLightmaps(3, one));
    // A refusal is all or nothing: the list keeps its length, and scene 3 gets no range that a
    // later unload could act on.
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_EQ(reports.CountContaining(
                  "Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit."),
              1);
    EXPECT_EQ(FindSceneRange(3, settings->GetLightmapSceneRanges()), -1);

    // A refused scene's renderers point at no lightmap rather than at those a
    // later scene brings.
    const std::vector<MeshRenderer*> refused = Merge(*settings, 4, 2, {0, 1});
    // Left at 0 and 1, these renderers would show the first scene's lightmaps, since those indices
    // exist.
    EXPECT_EQ(refused[0]->m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(refused[1]->m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
}

TEST_F(LightmapSettingsTest, ADifferentModeIsReportedAndTheCurrentOneKept)
{
    auto* settings = Make<LightmapSettings>();
    settings->SetLightmapsMode(2);
    ReportCapture reports;
    // The settings hold one mode for all scenes, so the merge has to choose: the current 2 stays,
    // and the loaded 0 is only reported.
    Merge(*settings, 2, 1, {0}, 0);
    EXPECT_EQ(reports.CountContaining("The loaded level has a different lightmaps mode than the current one. "
                                      "Current: 2. Loaded: 0. Will use: 2."),
              1);
    EXPECT_EQ(settings->GetLightmapsMode(), 2);
}

TEST_F(LightmapSettingsTest, LoadedProbesReplaceTheCurrentOnesOnlyWhenTheyHavePositions)
{
    auto* settings = Make<LightmapSettings>();
    auto* current = Make<LightProbes>();
    settings->SetLightProbes(current);
    // The pass without positions comes first, while the original probes are still current. Were it
    // to replace them, loading a scene that has no probes would take away the lighting of the
    // scene already there.
    for (bool withPositions : {false, true})
    {
        auto* loaded = Make<LightmapSettings>();
        auto* probes = Make<LightProbes>();
        LightProbeData data;
        if (withPositions)
            data.m_Positions.push_back(Vector3f(1, 2, 3));
        probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(kMemTempAlloc));
        loaded->SetLightProbes(probes);
        LoadedObjectQueue queue(kMemTempAlloc);
        queue.Add(*loaded);
        settings->MergeAdditiveScene(5, queue);
        EXPECT_EQ(settings->GetLightProbes(), withPositions ? probes : current) << withPositions;
    }
}

TEST_F(LightmapSettingsTest, DecodeValuesWithoutLightmapsAndForRealtimeLightmaps)
{
    auto* settings = Make<LightmapSettings>();
    const Vector4f baked = settings->GetLightmapDecodeValues();
    EXPECT_FLOAT_EQ(baked.x, 1.0f);
    EXPECT_FLOAT_EQ(baked.y, 0.01f);
    EXPECT_EQ(baked.z, 0.0f);
    {
        // The braces end this override before the linear one begins. In gamma space y is 1 / 2.2 =
        // 0.4545455, and in linear space it is 1.
        ScopedColorSpace gamma(0);
        const Vector4f realtime = GetDynamicLightmapDecodeValues();
        EXPECT_FLOAT_EQ(realtime.x, 5.0f);
        EXPECT_FLOAT_EQ(realtime.y, 0.4545455f);
    }
    {
        ScopedColorSpace linear(1);
        EXPECT_FLOAT_EQ(GetDynamicLightmapDecodeValues().y, 1.0f);
    }
    ShaderPropertySheet globals(kMemTempAlloc);
    SetLightmapDecodeGlobals(*settings, globals);
    // Init fills in the ID by which the sheet is searched. The ASSERT that follows stops the test
    // before a negative index could reach GetVector.
    int32_t name = -1;
    FastPropertyName::Init(name, "tavro_Lightmap_HDR");
    ASSERT_GE(globals.FindVectorIndex(name), 0);
    EXPECT_FLOAT_EQ(globals.GetVector(globals.FindVectorIndex(name)).y, 0.01f);
}

TEST_F(LightmapSettingsTest, ReadingTheSettingsKeepsTheirDataAndRebuildsTheRendererLookup)
{
    auto* settings = Make<LightmapSettings>();
    settings->SetLightmapsMode(2);
    settings->GetGISettings().m_IndirectOutputScale = 3.0f;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // Both entries carry the instance ID 0, so the rebuilt lookup holds one pair, pointing at
    // entry 0, while the renderer list keeps both.
    for (int i = 0; i < 2; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.rendererInstanceID = 0; // the same (missing) renderer twice
        renderer.systemId = i;
        mapping.renderers.push_back(renderer);
    }
    mapping.systems.push_back(EnlightenSystemInformation());
    mapping.probesets.push_back(Hash128());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*settings, bytes, 0));
    auto* read = Make<LightmapSettings>();
    // Entry 1 names system 1 although only system 0 exists, and still both renderers come back.
    // Dropping a mapping for such an index is the work of OnLoaded, which isn't called here.
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes, 0));
    EXPECT_EQ(read->GetLightmapsMode(), 2);
    EXPECT_EQ(read->GetGISettings().m_IndirectOutputScale, 3.0f);
    // The test never sets this value, so 25 is the default.
    EXPECT_EQ(read->GetRuntimeCPUUsage(), 25);
    const EnlightenSceneMapping& got = read->GetEnlightenSceneMapping();
    ASSERT_EQ(got.renderers.size(), 2u);
    EXPECT_EQ(got.systems.size(), 1u);
    EXPECT_EQ(got.probesets.size(), 1u);
    ASSERT_EQ(got.rendererLookup.size(), 1u);
    EXPECT_EQ(got.rendererLookup[0].second, 0) << "the first of the two entries";
}

namespace
{
class LightmapBindingTest : public LightmapSettingsTest
{
protected:
    bool On(const ShaderKeywordSet& keywords, const char* name)
    {
        return keywords.IsEnabled(ShaderKeywordMap::Create(name));
    }
    TextureID Slot(const char* name)
    {
        int index = -1;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns one.
        EXPECT_TRUE(FindBuiltinTexture(name, &index));
        return DeviceBuiltinTextureSlot(m_Device, index).textureID;
    }
    void ClearSlots()
    {
        // Slots keep their contents from one bind to the next. Zeroing them first means that an ID
        // found later was put there by the bind under test and not by an earlier mode.
        for (const char* name : {"tavro_Lightmap", "tavro_LightmapInd", "tavro_DynamicLightmap",
                                 "tavro_DynamicDirectionality", "tavro_DynamicNormal"})
        {
            int index = -1;
            FindBuiltinTexture(name, &index);
            DeviceBuiltinTextureSlot(m_Device, index).textureID = 0;
        }
    }
    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(LightmapBindingTest, KeywordsFollowTheIndicesAndTheMode)
{
    auto* settings = Make<LightmapSettings>();
    // Each row gives the static index, the dynamic index, the mode and the keyword expected from
    // each of three groups. 0xFFFE counts as no lightmap for the static index but as a lightmap
    // for the dynamic one. With neither lightmap on, the directional keyword stays off even in
    // mode 2. These settings hold no lightmaps at all, so the keywords follow the indices and not
    // the textures.
    const struct
    {
        uint16_t s, d;
        int32_t mode;
        const char* lightmap;
        const char* dynamic;
        const char* directional;
    } cases[] = {
        {0xFFFF, 0xFFFF, 1, "LIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF", "DIRLIGHTMAP_OFF"},
        {0xFFFF, 0xFFFF, 2, "LIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF", "DIRLIGHTMAP_OFF"},
        {0xFFFE, 0, 1, "LIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_COMBINED"},
        {0xFFFE, 0xFFFE, 2, "LIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE"},
        {0, 0xFFFF, 0, "LIGHTMAP_ON", "DYNAMICLIGHTMAP_OFF", "DIRLIGHTMAP_OFF"},
    };
    for (const auto& c : cases)
    {
        settings->SetLightmapsMode(c.mode);
        ShaderKeywordSet keywords;
        // Two keywords start enabled, as an earlier renderer might leave them, so the bind also
        // has to turn off what doesn't apply.
        keywords.Enable(ShaderKeywordMap::Create("LIGHTMAP_ON"));
        keywords.Enable(ShaderKeywordMap::Create("DIRLIGHTMAP_SEPARATE"));
        BindRendererLightmaps(m_Device, *settings, c.s, c.d, keywords);
        const std::string what =
            std::to_string(c.s) + "/" + std::to_string(c.d) + " mode " + std::to_string(c.mode);
        int on = 0;
        for (const char* name : {"LIGHTMAP_OFF", "LIGHTMAP_ON", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON",
                                 "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE"})
            on += On(keywords, name) ? 1 : 0;
        // One keyword from each group makes three. The checks below would not notice a leftover
        // keyword that stayed on beside the right one.
        EXPECT_EQ(on, 3) << what;
        EXPECT_TRUE(On(keywords, c.lightmap)) << what;
        EXPECT_TRUE(On(keywords, c.dynamic)) << what;
        EXPECT_TRUE(On(keywords, c.directional)) << what;
    }
}

TEST_F(LightmapBindingTest, TheModeDecidesWhichRealtimeTexturesAreBound)
{
    auto* settings = Make<LightmapSettings>();
    settings->SetLightmaps(Lightmaps(1));
    // Three different IDs, so a texture bound to the wrong slot shows up by its number.
    const RealtimeLightmapTextureIDs atlas{101, 102, 103};
    settings->SetRealtimeLightmapTextures(&atlas, 1);
    for (int32_t mode : {0, 1, 2})
    {
        ClearSlots();
        settings->SetLightmapsMode(mode);
        ShaderKeywordSet keywords;
        BindRendererLightmaps(m_Device, *settings, 0, 0, keywords);
        EXPECT_EQ(Slot("tavro_Lightmap"), settings->GetLightmapTextureIDs(0).lightmap);
        EXPECT_NE(Slot("tavro_Lightmap"), 0);
        EXPECT_EQ(Slot("tavro_DynamicLightmap"), 101) << mode;
        // The directionality texture comes with modes 1 and 2 and the normal texture with mode 2
        // alone. In the other modes their slots must read 0.
        EXPECT_EQ(Slot("tavro_DynamicDirectionality"), mode >= 1 ? 102 : 0) << mode;
        EXPECT_EQ(Slot("tavro_DynamicNormal"), mode == 2 ? 103 : 0) << mode;
    }
    // Past the arrays: the fallback entries, no texture.
    ClearSlots();
    ShaderKeywordSet keywords;
    // Index 7 is past the one lightmap and 0xFFFE past the one atlas. The dynamic keyword still
    // turns on, although no texture stands behind it.
    BindRendererLightmaps(m_Device, *settings, 7, 0xFFFE, keywords);
    EXPECT_TRUE(On(keywords, "DYNAMICLIGHTMAP_ON"));
    EXPECT_EQ(Slot("tavro_Lightmap"), 0);
    EXPECT_EQ(Slot("tavro_DynamicLightmap"), 0);
}

// Camera culling asks whether the current scene holds baked and realtime
// lightmap data: it decides which renderers light probes light.
TEST_F(LightmapSettingsTest, CullingSeesTheCurrentScenesBakedAndRealtimeLightmapData)
{
    ILightCulling& culling = GetLightCulling();
    // The manager table is global, so the entry is saved here and put back at the end. Otherwise
    // it would go on pointing at settings that the fixture destroys. The checks in between are
    // EXPECTs, which don't leave the test, so a failed one can't skip the restoring line.
    Object* previous = GetManagerPtrFromTable(kManagerLightmapSettings);
    SetManagerPtrInTable(kManagerLightmapSettings, nullptr);
    EXPECT_FALSE(culling.HasBakedLightmapData()) << "no scene settings";
    EXPECT_FALSE(culling.HasRealtimeLightmapData()) << "no scene settings";

    auto* settings = Make<LightmapSettings>();
    SetManagerPtrInTable(kManagerLightmapSettings, settings);
    EXPECT_FALSE(culling.HasBakedLightmapData());
    EXPECT_FALSE(culling.HasRealtimeLightmapData());
    settings->SetLightmaps(Lightmaps(1));
    EXPECT_TRUE(culling.HasBakedLightmapData());
    EXPECT_FALSE(culling.HasRealtimeLightmapData());
    // A system in the scene mapping is enough to count as realtime data, with no realtime texture
    // set.
    settings->GetEnlightenSceneMapping().systems.push_back(EnlightenSystemInformation());
    EXPECT_TRUE(culling.HasRealtimeLightmapData());
    SetManagerPtrInTable(kManagerLightmapSettings, previous);
}

TEST_F(LightmapSettingsTest, AMappingPointingOutsideItsListsIsReportedAndDropped)
{
    auto* settings = Make<LightmapSettings>();
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    renderer.systemId = 3; // no such system
    mapping.renderers.push_back(renderer);
    mapping.systems.push_back(EnlightenSystemInformation());
    mapping.systemAtlases.push_back(EnlightenSystemAtlasInformation());
    ReportCapture reports;
    // One bad systemId, 3 against a single system, condemns the whole mapping: the systems go
    // along with the renderers. The reference still names the settings' own member, so the mapping
    // can be filled again below.
    settings->OnLoaded(0);
    EXPECT_EQ(reports.CountContaining("realtime GI scene mapping is corrupted"), 1);
    EXPECT_TRUE(mapping.renderers.empty());
    EXPECT_TRUE(mapping.systems.empty());

    // A consistent mapping is kept.
    renderer.systemId = 0;
    // Now the indices agree: the renderer names system 0, the only one, and that system counts one
    // renderer. Its survival also shows that an earlier drop doesn't stop a later mapping from
    // being accepted.
    mapping.renderers.push_back(renderer);
    EnlightenSystemInformation system;
    system.rendererSize = 1;
    mapping.systems.push_back(system);
    mapping.systemAtlases.push_back(EnlightenSystemAtlasInformation());
    settings->OnLoaded(0);
    EXPECT_EQ(mapping.systems.size(), 1u);
}

TEST_F(LightmapSettingsTest, DamagedLightingDataReadsWithoutCrashing)
{
    auto* settings = Make<LightmapSettings>();
    settings->SetLightmaps(Lightmaps(2));
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    mapping.renderers.push_back(renderer);
    EnlightenSystemInformation system;
    system.rendererSize = 1;
    mapping.systems.push_back(system);
    mapping.systemAtlases.push_back(EnlightenSystemAtlasInformation());
    auto* probes = Make<LightProbes>();
    LightProbeData data;
    // Gives the corners (0, 0, 0), (1, 0, 0), (0, 1, 0) and (1, 1, 1), which don't lie in one
    // plane.
    for (int i = 0; i < 4; ++i)
        data.m_Positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float(i == 3)));
    Tetrahedron cell;
    cell.indices[0] = 0;
    cell.indices[1] = 1;
    cell.indices[2] = 2;
    cell.indices[3] = 3;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    data.m_Tetrahedralization.m_HullRays.resize_initialized(4, Vector3f(0, 0, 0));
    dynamic_array<SphericalHarmonicsL2> lights(kMemTempAlloc);
    lights.resize_initialized(4, SphericalHarmonicsL2());
    probes->SetData(data, lights);

    // The casts give the braced list a single element type. The loops below state no expectations
    // about the damaged objects: getting through them is the check.
    for (Object* object : {static_cast<Object*>(settings), static_cast<Object*>(probes)})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*object, bytes, 0));
        ReportCapture quiet;
        // Cuts the data at every third length, from nothing to just short of the whole, so that it
        // ends inside counts as well as inside elements.
        for (uint64_t size = 0; size < bytes.size(); size += 3)
        {
            dynamic_array<uint8_t> cut(kMemTempAlloc);
            cut.assign(bytes.data(), bytes.data() + size);
            // Not created through Make, because the loop destroys each object itself, and the
            // fixture would then destroy it a second time.
            Object* read = CreateObjectOfClass(object->GetClassID());
            // The result is ignored, since a failed read is acceptable. The half-filled object
            // must still get through OnLoaded, a lookup and its destruction.
            ReadObjectFromVector(*read, cut, 0);
            read->OnLoaded(0);
            if (auto* readProbes = dynamic_object_cast<LightProbes>(read))
            {
                // Past the only cell, so the hint is out of range as well.
                int32_t hint = 5;
                float weights[4], hull = 0;
                SphericalHarmonicsL2 result;
                readProbes->Interpolate(Vector3f(0.2f, 0.2f, 0.2f), hint, weights, hull, result, 1.0f);
            }
            DestroyObjectUnchecked(read);
        }
        for (uint64_t i = 0; i < bytes.size(); i += 5)
        {
            // A copy, so that just one byte is wrong at a time. 0xA5 flips bits 0, 2, 5 and 7: a
            // byte holding 4 turns into 161, so a small count can suddenly claim far more elements
            // than the data has.
            dynamic_array<uint8_t> flipped = bytes;
            flipped[i] ^= 0xA5;
            Object* read = CreateObjectOfClass(object->GetClassID());
            ReadObjectFromVector(*read, flipped, 0);
            read->OnLoaded(0);
            if (auto* readProbes = dynamic_object_cast<LightProbes>(read))
            {
                int32_t hint = -1;
                float weights[4], hull = 0;
                SphericalHarmonicsL2 result;
                readProbes->Interpolate(Vector3f(0.2f, 0.2f, 0.2f), hint, weights, hull, result, 1.0f);
            }
            DestroyObjectUnchecked(read);
        }
    }
}
