/*
 * Checks the hashes taken of the inputs to realtime GI, which lights are gathered for it, and how
 * its textures are set up. The fixture puts a scratch RenderSettings into the manager table, so
 * ComputeEnvironmentHash sees what a test writes to m_Settings, and AddLight links hand-built
 * nodes into the global light list that GatherGILights reads. The hash tests mostly take a hash,
 * change one input and compare again. The table and the light list outlive each test, so TearDown
 * has to undo both. The texture test does without the fixture and installs a recording device
 * instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/utility/SpookyHash.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/realtime/GIInputHashing.h"
#include "runtime/gi/realtime/GITextures.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/Material.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Render settings in the manager table for one test.
class HashingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = CreateScratchObject<RenderSettings>();
        m_Settings->Reset();
        // The table is shared by the whole process, so the entry found here is kept for TearDown
        // to put back.
        m_Previous = GetManagerPtrFromTable(kManagerRenderSettings);
        SetManagerPtrInTable(kManagerRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The nodes live in m_Nodes, which is destroyed after TearDown, while the list lives on.
        // Each node has to leave the list before its storage goes.
        for (LightNode& node : m_Nodes)
            GetGlobalLightList()->Remove(node);
        // The former entry returns before m_Settings is destroyed, so the table does not point at
        // a destroyed object.
        SetManagerPtrInTable(kManagerRenderSettings, m_Previous);
        DestroyObjectUnchecked(m_Settings);
        for (Object* object : m_Objects)
            DestroyObjectUnchecked(object);
    }

    // Adds an enabled light with lightmapping mode 4 and an unrotated basis, already linked into
    // the global list. The node and its record may be changed afterwards through the returned
    // reference.
    LightNode& AddLight(int32_t type, const Vector3f& position)
    {
        LightRecord& record = m_Records.emplace_back();
        record.type = type;
        record.position = position;
        record.lightmappingMode = 4;
        record.localToWorld.SetPositionAndBasis(position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                Vector3f(0, 0, 1));
        GameObject* gameObject = CreateScratchObject<GameObject>();
        gameObject->Activate();
        m_Objects.push_back(gameObject);
        LightNode& node = m_Nodes.emplace_back();
        node.record = &record;
        node.gameObject = gameObject;
        GetGlobalLightList()->Add(node);
        return node;
    }

    Material* NewMaterial()
    {
        Material* material = CreateScratchObject<Material>();
        m_Objects.push_back(material);
        return material;
    }

    RenderSettings* m_Settings = nullptr;
    Object* m_Previous = nullptr;
    // Deques, because emplace_back leaves existing elements where they are. Nodes point at
    // records, the light list refers to nodes, and tests hold LightNode references while adding
    // more lights, all of which a growing vector would break.
    std::deque<LightRecord> m_Records;
    std::deque<LightNode> m_Nodes;
    std::vector<Object*> m_Objects;
};

// Hashes the pieces in order, each call taking the two words left by the call before as its seed.
// The order of the pieces and the places where they are split therefore both change the result.
Hash128 Chain(std::initializer_list<std::pair<const void*, size_t>> pieces)
{
    uint64_t words[2] = {0, 0};
    for (const auto& piece : pieces)
        ComputeSpookyHash128(piece.first, piece.second, &words[0], &words[1]);
    Hash128 hash;
    std::memcpy(hash.bytes, words, 16);
    return hash;
}
} // namespace

TEST_F(HashingTest, NoAmbientIntensityGivesTheZeroHashInEveryMode)
{
    m_Settings->m_AmbientIntensity = 0.0f;
    for (int32_t mode : {0, 1, 3})
    {
        m_Settings->m_AmbientMode = mode;
        EXPECT_EQ(ComputeEnvironmentHash(), Hash128()) << mode;
    }
    // The same settings with an intensity of one give a hash other than zero, so the zeros above
    // come from the intensity alone.
    m_Settings->m_AmbientIntensity = 1.0f;
    m_Settings->m_AmbientMode = 1;
    EXPECT_NE(ComputeEnvironmentHash(), Hash128());
}

TEST_F(HashingTest, BlackFlatAmbientHashesOnlyTheIntensityAndTheConstant)
{
    m_Settings->m_AmbientMode = 3;
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    m_Settings->m_AmbientIntensity = 0.75f;
    const float intensity = 0.75f;
    const uint32_t salt = 0x0C02C18Au;
    // The black sky colour adds nothing, not even its alpha of 1: the hash is four bytes of
    // intensity followed by four bytes of salt. Once red is 0.5 the colour counts, and this chain
    // no longer matches.
    EXPECT_EQ(ComputeEnvironmentHash(), Chain({{&intensity, 4}, {&salt, 4}}));
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0, 0, 1);
    EXPECT_NE(ComputeEnvironmentHash(), Chain({{&intensity, 4}, {&salt, 4}}));
}

TEST_F(HashingTest, DirectionalLightsHashTheirTurnNotTheirPlace)
{
    LightNode& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0));
    LightNode& lamp = AddLight(kLightPoint, Vector3f(0, 0, 0));
    const Hash128 sunBefore = ComputeLightHash(sun), lampBefore = ComputeLightHash(lamp);
    // Both lights move to (3, 1, 2) and keep their axes, so only the translation differs. That
    // must leave the sun's hash alone and change the lamp's.
    for (LightRecord* record : {sun.record, lamp.record})
        record->localToWorld.SetPositionAndBasis(Vector3f(3, 1, 2), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                 Vector3f(0, 0, 1));
    EXPECT_EQ(ComputeLightHash(sun), sunBefore);
    EXPECT_NE(ComputeLightHash(lamp), lampBefore);
    // The bounce intensity sits on the node and not on the record, and has to reach the hash as
    // well.
    sun.bounceIntensity = 2.0f;
    EXPECT_NE(ComputeLightHash(sun), sunBefore);
}

TEST_F(HashingTest, AreaLightsAreGatheredOnlyUnderBitTwo)
{
    AddLight(kLightPoint, Vector3f(0, 0, 0));
    AddLight(kLightArea, Vector3f(0, 0, 0));
    LightNode& baked = AddLight(kLightPoint, Vector3f(0, 0, 0));
    baked.record->lightmappingMode = 2;
    LightNode& disabled = AddLight(kLightPoint, Vector3f(0, 0, 0));
    disabled.enabled = false;
    dynamic_array<LightNode*> lights;
    // With mask 4 only the first point light passes. The area light is left out although its mode
    // is 4 too, the baked one has mode 2, and the last is disabled. Mask 6 lets in all but the
    // disabled light.
    EXPECT_EQ(GatherGILights(lights, 4), 1);
    EXPECT_EQ(lights[0]->record->type, kLightPoint);
    lights.clear();
    EXPECT_EQ(GatherGILights(lights, 4 | 2), 3); // the area and the baked light too
}

TEST_F(HashingTest, MaterialHashSeesTexturesAndKeywordsButNotTheShader)
{
    Material* sky = NewMaterial();
    const int32_t tex = FastPropertyName("_FrontTex").index;
    const int32_t tint = FastPropertyName("_Tint").index;
    sky->GetSavedProperties().GetColorRef(tint) = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    // No texture object is made; the property merely holds an instance ID, and changing that ID is
    // enough to change the hash.
    sky->GetSavedProperties().GetTexEnv(tex).m_Texture.SetInstanceID(1000);
    const Hash128 before = ComputeMaterialHash(sky);
    EXPECT_NE(before, Hash128());
    EXPECT_EQ(ComputeMaterialHash(nullptr), Hash128());

    // A swapped texture with the same scale and offset is a new input.
    sky->GetSavedProperties().GetTexEnv(tex).m_Texture.SetInstanceID(1002);
    const Hash128 swapped = ComputeMaterialHash(sky);
    EXPECT_NE(swapped, before);
    sky->EnableKeyword("_SUNDISK");
    EXPECT_NE(ComputeMaterialHash(sky), swapped);

    // The same properties set in another order hash alike.
    Material* a = NewMaterial();
    Material* b = NewMaterial();
    a->GetSavedProperties().GetFloatRef(FastPropertyName("_Exposure").index) = 1.5f;
    a->GetSavedProperties().GetFloatRef(FastPropertyName("_Rotation").index) = 90.0f;
    b->GetSavedProperties().GetFloatRef(FastPropertyName("_Rotation").index) = 90.0f;
    b->GetSavedProperties().GetFloatRef(FastPropertyName("_Exposure").index) = 1.5f;
    EXPECT_EQ(ComputeMaterialHash(a), ComputeMaterialHash(b));
}

TEST(GITexturesTest, TypesChooseUsageColourSpaceAndFilter)
{
    // Locals are destroyed in reverse, so the current device is put back before the recording
    // device and the caps go away.
    ScopedGraphicsCaps caps;
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    // Types 2 and 3 share usage 2 and colour space 0 and differ only in the filter. Types 4 and 9
    // differ from 0, 1 and 7 only in the filter.
    const struct
    {
        int32_t type;
        int usage;
        int colorSpace;
        int filter;
    } kTypes[] = {
        {0, 0, 1, 0}, {1, 0, 1, 0}, {7, 0, 1, 0}, {2, 2, 0, 0}, {3, 2, 0, 1}, {4, 0, 1, 1}, {9, 0, 1, 1},
    };
    for (const auto& row : kTypes)
    {
        Texture2D* texture = CreateGITexture(8, 4, row.type, "Tavro GI SystemTex RGBM");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetHideFlags(), 61) << row.type;
        EXPECT_EQ(texture->GetUsageMode(), row.usage) << row.type;
        EXPECT_EQ(texture->GetStoredColorSpace(), row.colorSpace) << row.type;
        EXPECT_EQ(texture->GetSettings().m_FilterMode, row.filter) << row.type;
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
        EXPECT_STREQ(texture->GetName(), "Tavro GI SystemTex RGBM");
        DestroyObjectUnchecked(texture);
    }
    // The cubemap has the usage of types 2 and 3, but filter 2, which none of the types above
    // gets.
    Cubemap* cube = CreateGICubemap(8, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Tavro GI cubemap");
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetUsageMode(), 2);
    EXPECT_EQ(cube->GetSettings().m_FilterMode, 2);
    DestroyObjectUnchecked(cube);
}
