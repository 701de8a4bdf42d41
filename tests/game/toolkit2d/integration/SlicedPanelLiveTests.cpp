// A sliced sprite drawn on real OpenGL ES (Mesa llvmpipe through headless
// EGL): the sample's panel, as artgen drew it, sliced at its source width
// and at twice it, reads back with both end bands at their source width and
// only the middle stretched.
#include <gtest/gtest.h>

#include <string>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Texture2D.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/game/toolkit2d/integration/LiveSpriteShader.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace
{
using TavroEngine::Color32;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

bool Near(const Color32& seen, int r, int g, int b)
{
    return std::abs(seen.r - r) <= 2 && std::abs(seen.g - g) <= 2 && std::abs(seen.b - b) <= 2;
}

class SlicedPanelLive : public SceneTest
{
protected:
    ScopedTestScreen m_Screen{kWidth, kHeight};
};
} // namespace

TEST_F(SlicedPanelLive, BothEndBandsKeepTheirSourceWidthAndOnlyTheMiddleStretches)
{
    HeadlessGLES::Options options;
    options.width = kWidth;
    options.height = kHeight;
    LiveDevice live(options, true);
    ASSERT_LIVE(live);

    ScriptMapper* shaders = live_sprite_shader::InstallSpriteShader();
    ASSERT_NE(shaders, nullptr);

    // The sample atlas and its description, as artgen drew them at build time.
    std::string png = live_sprite_shader::ReadAll(std::string(TAVRO_GAME_ART_DIR) + "/toolkit-sample.png");
    ASSERT_FALSE(png.empty());
    auto* bytes = pravik::Array<uint8_t>::New(uint32_t(png.size()));
    std::copy(png.begin(), png.end(), bytes->Data());
    auto* atlas = pravik::New<TavroEngine::Texture2D>(4, 4);
    ASSERT_TRUE(atlas->LoadImage(bytes));
    atlas->set_filterMode(TavroEngine::FilterMode::Point);
    game::px2dSpriteCollectionData* collection = game::px2dRuntimeCollectionBuilder::BuildFromDescription(
        game::px2dPixelScaleSettings::Default(),
        System::String::New(
            live_sprite_shader::ReadAll(std::string(TAVRO_GAME_ART_DIR) + "/toolkit-sample.txt")),
        atlas);
    ASSERT_NE(collection, nullptr);
    int32_t panel = collection->FindSpriteIdByName(System::String::New("panel"), -1);
    ASSERT_NE(panel, -1);

    // One screen pixel is one atlas pixel: the view is 0.64 x 0.32 units at
    // 100 pixels a unit; the panel starts at the view's left edge.
    GameObject* cameraObject = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    cameraObject->SetTag(5);
    cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -3));
    auto* camera = cameraObject->QueryComponent<::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.16f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("panel"));
    holder->AddComponent<TavroEngine::MeshFilter>();
    holder->AddComponent<TavroEngine::MeshRenderer>();
    holder->get_transform()->set_position(Vector3(-0.32f, -0.05f, 0));
    auto* sliced = game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(holder, collection, panel);
    ASSERT_NE(sliced, nullptr);

    // The panel is 20 x 10 pixels: a red band of 4 at the left, a blue one
    // of 4 at the right, green between; the insets are a fifth of it.
    struct Case
    {
        float width;
        int redEnd; // first pixel after the left band
        int blueStart;
        int end;
    };
    const Case cases[] = {{20, 4, 16, 20}, {40, 4, 36, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        sliced->SetDimensions(Vector2(c.width, 10));
        ProcessPendingRendererUpdates(true);
        GetCameraRegistry().RenderCameras(0);
        auto* shot = pravik::New<TavroEngine::Texture2D>(kWidth, kHeight);
        shot->ReadPixels(TavroEngine::Rect(0, 0, kWidth, kHeight), 0, 0);
        pravik::Array<Color32>* pixels = shot->GetPixels32();
        const int row = kHeight / 2;
        for (int x = 0; x < c.end + 2; ++x)
        {
            const Color32& seen = pixels->Data()[row * kWidth + x];
            SCOPED_TRACE(x);
            if (x < c.redEnd)
                EXPECT_TRUE(Near(seen, 224, 48, 48))
                    << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
            else if (x < c.blueStart)
                EXPECT_TRUE(Near(seen, 48, 192, 64))
                    << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
            else if (x < c.end)
                EXPECT_TRUE(Near(seen, 48, 80, 224))
                    << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
            else
                EXPECT_TRUE(Near(seen, 0, 0, 0)) << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        }
        DestroyObjectWithChecks(static_cast<Object*>(shot->m_CachedPtr.m_value), true);
    }

    TavroEngine::Object::DestroyImmediate(holder);
    DestroyGameObjectHierarchy(*cameraObject);
    live_sprite_shader::RemoveSpriteShader(shaders);
}
