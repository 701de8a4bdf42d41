// The UI library's graphics drawn on real OpenGL ES (Mesa llvmpipe through
// headless EGL) with "UI/Default": a red graphic shows red in its rectangle
// only, a mask lets its child show inside the mask's rectangle only, and a
// text shows its glyphs from its font's atlas.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/masking/ClippableGraphic.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/StencilMaterialCache.h"
#include "managed/ui/text/UIText.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/player/FrameModules.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/Canvas.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/managed/ui/TextTestFont.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

namespace GraphicDrawLiveTests
{

class Quad final : public TavroEngine::UI::ClippableGraphic
{
    PRAVIK_OBJECT(Quad, TavroEngine::UI::ClippableGraphic)
};
PRAVIK_DEFINE_CLASS(Quad, {.image = "Tests.dll", .nameSpace = "GraphicDrawLiveTests", .name = "Quad"});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::Mask;
using TavroEngine::UI::StencilMaterialCache;

constexpr int kSize = 64;
constexpr int kMiddle = kSize / 2;

struct Pixel
{
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << p.r << "," << p.g << "," << p.b << "," << p.a;
}
const Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// One device for the suite: the graphics keep the built-in white texture
// made on it for the run.
class GraphicDrawLive : public SceneTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
        HeadlessGLES::Options options;
        options.width = kSize;
        options.height = kSize;
        s_Live = std::make_unique<LiveDevice>(options, true);
        if (s_Live->harness.Started() && s_Live->device != nullptr)
            InitializeBuiltinTextures();
    }
    static void TearDownTestSuite()
    {
        if (BuiltinTexturesInitialized())
            ResetBuiltinTexturesForTests();
        s_Live.reset();
        s_Screen.reset();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_LIVE(*s_Live);
        m_Shader = LoadCanvasDefaultShader();
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_TRUE(m_Shader->IsSupported());
        ::Material* native = ::Material::CreateMaterial(m_Shader, 0);
        m_Base = pravik::As<TavroEngine::Material>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(native)));
        m_Root = MakeRect("canvas", nullptr, 0, 0, 0, 0);
        // The managed canvas has no setter of its mode: an overlay through
        // the native one.
        Canvas* canvas = m_Root->AddComponent<Canvas>();
        static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(canvas->GetInstanceID()))
            ->SetRenderMode(::UI::kScreenSpaceOverlay);
    }
    // Everything holding device buffers goes while the device lives.
    void TearDown() override
    {
        StencilMaterialCache::ClearAllStencilMaterials();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        if (m_Base != nullptr)
            Object::DestroyImmediate(m_Base);
        if (m_Shader != nullptr)
            DestroyObjectUnchecked(m_Shader);
        SceneTest::TearDown();
    }
    // A rect of the size with its centre at the offset from its parent's.
    GameObject* MakeRect(const char* name, GameObject* parent, float x, float y, float width, float height)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        m_Made.push_back(made);
        if (parent == nullptr)
            return made;
        made->get_transform()->SetParent(parent->get_transform(), false);
        auto* rect = pravik::As<RectTransform>(made->get_transform());
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(Vector2(width, height));
        rect->set_anchoredPosition(Vector2(x, y));
        return made;
    }
    Quad* MakeQuad(const char* name, GameObject* parent, float x, float y, float size, Color colour)
    {
        Quad* quad = MakeRect(name, parent, x, y, size, size)->AddComponent<Quad>();
        quad->set_material(m_Base);
        quad->set_baseColor(colour);
        return quad;
    }
    // A frame's canvas hooks, drawn over a cleared screen and read back.
    std::vector<uint8_t> DrawFrame()
    {
        GfxDevice& device = *s_Live->device;
        const float clear[4] = {0, 0, 0, 0};
        device.Clear(kGfxClearAll, clear, 1.0f, 0);
        ICanvasFrame& canvases = GetCanvasFrame();
        canvases.Update();
        canvases.UpdateCameraCanvases();
        canvases.WillRender();
        canvases.RenderOverlays(0);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }
    static Pixel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    static inline std::unique_ptr<ScopedTestScreen> s_Screen;
    static inline std::unique_ptr<LiveDevice> s_Live;
    Shader* m_Shader = nullptr;
    TavroEngine::Material* m_Base = nullptr;
    GameObject* m_Root = nullptr;
    std::vector<GameObject*> m_Made;
};

TEST_F(GraphicDrawLive, ARedGraphicShowsRedInItsRectangleOnly)
{
    // The middle 16 x 16 pixels.
    MakeQuad("red", m_Root, 0, 0, 16, Color::get_red());
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(At(pixels, kMiddle, kMiddle), kRed);
    EXPECT_EQ(At(pixels, kMiddle - 7, kMiddle - 7), kRed);
    EXPECT_EQ(At(pixels, kMiddle + 7, kMiddle + 7), kRed);
    EXPECT_EQ(At(pixels, kMiddle + 12, kMiddle), kClear);
    EXPECT_EQ(At(pixels, 4, 4), kClear);
}

TEST_F(GraphicDrawLive, AMaskedChildShowsInsideTheMaskOnly)
{
    // The mask's blue over the middle 16 x 16 pixels; the red child over the
    // 16 x 16 pixels up and right of the middle, a quarter of it on the mask.
    Quad* mask = MakeQuad("mask", m_Root, 0, 0, 16, Color::get_blue());
    Mask* masking = mask->get_gameObject()->AddComponent<Mask>();
    MakeQuad("child", mask->get_gameObject(), 8, 8, 16, Color::get_red());
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(At(pixels, kMiddle + 4, kMiddle + 4), kRed) << "the child on the mask";
    EXPECT_EQ(At(pixels, kMiddle - 4, kMiddle - 4), kBlue) << "the mask alone";
    EXPECT_EQ(At(pixels, kMiddle + 4, kMiddle - 4), kBlue);
    EXPECT_EQ(At(pixels, kMiddle + 12, kMiddle + 12), kClear) << "the child beyond the mask";
    EXPECT_EQ(At(pixels, kMiddle + 12, kMiddle + 4), kClear);
    EXPECT_EQ(At(pixels, 4, 4), kClear);

    // The mask's graphic hidden: the child alone, still cut to the mask.
    masking->set_renderMaskGraphic(false);
    pixels = DrawFrame();
    EXPECT_EQ(At(pixels, kMiddle + 4, kMiddle + 4), kRed);
    EXPECT_EQ(At(pixels, kMiddle - 4, kMiddle - 4), kClear);
    EXPECT_EQ(At(pixels, kMiddle + 12, kMiddle + 12), kClear);
}

TEST_F(GraphicDrawLive, AHelloTextShowsItsGlyphs)
{
    TextTestFont font(16);
    font.UseMaterialOf(m_Shader);
    {
        auto* text = MakeRect("text", m_Root, 0, 0, 60, 24)->AddComponent<TavroEngine::UI::UIText>();
        text->set_material(m_Base);
        text->set_font(font.Managed());
        text->set_alignment(TavroEngine::TextAnchor::MiddleCenter);
        text->set_text(System::String::New("Hello"));
        ASSERT_EQ(text->get_primaryTexture()->GetInstanceID(), font.Atlas()->GetInstanceID());
        std::vector<uint8_t> pixels = DrawFrame();
        // Glyphs, not boxes: inked pixels with gaps between and inside them.
        int inked = 0;
        for (int y = kMiddle - 12; y < kMiddle + 12; ++y)
            for (int x = kMiddle - 30; x < kMiddle + 30; ++x)
                if (!(At(pixels, x, y) == kClear))
                    ++inked;
        EXPECT_GT(inked, 40);
        EXPECT_LT(inked, 60 * 24 / 2);
        EXPECT_EQ(At(pixels, 2, 2), kClear);
        EXPECT_EQ(At(pixels, kSize - 3, kSize - 3), kClear);
    }
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object::op_Implicit(*it))
            Object::DestroyImmediate(*it);
    m_Made.clear();
}

} // namespace
} // namespace GraphicDrawLiveTests
