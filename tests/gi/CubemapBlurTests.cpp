#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/ImmediateMode.h"
#include "runtime/gi/CubemapBlur.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "tests/gi/CubeShaders.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// The cube-map utilities on the recording device: which level and face of
// which texture each quad went to, with the per-draw values the device was
// handed just before it.
namespace
{
int32_t Name(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

// What the device was handed for one face draw.
struct FaceDraw
{
    RenderSurface* target = nullptr;
    int mip = 0;
    int face = 0;
    float level = NAN;
    float texel = NAN;
    TextureID mainTex = 0;
};

// Programs for the recording device, which compiles no GLSL: they take no
// values, and make the shaders supported.
class RecordedProgram : public GpuProgram
{
public:
    RecordedProgram() { m_Stage = kStageLinked; }
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
};
std::vector<std::unique_ptr<GpuProgram>> g_Programs;
GpuProgram* MakeRecordedProgram(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    return g_Programs.emplace_back(std::make_unique<RecordedProgram>()).get();
}
class RecordedProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeRecordedProgram(type, blob, blobSize, output);
    }
};
RecordedProgramMaker g_RecordedProgramMaker;

class CubemapBlurTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapabilities& caps = m_Caps.Get();
        EnableRenderTextures(caps);
        caps.hasRenderToCubemap = true;
        caps.supportsMipmappedRenderTextures = true;
        caps.hasNativeQuads = true;
        caps.clearBeforeCoveringDraw = false;
        caps.clearAfterTargetSwitch = false;
        // An OpenGL ES 3.0 device as far as the shaders can tell.
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        m_PreviousReal = GetRealGfxDevice();
        SetRealGfxDevice(m_Device);
        SetGlslGpuProgramMaker(&g_RecordedProgramMaker);
        m_Device->SetPropertySheetObserver(
            [this](const ShaderPropertySheet& sheet)
            {
                FaceDraw draw;
                const RenderTargetSetup& setup = m_Device->GetRenderTargetSetup();
                draw.target = setup.color[0];
                draw.mip = setup.mipLevel;
                draw.face = setup.cubemapFace;
                uint32_t index = 0;
                sheet.FindFloat(Name("_Level"), draw.level, index);
                sheet.FindFloat(Name("_Texel"), draw.texel, index);
                int32_t dimension = 0;
                sheet.FindTexture(Name("_MainTex"), draw.mainTex, dimension, index);
                m_FaceDraws.push_back(draw);
            });

        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        AddCubeShaders(*m_Shaders);
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
    }

    void TearDown() override
    {
        for (RenderTexture* texture : m_Textures)
        {
            texture->Release();
            DestroyObjectUnchecked(texture);
        }
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        for (const auto& entry : m_Shaders->GetObjectToName())
            DestroyObjectUnchecked(entry.first.Get());
        DestroyObjectUnchecked(m_Shaders);
        SetGlslGpuProgramMaker(nullptr);
        g_Programs.clear();
        SetRealGfxDevice(m_PreviousReal);
        delete m_Current;
        delete m_Device;
    }

    RenderTexture* MakeCube(int size, bool mipMap = true, int dimension = kTexDimCube)
    {
        return m_Textures.emplace_back(MakeCubeRenderTexture(size, mipMap, dimension));
    }

    // The quads' vertices, in drawing order.
    std::vector<ImmediateVertex> QuadVertices(size_t draw) const
    {
        const std::vector<uint8_t> bytes = m_Device->Draws()[draw].RangeVertexBytes(0);
        std::vector<ImmediateVertex> vertices(bytes.size() / sizeof(ImmediateVertex));
        std::memcpy(static_cast<void*>(vertices.data()), bytes.data(),
                    vertices.size() * sizeof(ImmediateVertex));
        return vertices;
    }

    // One entry per level drawn (the faces of the mask folded together):
    // "<target> m<mip> <- <source> L<level>", A and B named, others "?".
    std::vector<std::string> LevelSequence(int facesPerLevel, RenderTexture* a, RenderTexture* b) const
    {
        auto name = [&](bool isA, bool isB) { return std::string(isA ? "A" : isB ? "B" : "?"); };
        std::vector<std::string> sequence;
        for (size_t i = 0; i < m_FaceDraws.size(); i += size_t(facesPerLevel))
        {
            const FaceDraw& draw = m_FaceDraws[i];
            char level[32];
            std::snprintf(level, sizeof(level), "%g", draw.level);
            sequence.push_back(
                name(draw.target == a->GetColorSurface(), draw.target == b->GetColorSurface()) + " m" +
                std::to_string(draw.mip) + " <- " +
                name(draw.mainTex == a->GetTextureID(), draw.mainTex == b->GetTextureID()) + " L" + level);
        }
        return sequence;
    }

    // The utility material over the named shader.
    static Material* FindUtilityMaterial(const char* shaderName)
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(Material::kClassID, materials, false);
        for (Object* object : materials)
        {
            auto* material = static_cast<Material*>(object);
            if (material->GetShader() != nullptr &&
                material->GetShader() == GetScriptMapper()->FindShader(EngineString(shaderName)))
                return material;
        }
        return nullptr;
    }

    ScopedGraphicsCaps m_Caps;
    ScopedSurfaceRegistry m_Registry;
    ScopedCameraHooks m_Camera;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
    ScriptMapper* m_Shaders = nullptr;
    std::vector<RenderTexture*> m_Textures;
    std::vector<FaceDraw> m_FaceDraws;
};
} // namespace

TEST_F(CubemapBlurTest, BlendOn128PixelsDrawsEightLevelsOfSixFacesWithTheLevelPerDraw)
{
    RenderTexture* a = MakeCube(128);
    RenderTexture* b = MakeCube(128);
    RenderTexture* target = MakeCube(128);
    m_Device->ClearDraws();
    EXPECT_EQ(CubemapBlend(a, b, target, 1.5f), 1);

    ASSERT_EQ(m_Device->Draws().size(), 48u);
    ASSERT_EQ(m_FaceDraws.size(), 48u);
    for (size_t i = 0; i < m_FaceDraws.size(); ++i)
    {
        EXPECT_EQ(m_FaceDraws[i].level, float(i / 6)) << i;
        EXPECT_EQ(m_FaceDraws[i].mip, int(i / 6)) << i;
        EXPECT_EQ(m_FaceDraws[i].face, int(i % 6)) << i;
        EXPECT_EQ(m_FaceDraws[i].target, target->GetColorSurface()) << i;
        for (const ImmediateVertex& vertex : QuadVertices(i))
            EXPECT_EQ(vertex.position.z, kCubemapFirstDrawDepth) << i;
    }
    // The factor is clamped on the blend material; the back buffer is bound again.
    Material* blend = FindUtilityMaterial("Hidden/CubeBlend");
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->GetFloat(Name("_value")), 1.0f);
    EXPECT_EQ(blend->GetTexture(Name("_TexA")), a);
    EXPECT_EQ(blend->GetTexture(Name("_TexB")), b);
    EXPECT_EQ(m_Device->GetRenderTargetSetup().color[0], m_Device->GetBackBufferColorSurface());
}

// The quad goes (0, 0), (0, 1), (1, 1), (1, 0) with the face's corners 0, 3,
// 2 and 1 as its directions.
TEST_F(CubemapBlurTest, EachFaceQuadCarriesItsCornerDirections)
{
    RenderTexture* target = MakeCube(1);
    m_Device->ClearDraws();
    ASSERT_EQ(CubemapBlend(target, target, target, 1.0f), 1);
    ASSERT_EQ(m_Device->Draws().size(), 6u);
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int corner[4] = {0, 3, 2, 1};
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<ImmediateVertex> vertices = QuadVertices(size_t(face));
        ASSERT_EQ(vertices.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(vertices[i].position,
                      Vector3f(positions[i][0], positions[i][1], kCubemapFirstDrawDepth));
            const float* direction = kCubemapFaceCorners[face][corner[i]];
            EXPECT_EQ(vertices[i].texCoords[0], Vector3f(direction[0], direction[1], direction[2]))
                << "face " << face << " vertex " << i;
        }
    }
    // Each corner is on its face: +X, -X, +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(kCubemapFaceCorners[face][c][face / 2], face % 2 == 0 ? 1.0f : -1.0f);
}

// A target without the mip levels its size would allow is drawn at the
// levels it has.
TEST_F(CubemapBlurTest, UtilitiesStopAtTheMipLevelsTheTexturesHave)
{
    RenderTexture* flat = MakeCube(128, false);
    m_Device->ClearDraws();
    EXPECT_EQ(CubemapBlend(flat, flat, flat, 0.5f), 1);
    EXPECT_EQ(m_Device->Draws().size(), 6u);

    RenderTexture* scratch = MakeCube(128, false);
    m_Device->ClearDraws();
    EXPECT_EQ(CubemapBlurMips(flat, scratch, 0, 0x3F, 1, 8, true), 0);
    EXPECT_TRUE(m_Device->Draws().empty());
}

TEST_F(CubemapBlurTest, AMissingShaderFailsBeforeAnythingIsDrawnAndUnreported)
{
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    m_Device->ClearDraws();
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    ReportCapture log;
    EXPECT_EQ(CubemapBlend(a, a, b, 1.0f), 0);
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, false), -1);
    EXPECT_TRUE(m_Device->Draws().empty());
    EXPECT_EQ(log.Count(), 0u);
}

// Null, flat or unequal textures are refused with an error and nothing drawn.
TEST_F(CubemapBlurTest, BadTexturesAreRefusedWithAnError)
{
    RenderTexture* cube = MakeCube(8);
    RenderTexture* smaller = MakeCube(4);
    RenderTexture* flat = MakeCube(8, true, kTexDim2D);
    m_Device->ClearDraws();
    struct Case
    {
        const char* what;
        RenderTexture* a;
        RenderTexture* b;
        const char* error;
    };
    const Case cases[] = {
        {"null source", nullptr, cube, "null"},
        {"null scratch", cube, nullptr, "null"},
        {"2-D source", flat, cube, "not a cube map"},
        {"smaller scratch", cube, smaller, "not the size"},
    };
    for (const Case& c : cases)
    {
        ReportCapture log;
        EXPECT_EQ(CubemapBlurMips(c.a, c.b, 0, 0x3F, 1, 8, false), -1) << c.what;
        EXPECT_TRUE(log.Contains(c.error)) << c.what;
    }
    ReportCapture log;
    EXPECT_EQ(CubemapBlend(cube, cube, nullptr, 1.0f), 0);
    EXPECT_EQ(CubemapBlend(cube, cube, flat, 1.0f), 0);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_TRUE(m_Device->Draws().empty());
}

TEST_F(CubemapBlurTest, AOnePixelChainDrawsNothingAndIsNotFinished)
{
    RenderTexture* a = MakeCube(1);
    RenderTexture* b = MakeCube(1);
    m_Device->ClearDraws();
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 0, 8, true), 0);
    EXPECT_TRUE(m_Device->Draws().empty());
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterNearest);
}

// Odd levels blur A into B and even ones B into A; the odd ones come back
// into A; each draw is 2^-16 nearer than the one before.
TEST_F(CubemapBlurTest, AChainBlursAlternatelyAndCopiesTheOddLevelsBack)
{
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    m_Device->ClearDraws();
    m_Device->ClearCalls();
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, false), 1);

    EXPECT_EQ(LevelSequence(6, a, b),
              (std::vector<std::string>{"B m1 <- A L0", "A m2 <- B L1", "B m3 <- A L2", "A m1 <- B L1",
                                        "A m3 <- B L3"}));
    ASSERT_EQ(m_Device->Draws().size(), 30u);
    EXPECT_EQ(m_FaceDraws[0].texel, 0.25f);
    EXPECT_EQ(m_FaceDraws[6].texel, 0.5f);
    EXPECT_EQ(m_FaceDraws[12].texel, 1.0f);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_FLOAT_EQ(QuadVertices(i)[0].position.z, 1.0f - float(i + 1) / 65536.0f) << i;
    // A frame around the work, the back buffer bound at the end, A sampled
    // between its levels.
    EXPECT_EQ(m_Device->CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device->CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device->GetRenderTargetSetup().color[0], m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(b->GetSettings().m_FilterMode, kTexFilterNearest);
}

// Without face 5 the chain is drawn for the other faces and not reported
// finished; A keeps point filtering.
TEST_F(CubemapBlurTest, AMaskWithoutTheLastFaceDrawsTheOthersAndIsNotFinished)
{
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    m_Device->ClearDraws();
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x1F, 1, 8, false), 0);
    ASSERT_EQ(m_FaceDraws.size(), 25u);
    for (const FaceDraw& draw : m_FaceDraws)
        EXPECT_NE(draw.face, 5);
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterNearest);
}

// The level below the first blurred one is copied into B when it is odd (its
// even successor reads B), unless flags bit 0 says B holds it already.
TEST_F(CubemapBlurTest, TheLevelBeforeTheFirstBlurIsSeededIntoTheScratchWhenOdd)
{
    struct Case
    {
        int firstBlurLevel;
        uint32_t flags;
        std::vector<std::string> sequence;
    };
    const Case cases[] = {
        {4, 0, {"B m3 <- A L3", "A m4 <- B L3", "B m5 <- A L4", "A m5 <- B L5"}},
        {4, kCubemapBlurNoSeedCopy, {"A m4 <- B L3", "B m5 <- A L4", "A m5 <- B L5"}},
        {3, 0, {"B m3 <- A L2", "A m4 <- B L3", "B m5 <- A L4", "A m3 <- B L3", "A m5 <- B L5"}},
    };
    for (const Case& c : cases)
    {
        RenderTexture* a = MakeCube(32);
        RenderTexture* b = MakeCube(32);
        m_FaceDraws.clear();
        EXPECT_EQ(CubemapBlurMips(a, b, c.flags, 0x3F, c.firstBlurLevel, 8, false), 1);
        EXPECT_EQ(LevelSequence(6, a, b), c.sequence) << "first " << c.firstBlurLevel << " flags " << c.flags;
    }
}

// The remap samples level (k - 1) + the fraction s reaches between 2^k and
// 2^(k+1), s = (t/6)^1.9 * 2 * size; the 1×1 level samples 7, and a value
// below 1 (small textures) the sharpest level.
TEST(CubemapGlossRemap, SamplesTheLevelTheScaledRoughnessFallsBetween)
{
    struct Case
    {
        int size;
        int t;
        float level;
    };
    const Case cases[] = {
        {256, 1, 3.0f + (std::pow(1.0f / 6.0f, 1.9f) * 512.0f - 16.0f) / 16.0f},
        {256, 4, 6.0f + (std::pow(4.0f / 6.0f, 1.9f) * 512.0f - 128.0f) / 128.0f},
        {256, 8, 7.0f},
        {128, 7, 7.0f},
        {8, 1, 0.0f},
    };
    EXPECT_NEAR(CubemapGlossRemapLevel(256, 1), 3.06f, 0.01f);
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CubemapGlossRemapLevel(c.size, c.t), c.level) << c.size << " " << c.t;
}

// After the 1×1 level, the remap fills B with the whole chain (the levels
// below the first blurred one and the even ones come from A), then draws
// every level of A from B at its gloss level.
TEST_F(CubemapBlurTest, TheGlossRemapCompletesTheScratchAndRefillsTheSource)
{
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, true), 1);
    char level1[32], level2[32];
    std::snprintf(level1, sizeof(level1), "%g", CubemapGlossRemapLevel(8, 1));
    std::snprintf(level2, sizeof(level2), "%g", CubemapGlossRemapLevel(8, 2));
    EXPECT_EQ(LevelSequence(6, a, b),
              (std::vector<std::string>{"B m1 <- A L0", "A m2 <- B L1", "B m3 <- A L2", "B m0 <- A L0",
                                        "B m2 <- A L2", std::string("A m1 <- B L") + level1,
                                        std::string("A m2 <- B L") + level2, "A m3 <- B L7"}));
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(b->GetSettings().m_FilterMode, kTexFilterTrilinear);
}

// A chain whose 1×1 level is even (256 pixels: level 8) ends in A and is
// finished without a copy back of that level.
TEST_F(CubemapBlurTest, AChainEndingOnAnEvenLevelIsFinished)
{
    RenderTexture* a = MakeCube(256);
    RenderTexture* b = MakeCube(256);
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, false), 1);
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterTrilinear);
    // A last blurred level short of 1×1 leaves the chain unfinished.
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 6, false), 0);
}

// Either capability flag asks for a clear to (1, 0, 0, 0) and depth 1
// before each face draw.
TEST_F(CubemapBlurTest, FaceDrawsClearFirstWhereTheDeviceAsks)
{
    RenderTexture* target = MakeCube(2);
    struct Case
    {
        bool beforeCoveringDraw;
        bool afterTargetSwitch;
        int clears;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 12}, Case{false, true, 12}})
    {
        m_Caps->clearBeforeCoveringDraw = c.beforeCoveringDraw;
        m_Caps->clearAfterTargetSwitch = c.afterTargetSwitch;
        m_Device->ClearCalls();
        ASSERT_EQ(CubemapBlend(target, target, target, 1.0f), 1);
        EXPECT_EQ(m_Device->CountCalls("Clear"), c.clears);
        if (c.clears != 0)
        {
            EXPECT_EQ(m_Device->LastArguments("Clear"), "flags=7 color=1,0,0,0 depth=1 stencil=0");
        }
    }
}

// Inside a frame the blur begins none of its own; the device matrices come
// back as they were; the pass set-up runs once per change of material.
TEST_F(CubemapBlurTest, TheBlurKeepsTheCallersFrameAndMatrices)
{
    RenderTexture* a = MakeCube(4);
    RenderTexture* b = MakeCube(4);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    m_Device->BeginFrame();
    m_Device->ClearCalls();
    EXPECT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, false), 1);
    EXPECT_EQ(m_Device->CountCalls("BeginFrame"), 0);
    EXPECT_EQ(m_Device->CountCalls("EndFrame"), 0);
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(m_Device->GetProjectionMatrix(), projection);
    m_Device->EndFrame();

    Material* copy = FindUtilityMaterial("Hidden/CubeCopy");
    ASSERT_NE(copy, nullptr);
    CubemapPassState state(*m_Device);
    state.Select(*copy);
    state.Select(*copy);
    EXPECT_EQ(state.GetSelectCount(), 1);
    EXPECT_EQ(state.GetMaterial(), copy);
}
