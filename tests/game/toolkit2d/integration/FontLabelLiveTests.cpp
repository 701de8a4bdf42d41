// A text label drawn on real OpenGL ES (Mesa llvmpipe through headless EGL)
// in the sample's bitmap font as artgen drew it: the screen shows each
// glyph's pixels as the atlas holds them, one screen pixel to an atlas
// pixel, placed glyph after glyph by their advances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/text/px2dFontDescription.h"
#include "game/toolkit2d/text/px2dRuntimeFontBuilder.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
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
using TavroEngine::Vector3;

constexpr int kWidth = 64;
constexpr int kHeight = 32;
const char* const kLabel = "TAVRO 42";

using live_sprite_shader::ReadAll;

class FontLabelLive : public SceneTest
{
protected:
    ScopedTestScreen m_Screen{kWidth, kHeight};
};
} // namespace

TEST_F(FontLabelLive, ALabelShowsTheGlyphsOfTheFontArtgenDrew)
{
    HeadlessGLES::Options options;
    options.width = kWidth;
    options.height = kHeight;
    LiveDevice live(options, true);
    ASSERT_LIVE(live);

    ScriptMapper* shaders = live_sprite_shader::InstallSpriteShader();
    ASSERT_NE(shaders, nullptr);

    // The sample font's atlas and description, as artgen drew them at build
    // time.
    std::string png = ReadAll(std::string(TAVRO_GAME_FONT_DIR) + "/sample.png");
    std::string text = ReadAll(std::string(TAVRO_GAME_FONT_DIR) + "/sample.txt");
    ASSERT_FALSE(png.empty());
    game::px2dFontDescription description;
    ASSERT_TRUE(description.Read(text)) << description.fault;
    auto* bytes = pravik::Array<uint8_t>::New(uint32_t(png.size()));
    std::copy(png.begin(), png.end(), bytes->Data());
    auto* atlas = pravik::New<TavroEngine::Texture2D>(4, 4);
    ASSERT_TRUE(atlas->LoadImage(bytes));
    atlas->set_filterMode(TavroEngine::FilterMode::Point);
    pravik::Array<Color32>* atlasPixels = atlas->GetPixels32(); // rows from the bottom
    game::px2dFontData* font =
        game::px2dRuntimeFontBuilder::BuildFromDescription(System::String::New(text), atlas, 0.01f);
    ASSERT_NE(font, nullptr);

    // What the label must show, from the atlas: glyph after glyph by their
    // advances, rows from the top, true where there is ink.
    std::vector<std::vector<bool>> expected(7);
    for (const char* c = kLabel; *c != '\0'; ++c)
    {
        const game::px2dDescribedGlyph* glyph = nullptr;
        for (const game::px2dDescribedGlyph& g : description.glyphs)
            if (g.code == *c)
                glyph = &g;
        ASSERT_NE(glyph, nullptr) << *c;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < glyph->advance; ++x)
            {
                bool ink = false;
                if (x < glyph->width && y < glyph->height)
                {
                    int row = description.height - 1 - (glyph->y + y);
                    ink = atlasPixels->Data()[row * description.width + glyph->x + x].a > 128;
                }
                expected[size_t(y)].push_back(ink);
            }
    }

    // One screen pixel is one atlas pixel (0.64 x 0.32 units at 100 pixels
    // a unit); the label's upper left two pixels in from the view's.
    GameObject* cameraObject = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    cameraObject->SetTag(5);
    cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -3));
    auto* camera = cameraObject->QueryComponent<::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.16f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("label"));
    holder->AddComponent<TavroEngine::MeshFilter>();
    holder->AddComponent<TavroEngine::MeshRenderer>();
    holder->get_transform()->set_position(Vector3(-0.30f, 0.14f, 0));
    auto* label = holder->AddComponent<game::px2dTextMesh>();
    label->SetFont(font);
    label->SetAnchor(0); // upper left
    label->SetText(System::String::New(kLabel));
    game::px2dTextMesh::FlushAllCommits();

    ProcessPendingRendererUpdates(true);
    GetCameraRegistry().RenderCameras(0);
    auto* shot = pravik::New<TavroEngine::Texture2D>(kWidth, kHeight);
    shot->ReadPixels(TavroEngine::Rect(0, 0, kWidth, kHeight), 0, 0);
    pravik::Array<Color32>* pixels = shot->GetPixels32(); // rows from the bottom

    // The glyphs' tops lie a line step less the base below the label's top:
    // two pixels, so the ink starts at row 2 + 2 from the top and column 2.
    const int left = 2;
    const int top = 4;
    int ink = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Color32& seen = pixels->Data()[(kHeight - 1 - y) * kWidth + x];
            int gx = x - left;
            int gy = y - top;
            bool wanted = gy >= 0 && gy < 7 && gx >= 0 && size_t(gx) < expected[0].size() &&
                          expected[size_t(gy)][size_t(gx)];
            bool lit = seen.r > 200 && seen.g > 200 && seen.b > 200;
            bool dark = seen.r < 30 && seen.g < 30 && seen.b < 30;
            ink += lit ? 1 : 0;
            EXPECT_TRUE(wanted ? lit : dark) << "pixel " << x << ", " << y << ": " << int(seen.r) << ","
                                             << int(seen.g) << "," << int(seen.b);
        }
    EXPECT_GT(ink, 60);
    DestroyObjectWithChecks(static_cast<Object*>(shot->m_CachedPtr.m_value), true);

    TavroEngine::Object::DestroyImmediate(holder);
    TavroEngine::Object::DestroyImmediate(font->get_gameObject());
    DestroyGameObjectHierarchy(*cameraObject);
    live_sprite_shader::RemoveSpriteShader(shaders);
}
