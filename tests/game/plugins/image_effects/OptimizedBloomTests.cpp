// The bloom on a camera: its blits and their sizes, passes and spreads over
// temporaries from the engine's pool, and the effect switching itself off
// (the image passed through) on a device that cannot run it. The blits are
// recorded: nothing is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/image_effects/OptimizedBloom.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Shader.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace
{
using game::BloomBlurKind;
using game::BloomResolution;
using game::OptimizedBloom;
using TavroEngine::RenderTexture;

// Used three times in SetUp: inside the shader's script text, as the key given to AddShader and in
// the Shader::Find lookup. The three have to agree, or the fixture ends up without a shader.
constexpr const char* kBloomShaderName = "Hidden/Bloom Under Test";

// One blit as the natives saw it.
struct BlitRecord
{
    int32_t sourceWidth, sourceHeight;
    int32_t destWidth, destHeight; // 0 x 0: the screen
    int32_t pass;                  // -2: a plain copy
    float spread;                  // the parameter's x at the time
    int32_t bloomWidth;            // of the material's bloom texture then, 0 for none
};
// Global because the natives are registered as plain function pointers and cannot reach the
// fixture. It keeps growing until cleared, so a test that renders more than once clears it before
// each render it wants to count.
std::vector<BlitRecord> g_Blits;
// The material of the latest material blit. It stays null while only plain copies are made.
TavroEngine::Material* g_Material = nullptr;

// A null texture counts as 0 wide, which is how a null destination comes to be recorded as the
// screen.
int32_t WidthOf(pravik::Object* texture)
{
    return texture ? pravik::Cast<TavroEngine::Texture>(texture)->get_width() : 0;
}
int32_t HeightOf(pravik::Object* texture)
{
    return texture ? pravik::Cast<TavroEngine::Texture>(texture)->get_height() : 0;
}

void RecordBlit(pravik::Object* source, pravik::Object* dest)
{
    g_Blits.push_back({WidthOf(source), HeightOf(source), WidthOf(dest), HeightOf(dest), -2, 0.0f, 0});
}

// Reads the spread and the bloom texture during the call, because the effect changes them on one
// and the same material between blits; read after the frame, all records would show the last
// values. The unnamed last argument takes the Boolean of the managed signature and is ignored.
void RecordMaterialBlit(pravik::Object* source, pravik::Object* dest, pravik::Object* material, int32_t pass,
                        int32_t)
{
    auto* m = pravik::Cast<TavroEngine::Material>(material);
    g_Material = m;
    float spread = m->GetColor(System::String::New(OptimizedBloom::kParameterProperty)).r;
    pravik::Object* bloom = m->GetTexture(System::String::New(OptimizedBloom::kBloomProperty));
    g_Blits.push_back(
        {WidthOf(source), HeightOf(source), WidthOf(dest), HeightOf(dest), pass, spread, WidthOf(bloom)});
}

// What the device can do.
class Device final : public IApplicationPlatform
{
public:
    // The device is a member of the fixture, so it is installed as the platform before SetUp runs
    // and removed only after TearDown has finished.
    Device() { SetApplicationPlatform(this); }
    ~Device() override { SetApplicationPlatform(nullptr); }
    bool SupportsRenderTextures() override { return renderTextures; }
    int32_t GetNPOTRenderTextureSupport() override { return 2; }
    bool SupportsRenderTextureFormat(int32_t) override { return renderTextures; }
    int32_t GetGraphicsShaderLevel() override { return 30; }
    bool renderTextures = true;
};

class Bloom : public GameSceneTest
{
protected:
    // The order matters: the natives are replaced before a frame can be rendered, the capabilities
    // are raised before the shader text is parsed, and the shader is added and its manager
    // published before the effect looks it up by name.
    void SetUp() override
    {
        GameSceneTest::SetUp();
        pravik_add_internal_call("TavroEngine.Graphics::Blit(TavroEngine.Texture,TavroEngine.RenderTexture)",
                                 reinterpret_cast<const void*>(&RecordBlit));
        pravik_add_internal_call(
            "TavroEngine.Graphics::Internal_BlitMaterial(TavroEngine.Texture,"
            "TavroEngine.RenderTexture,TavroEngine.Material,System.Int32,System.Boolean)",
            reinterpret_cast<const void*>(&RecordMaterialBlit));
        g_Blits.clear();
        g_Material = nullptr;
        // A shader of six passes the device accepts without programs (grab
        // passes, which need render textures): the blits are only recorded.
        GraphicsCapabilities& caps = GetGraphicsCapabilities();
        // A copy of the whole structure, taken before the first change, so that TearDown can put
        // back the process-wide capabilities for the tests that follow.
        m_Caps = caps;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[0] = 1;
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        auto* shader = static_cast<::Shader*>(CreateObjectOfClass(::Shader::kClassID));
        // The six passes get the indices 0 to 5 in the order written, which covers what the tests
        // expect to see: 0 to combine, 1 to downsample, 2 and 3 or 4 and 5 to blur.
        shader->SetScript(
            EngineString(std::string("Shader \"") + kBloomShaderName +
                         "\" { Properties { _Bloom (\"Bloom\", 2D) = \"black\" {} } SubShader { GrabPass { } "
                         "GrabPass { } GrabPass { } GrabPass { } GrabPass { } GrabPass { } } }"));
        m_Shaders->AddShader(shader, EngineString(kBloomShaderName));
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
        m_Pool = CreateRenderTextureTempPool();

        TavroEngine::GameObject* camera = MakeGameObject("Camera");
        camera->AddComponent<TavroEngine::Camera>();
        m_Bloom = camera->AddComponent<OptimizedBloom>();
        m_Bloom->bloomShader = TavroEngine::Shader::Find(System::String::New(kBloomShaderName));
    }
    void TearDown() override
    {
        // Undoes SetUp from the end. The table entry is cleared before the mapper is destroyed, so
        // the table never points at a dead object, and the base scene goes last.
        DestroyRenderTextureTempPool();
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        DestroyObjectUnchecked(m_Shaders);
        GetGraphicsCapabilities() = m_Caps;
        GameSceneTest::TearDown();
    }

    // One frame's image effect over a source of that size, into the screen.
    void Render(int32_t width, int32_t height)
    {
        RenderTexture* source =
            RenderTexture::GetTemporary(width, height, 0, TavroEngine::RenderTextureFormat::ARGB32);
        // A failed ASSERT returns from Render only, not from the test that called it; the test
        // then goes on and fails on its blit count.
        ASSERT_NE(source, nullptr);
        m_Bloom->OnRenderImage(source, nullptr);
        RenderTexture::ReleaseTemporary(source);
    }

    Device m_Device;
    GraphicsCapabilities m_Caps;
    ScriptMapper* m_Shaders = nullptr;
    RenderTextureTempPool* m_Pool = nullptr;
    OptimizedBloom* m_Bloom = nullptr;
};

TEST_F(Bloom, ItBlursAtAQuarterOfTheImageAtLowAndAHalfAtHighThenCombinesIntoTheDestination)
{
    ASSERT_NE(m_Bloom->bloomShader, nullptr);
    struct Case
    {
        BloomResolution resolution;
        int32_t w, h;
    };
    // For a source of 1024 x 768, Low gives 1024 / 4 = 256 by 768 / 4 = 192 and High gives 512 by
    // 384. The four blits are one downsample, one pair of blur passes and one combine, so the
    // untouched iteration count amounts to one.
    for (Case c : {Case{BloomResolution::Low, 256, 192}, Case{BloomResolution::High, 512, 384}})
    {
        g_Blits.clear();
        m_Bloom->resolution = c.resolution;
        Render(1024, 768);
        ASSERT_EQ(g_Blits.size(), 4u) << int(c.resolution);
        EXPECT_EQ(g_Blits[0].pass, 1) << "downsampled with the threshold";
        EXPECT_EQ(g_Blits[0].destWidth, c.w);
        EXPECT_EQ(g_Blits[0].destHeight, c.h);
        EXPECT_EQ(g_Blits[1].pass, 2);
        EXPECT_EQ(g_Blits[2].pass, 3);
        EXPECT_EQ(g_Blits[2].destWidth, c.w);
        EXPECT_EQ(g_Blits[3].pass, 0) << "combined";
        EXPECT_EQ(g_Blits[3].sourceWidth, 1024);
        EXPECT_EQ(g_Blits[3].destWidth, 0) << "into the screen";
        EXPECT_EQ(g_Blits[3].bloomWidth, c.w) << "the blurred result handed to the combine";
    }
    EXPECT_EQ(g_Material->get_hideFlags(), static_cast<TavroEngine::HideFlags>(52));
    // Both cases ran on the same component, and g_Material is the one seen by the last blit, so
    // equality shows that the second resolution did not leave a different material behind.
    EXPECT_EQ(m_Bloom->bloomMaterial, g_Material) << "made once, then kept";
    m_Bloom->OnDisable();
    // The pointer itself is still not null here; op_Implicit tells whether the engine object
    // behind it is alive.
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(g_Material)) << "destroyed at once";
}

TEST_F(Bloom, AnEffectThatNeedsDepthAsksItsCameraForTheDepthTexture)
{
    auto* camera = m_Bloom->GetComponent<TavroEngine::Camera>();
    EXPECT_TRUE(m_Bloom->CheckSupport(true, true));
    EXPECT_EQ(camera->get_depthTextureMode(), TavroEngine::DepthTextureMode::Depth);
    EXPECT_TRUE(m_Bloom->hdrTexturesSupported);
    EXPECT_FALSE(m_Bloom->ComputeShadersUsable()) << "shader level 30";
}

TEST_F(Bloom, EachBlurIterationWidensTheSpreadByOneInTheChosenPassPair)
{
    m_Bloom->blurIterations = 3;
    m_Bloom->blurSize = 2.0f;
    m_Bloom->blurKind = BloomBlurKind::Alternate;
    Render(640, 480);
    // One downsample, 3 x 2 blur passes and one combine make 8. Iteration i sits at 1 + 2i and 2 +
    // 2i, which puts the combine at index 7.
    ASSERT_EQ(g_Blits.size(), 8u);
    EXPECT_EQ(g_Blits[0].spread, 1.0f) << "blurSize x 0.5 at Low";
    // The spread is 2.0 x 0.5 + i, so 1, 2 and 3. These values are exact in a float, which is why
    // plain equality is enough.
    const float spreads[] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_Blits[1 + 2 * i].pass, 4) << i;
        EXPECT_EQ(g_Blits[2 + 2 * i].pass, 5) << i;
        EXPECT_EQ(g_Blits[1 + 2 * i].spread, spreads[i]) << i;
        EXPECT_EQ(g_Blits[2 + 2 * i].destWidth, 160) << i;
    }
    EXPECT_EQ(g_Blits[7].pass, 0);
}

TEST_F(Bloom, ADeviceWithoutRenderTexturesSwitchesTheEffectOffAndPassesTheImageThrough)
{
    // Only the platform's answers change. The capabilities raised in SetUp stay as they were, and
    // Render still expects to get its source texture from the pool.
    m_Device.renderTextures = false;
    ReportCapture reports;
    Render(1024, 768);
    ASSERT_EQ(g_Blits.size(), 1u);
    EXPECT_EQ(g_Blits[0].pass, -2) << "a plain copy";
    EXPECT_EQ(g_Blits[0].sourceWidth, 1024);
    EXPECT_FALSE(m_Bloom->isSupported);
    EXPECT_FALSE(m_Bloom->get_enabled());
    EXPECT_TRUE(reports.Contains("switched off")) << "the auto-disable warning";
}

TEST_F(Bloom, AMissingShaderSwitchesTheEffectOffWithoutAMaterial)
{
    // Clears what SetUp assigned while the device remains able, so the missing shader is the only
    // reason left for switching off. The single plain copy shows that the image still reaches the
    // screen.
    m_Bloom->bloomShader = nullptr;
    ReportCapture reports;
    Render(64, 64);
    ASSERT_EQ(g_Blits.size(), 1u);
    EXPECT_EQ(g_Blits[0].pass, -2);
    EXPECT_EQ(m_Bloom->bloomMaterial, nullptr);
    EXPECT_FALSE(m_Bloom->get_enabled());
}

} // namespace
