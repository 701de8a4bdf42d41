// An overlay canvas drawn on real OpenGL ES (Mesa llvmpipe through headless
// EGL) with "UI/Default": the element's colour shows inside its rectangle and
// the clear colour outside.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/player/PlayerLoopHooks.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasRenderer.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

namespace
{
constexpr int kSize = 64;

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    return &pixels[size_t(y * kSize + x) * 4];
}

// A quad of the colour over the rectangle.
Mesh* MakeColouredQuad(const Rectf& rect, const ColorRGBAf& color)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f positions[4] = {Vector3f(rect.x, rect.y, 0), Vector3f(rect.x, rect.y + rect.height, 0),
                                   Vector3f(rect.x + rect.width, rect.y + rect.height, 0),
                                   Vector3f(rect.x + rect.width, rect.y, 0)};
    mesh->SetVertices(positions, 4);
    const ColorRGBAf colors[4] = {color, color, color, color};
    mesh->SetColors(colors, 4);
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh->SetUv(0, uvs, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetTriangles(indices, 6, 0);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

TEST(CanvasDrawLive, AnOverlayElementShowsItsColourInsideItsRectangleOnly)
{
    ScopedTestScreen screen(kSize, kSize);
    HeadlessGLES::Options options;
    options.width = kSize;
    options.height = kSize;
    LiveDevice live(options, true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;

    Shader* shader = LoadCanvasDefaultShader();
    Material* material = Material::CreateMaterial(shader, 0);
    Texture2D* white = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    ASSERT_TRUE(white->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    const std::vector<ColorRGBA> texels(4, ColorRGBA(255, 255, 255, 255));
    ASSERT_TRUE(white->SetPixels32(0, texels.data(), 4));
    white->Apply(false, false);

    GameObject* root = CreateGameObject("UI", "RectTransform", nullptr);
    EngineString error;
    auto* canvas = static_cast<UI::Canvas*>(AddComponentByName(*root, "Canvas", error));
    ASSERT_NE(canvas, nullptr) << error.c_str();
    canvas->SetRenderMode(UI::kScreenSpaceOverlay);
    GameObject* element = CreateGameObject("A", "RectTransform", nullptr);
    element->FindTransform()->SetParent(root->FindTransform());
    auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponentByName(*element, "CanvasRenderer", error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    // The root's rect is the screen with its pivot in the middle: A covers
    // the middle 16 x 16 pixels.
    Mesh* quad = MakeColouredQuad(Rectf(-8, -8, 16, 16), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    renderer->SetMesh(quad);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    renderer->SetTexture(white);

    const float clear[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, clear, 1.0f, 0);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.canvasUpdate();
    hooks.canvasUpdateCameraCanvases();
    hooks.canvasWillRender();
    hooks.canvasRenderOverlays(0);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    const uint8_t* centre = PixelAt(pixels, kSize / 2, kSize / 2);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(PixelAt(pixels, kSize / 2 - 7, kSize / 2 - 7)[0], 255);
    EXPECT_EQ(PixelAt(pixels, 4, 4)[0], 0);
    EXPECT_EQ(PixelAt(pixels, kSize / 2 + 12, kSize / 2)[0], 0);

    // Everything holding device buffers goes while the device lives.
    DestroyObjectWithChecks(root, true);
    DestroyObjectUnchecked(quad);
    DestroyObjectUnchecked(white);
    DestroyObjectUnchecked(material);
    DestroyObjectUnchecked(shader);
}
