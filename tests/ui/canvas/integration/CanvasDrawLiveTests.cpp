// Canvases drawn on real OpenGL ES (Mesa llvmpipe through headless EGL) with
// "UI/Default": an overlay, a world-space canvas that the frame's cameras
// draw, and a camera canvas that its camera shows when rendered on its own.
// The element's colour shows inside its rectangle and the clear colour
// outside.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/player/FrameModules.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasRenderer.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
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
    LiveDevice live(SquareBackBuffer(kSize), true);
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
    ICanvasFrame& canvases = GetCanvasFrame();
    canvases.Update();
    canvases.UpdateCameraCanvases();
    canvases.WillRender();
    canvases.RenderOverlays(0);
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

namespace
{
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// A camera that clears to blue and one canvas with a red 16 x 16 element in
// its middle, drawn with "UI/Default" on a 64 x 64 back buffer.
class CanvasCameraLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Shader = LoadCanvasDefaultShader();
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_White = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        ASSERT_TRUE(m_White->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
        const std::vector<ColorRGBA> texels(4, ColorRGBA(255, 255, 255, 255));
        ASSERT_TRUE(m_White->SetPixels32(0, texels.data(), 4));
        m_White->Apply(false, false);

        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 1, 1));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        // Looking down +z from 10 units away, a unit a pixel: a world canvas's
        // 16 units at the origin fill the middle 16 pixels.
        m_CameraObject->FindTransform()->SetPosition(Vector3f(0, 0, -10));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(32.0f);
        m_Camera->SetFar(100.0f);
    }

    void TearDown() override
    {
        if (CameraRegistry* registry = GetCameraRegistryPtr())
            registry->ClearAllIntermediateRenderers();
        if (m_Root != nullptr)
            DestroyObjectWithChecks(m_Root, true);
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        for (Object* object : {static_cast<Object*>(m_Quad), static_cast<Object*>(m_White),
                               static_cast<Object*>(m_Material), static_cast<Object*>(m_Shader)})
            if (object != nullptr)
                DestroyObjectUnchecked(object);
        m_Live.reset();
    }

    UI::Canvas& MakeCanvas(int renderMode)
    {
        m_Root = CreateGameObject("UI", "RectTransform", nullptr);
        EngineString error;
        auto* canvas = static_cast<UI::Canvas*>(AddComponentByName(*m_Root, "Canvas", error));
        EXPECT_NE(canvas, nullptr) << error.c_str();
        canvas->SetRenderMode(renderMode);
        GameObject* element = CreateGameObject("A", "RectTransform", nullptr);
        element->FindTransform()->SetParent(m_Root->FindTransform());
        auto* renderer =
            static_cast<UI::CanvasRenderer*>(AddComponentByName(*element, "CanvasRenderer", error));
        EXPECT_NE(renderer, nullptr) << error.c_str();
        m_Quad = MakeColouredQuad(Rectf(-8, -8, 16, 16), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        renderer->SetMesh(m_Quad);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(m_Material, 0);
        renderer->SetTexture(m_White);
        return *canvas;
    }

    // The frame's canvas steps up to the update, as the player loop runs them.
    static void UpdateCanvases()
    {
        ICanvasFrame& canvases = GetCanvasFrame();
        canvases.Update();
        canvases.UpdateCameraCanvases();
        canvases.WillRender();
    }

    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(m_Live->device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }

    static Rgb At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = PixelAt(pixels, x, y);
        return Rgb{p[0], p[1], p[2]};
    }

    // Red inside the element's 16 x 16 middle, blue around it.
    static void ExpectElementInTheMiddle(const std::vector<uint8_t>& pixels)
    {
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), kRed);
        EXPECT_EQ(At(pixels, kSize / 2 - 6, kSize / 2 + 6), kRed);
        EXPECT_EQ(At(pixels, 4, 4), kBlue);
        EXPECT_EQ(At(pixels, kSize / 2 + 12, kSize / 2), kBlue);
    }

    ScopedTestScreen m_Screen{kSize, kSize};
    std::unique_ptr<LiveDevice> m_Live;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    Mesh* m_Quad = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    GameObject* m_Root = nullptr;
};
} // namespace

// The frame emits the world canvas for every camera in the registry; the
// camera culls and draws its batch like any other renderer.
TEST_F(CanvasCameraLive, AWorldCanvasIsDrawnByTheFramesCamera)
{
    MakeCanvas(UI::kWorldSpace);
    UpdateCanvases();
    GetCanvasFrame().PrepareWorldCanvases();
    GetCameraRegistryPtr()->RenderCameras(0);
    ExpectElementInTheMiddle(ReadBack());
    // The camera's batches went with its render.
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 0);
}

// A camera rendered on its own, outside the frame, brings its camera canvas
// up to date and emits it first: the canvas was never updated by a frame.
TEST_F(CanvasCameraLive, ACameraRenderedOnItsOwnShowsItsCameraCanvas)
{
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceCamera);
    canvas.SetCamera(m_Camera);
    canvas.SetPlaneDistance(5.0f);
    m_Camera->SetEnabled(false);
    m_Camera->StandaloneRender(0, nullptr, "");
    ExpectElementInTheMiddle(ReadBack());
}

// A canvas released after the frame emitted it, before the camera renders:
// its batches stay listed with the camera but draw nothing, so nothing reads
// the deleted buffers.
TEST_F(CanvasCameraLive, ACanvasReleasedAfterItWasEmittedIsNotDrawn)
{
    MakeCanvas(UI::kWorldSpace);
    UpdateCanvases();
    GetCanvasFrame().PrepareWorldCanvases();
    ASSERT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 1);
    const auto& batch = static_cast<const CanvasBatchIntermediateRenderer&>(
        m_Camera->GetIntermediateRenderers().GetRenderer(0));
    ASSERT_GT(batch.GetSubBatchCount(), 0);
    DestroyObjectWithChecks(m_Root, true);
    m_Root = nullptr;
    EXPECT_EQ(batch.GetSubBatchCount(), 0);
    GetCameraRegistryPtr()->RenderCameras(0);
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), kBlue);
}
