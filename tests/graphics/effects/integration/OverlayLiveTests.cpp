/*
 * Renders a 64 by 64 scene through a whole camera and reads single pixels back to see what the
 * overlays added. The OverlayLive fixture builds the device, the test screen, the shader lookups
 * and a camera clearing to black, in that order, and takes them down roughly in reverse. Each test
 * adds its own halo or GUI element, calls StandaloneRender and compares pixels with known colours.
 * Halos, registered GUI elements, the manager table and the built-in shader lookup are global, so
 * what a test puts there must be gone before the next one starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/effects/GUITextureDrawing.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// The overlays drawn by a whole camera render on real OpenGL ES (Mesa
// llvmpipe through headless EGL): a halo lighting the pixels around its light
// and a GUI layer drawing an element's texture into the element's rectangle.
namespace
{
constexpr int kSize = 64;

// An overlay shader from content/shaders as the data builder stores it:
// position, colour and texture coordinate 0 in, the textures given by name.
Shader* LoadOverlayShader(const char* text, const char* program, std::vector<const char*> textures)
{
    // One CompiledSubProgram serves both stages. The vertex blob is written with the vertex
    // bindings and no textures; then the bindings are cleared and the textures added for the
    // fragment blob.
    CompiledSubProgram compiled;
    compiled.programType = 4; // OpenGL ES 3
    compiled.code = program;
    compiled.bindings = {{0, 0}, {2, 1}, {3, 4}}; // position, colour, texture coordinate 0
    const std::vector<uint8_t> vertex = WriteCompiledSubProgram(compiled);
    compiled.bindings.clear();
    for (const char* name : textures)
    {
        CompiledSubProgram::Resource texture;
        texture.name = name;
        // The index is the number of textures already stored, so the first name gets 0 and a
        // second one would get 1. It must be read before the push_back below.
        texture.index = uint32_t(compiled.resources.size());
        texture.extra = CompiledSubProgram::TextureExtra(2, int(compiled.resources.size()));
        compiled.resources.push_back(texture);
    }
    const std::vector<uint8_t> fragment = WriteCompiledSubProgram(compiled);
    return LoadStoredShader(text, {vertex, fragment});
}

// Filled in by SetUp and handed out by the lookup below, which answers null for any other name. It
// has to be set before a render asks for the shader.
Shader* g_GUIShader = nullptr;
class GUITextureShaderOnly final : public IBuiltinShaders
{
public:
    Shader* FindBuiltinShader(const char* name) override
    {
        return std::string(name) == "Internal-GUITexture.shader" ? g_GUIShader : nullptr;
    }
};
GUITextureShaderOnly g_GUITextureShaderOnly;

// An element drawing its texture into a fixed pixel rectangle, as the
// textured GUI elements do. It takes the ID of a Behaviour class these tests
// do not otherwise use.
class TexturedElement final : public GUIElement
{
    DECLARE_OBJECT_CLASS(TexturedElement, GUIElement, 148)
public:
    TexturedElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    // Both manager hooks are empty, so the element does not enter or leave the GUI registry by
    // itself. A test must add it after creation and remove it before the object is destroyed.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void RenderGUIElement(const Rectf& cameraRect) override
    {
        GfxDevice& device = GetGfxDevice();
        LoadPixelMatrix(device, cameraRect, true);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawGUITextureFull(rect, texture, ColorRGBA(255, 255, 255, 255), nullptr);
    }
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    Rectf rect;
    // Not owned: the fixture's m_Assets keeps the texture and destroys it after the game objects.
    Texture* texture = nullptr;
};
} // namespace

IMPLEMENT_STAND_IN_CLASS(TexturedElement, nullptr, nullptr, nullptr)

namespace
{
class OverlayLive : public ::testing::Test
{
protected:
    // A failed assertion here returns early, and gtest still runs TearDown. That is why the raw
    // pointers start as null and TearDown tests them before use.
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        Shader* halo = LoadOverlayShader(kHaloShaderSource, kHaloShaderProgram, {});
        ASSERT_TRUE(halo->IsSupported());
        m_Shaders->AddShader(halo, EngineString("Hidden/Internal-Halo"));
        // From here the global table points at this fixture's mapper, with the halo shader already
        // added under the name it is looked up by.
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
        g_GUIShader =
            LoadOverlayShader(kPlainGUITextureShaderSource, kPlainGUITextureShaderProgram, {"_MainTex"});
        ASSERT_TRUE(g_GUIShader->IsSupported());
        SetBuiltinShaders(&g_GUITextureShaderOnly);

        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 0, 1));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
    }

    void TearDown() override
    {
        // The manager outlives the fixture, so a halo left behind would light the next test's
        // picture. Taking the last handle each time avoids walking a list that shrinks under the
        // loop.
        if (GetHaloManager() != nullptr)
            while (!GetHaloManager()->GetHalos().empty())
                GetHaloManager()->DeleteHalo(GetHaloManager()->GetHalos().back().handle, 0);
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        // Game objects go before the assets because a TexturedElement holds a bare pointer to its
        // texture.
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        for (Object* object : m_Assets)
            DestroyObjectUnchecked(object);
        // The global lookups are cleared before the shaders and the mapper they lead to are
        // destroyed.
        SetBuiltinShaders(nullptr);
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_Shaders != nullptr)
        {
            // The mapper supplies the list of shaders to destroy, so it has to go after them.
            // g_GUIShader was not added to it and is not touched here.
            for (const auto& entry : m_Shaders->GetObjectToName())
                DestroyObjectUnchecked(entry.first.Get());
            DestroyObjectUnchecked(m_Shaders);
        }
        // The default GUI material keeps its shader; it is only replaced
        // with the next test's resource.
        m_Screen.reset();
        // The device goes last, since the objects destroyed above were created while it was live.
        m_Live.reset();
    }

    Texture2D* SolidTexture(ColorRGBA color)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        // Stored before the checks, so TearDown destroys the texture even if one of them fails.
        // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        m_Assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 1, 0));
        const std::vector<ColorRGBA> texels(16, color);
        EXPECT_TRUE(texture->SetPixels32(0, texels.data(), int(texels.size())));
        texture->Apply(false, false);
        return texture;
    }

    Rgb Pixel(int x, int y) { return ReadRgb(*m_Live->device, x, y); }

    std::unique_ptr<LiveDevice> m_Live;
    std::unique_ptr<ScopedTestScreen> m_Screen;
    ScriptMapper* m_Shaders = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    EngineString m_Error;
};
} // namespace

TEST_F(OverlayLive, AHaloLightsThePixelsAroundItsLight)
{
    ASSERT_NE(GetHaloManager(), nullptr);
    int32_t falloff = -1;
    FastPropertyName::Init(falloff, "_HaloFalloff");
    // Solid white, so any sample of the falloff gives the same value and the texture adds no
    // pattern of its own.
    GetPassApplyContext().globalProperties.SetTexture(falloff, SolidTexture(ColorRGBA(255, 255, 255, 255)));

    // A first render without a halo shows that the centre is black, so the light found there later
    // must come from the halo.
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    const Rgb before = Pixel(kSize / 2, kSize / 2);
    EXPECT_EQ(before, (Rgb{0, 0, 0})) << before;

    // A light 5 units ahead; its halo's radius of 1 covers about ten pixels
    // around the centre.
    HaloManager& halos = *GetHaloManager();
    const int32_t handle = halos.AddHalo();
    halos.UpdateHalo(handle, Vector3f(0, 0, 5), ColorRGBA(255, 128, 0, 255), 1, 0, 1.0f);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    const Rgb lit = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(lit.r, 200) << lit;
    // The halo's green is 128; the range of 91 to 169 leaves room for blending and rounding, while
    // blue must stay exactly 0.
    EXPECT_GT(lit.g, 90) << lit;
    EXPECT_LT(lit.g, 170) << lit;
    EXPECT_EQ(lit.b, 0) << lit;
    // Pixel (2, 2) lies 30 pixels from the centre on both axes, well outside the halo.
    const Rgb corner = Pixel(2, 2);
    EXPECT_EQ(corner, (Rgb{0, 0, 0})) << "beyond the halo: " << corner;
}

TEST_F(OverlayLive, AGUILayerDrawsAnElementsTextureInItsRectangle)
{
    ASSERT_NE(AddComponentOfClass(*m_CameraObject, GUILayer::kClassID, nullptr, m_Error), nullptr) << m_Error;
    GameObject* object = CreateGameObject("element", "Transform", nullptr);
    m_Objects.push_back(object);
    auto* element = static_cast<TexturedElement*>(
        AddComponentOfClass(*object, TexturedElement::kClassID, nullptr, m_Error));
    ASSERT_NE(element, nullptr) << m_Error;
    // Centred on the middle row, so the rectangle is the same either way up.
    element->rect = Rectf(8, 24, 16, 16);
    element->texture = SolidTexture(ColorRGBA(255, 0, 0, 255));
    AddGUIElementToRegistry(*element);

    m_Camera->StandaloneRender(0, nullptr, nullptr);
    // The rectangle covers x 8 to 23 and y 24 to 39. The first three probes lie inside it, two of
    // them near opposite corners, and the others lie to its right, below and above. Rows 25 and 38
    // mirror each other in a picture 64 high.
    const struct
    {
        int x, y;
        Rgb expected;
    } probes[] = {{16, 32, {255, 0, 0}}, {9, 25, {255, 0, 0}}, {23, 38, {255, 0, 0}},
                  {40, 32, {0, 0, 0}},   {16, 8, {0, 0, 0}},   {16, 56, {0, 0, 0}}};
    for (const auto& probe : probes)
    {
        const Rgb seen = Pixel(probe.x, probe.y);
        EXPECT_EQ(seen, probe.expected) << probe.x << "," << probe.y << ": " << seen;
    }
    // Without this the registry would keep a pointer to an element that TearDown destroys. The
    // layer is then rendered once more without it; nothing is asserted, so the call only has to
    // return.
    RemoveGUIElementFromRegistry(*element);
    m_CameraObject->QueryComponent<GUILayer>()->Render();
}
