// The stage field preview: a board of W x H cells becomes a (W + 2) x
// (H + 2) picture with a black frame and the first row at the top, point
// filtered, at 50 pixels to the unit; and the level files it reads, from
// the resources or a custom level's folder: a name with a separator or
// "..", bad JSON, no rows, a board too big and rows longer than the first
// are logged and draw nothing (or are cut), never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/FieldPicture.h"
#include "game/screens/StageFieldPreview.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/ReportCapture.h"

namespace FieldPreviewTests
{
namespace
{
using game::StageFieldPreview;
using TavroEngine::Color32;

class FieldPreviewScene : public FlowScene
{
protected:
    void SetUp() override
    {
        FlowScene::SetUp();
        TavroEngine::GameObject* holder = MakeGameObject("Preview");
        m_Renderer = holder->AddComponent<TavroEngine::SpriteRenderer>();
        m_Preview = holder->AddComponent<StageFieldPreview>();
        m_Preview->spriteRenderer = m_Renderer;
        m_Root = m_Folder / "custom";
        std::filesystem::create_directories(m_Root / "mine");
        game::FieldManager::SetCustomLevelRoot(Str(m_Root.string().c_str()));
    }
    void TearDown() override
    {
        game::FieldManager::SetCustomLevelRoot(nullptr);
        FlowScene::TearDown();
    }

    void WriteCustom(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Root / "mine" / (name + ".json"), std::ios::binary) << text;
    }

    Color32 Pixel(int32_t x, int32_t y)
    {
        auto* pixels = m_Preview->previewTexture->GetPixels32();
        return pixels->Data()[y * m_Preview->previewTexture->get_width() + x];
    }
    static bool Is(Color32 c, float r, float g, float b)
    {
        auto near = [](uint8_t v, float f) { return std::abs(int(v) - int(f * 255.0f + 0.5f)) <= 1; };
        return near(c.r, r) && near(c.g, g) && near(c.b, b) && c.a == 255;
    }

    TavroEngine::SpriteRenderer* m_Renderer = nullptr;
    StageFieldPreview* m_Preview = nullptr;
    std::filesystem::path m_Root;
};

TEST_F(FieldPreviewScene, AThreeByTwoBoardIsAFiveByFourPictureWithTheFirstRowOnPixelRow2)
{
    m_Documents["levels/tiny"] = R"({"field": ["0a1", "2>z"]})";
    Publish();
    ASSERT_TRUE(m_Preview->LoadFromResources(Str("tiny")));
    TavroEngine::Texture2D* texture = m_Preview->previewTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), 5);
    EXPECT_EQ(texture->get_height(), 4);
    EXPECT_EQ(m_Preview->columnCount, 3);
    EXPECT_EQ(m_Preview->rowCount, 2);
    EXPECT_EQ(texture->get_filterMode(), TavroEngine::FilterMode::Point);
    // The frame.
    for (int32_t x = 0; x < 5; ++x)
    {
        EXPECT_TRUE(Is(Pixel(x, 0), 0, 0, 0));
        EXPECT_TRUE(Is(Pixel(x, 3), 0, 0, 0));
    }
    EXPECT_TRUE(Is(Pixel(0, 1), 0, 0, 0));
    EXPECT_TRUE(Is(Pixel(4, 2), 0, 0, 0));
    // The first row on pixel row 2: floor, entrance, wall.
    EXPECT_TRUE(Is(Pixel(1, 2), 0.8f, 0.7f, 0.5f));
    EXPECT_TRUE(Is(Pixel(2, 2), 1, 1, 0));
    EXPECT_TRUE(Is(Pixel(3, 2), 0.5f, 0.5f, 0.5f));
    // The last on pixel row 1: abyss, a direction, then no code at all.
    EXPECT_TRUE(Is(Pixel(1, 1), 0.1f, 0.1f, 0.1f));
    EXPECT_TRUE(Is(Pixel(2, 1), 0.6f, 0.5f, 0.3f));
    EXPECT_TRUE(Is(Pixel(3, 1), 0.35f, 0.2f, 0.05f));
    // A second build makes a new texture.
    ASSERT_TRUE(m_Preview->LoadFromResources(Str("tiny")));
    EXPECT_NE(m_Preview->previewTexture, texture);
}

TEST_F(FieldPreviewScene, ACustomLevelIsReadFromItsFolderAndNamesThatLeaveItAreRefused)
{
    WriteCustom("lvl", R"({"field": ["00", "11"]})");
    EXPECT_TRUE(m_Preview->LoadFromFile(Str("mine"), Str("lvl")));
    EXPECT_EQ(m_Preview->previewTexture->get_width(), 4);
    std::ofstream(m_Folder / "outside.json") << R"({"field": ["0"]})";
    for (auto [folder, name] :
         {std::pair{"mine", "../../outside"}, std::pair{"..", "outside"}, std::pair{"mine/..", "lvl"},
          std::pair{"", "lvl"}, std::pair{"mine", "missing"}})
    {
        ReportCapture capture;
        EXPECT_FALSE(m_Preview->LoadFromFile(Str(folder), Str(name))) << folder << " " << name;
        EXPECT_GE(capture.CountContaining("The stage preview draws nothing"), 1) << folder << " " << name;
    }
    game::FieldManager::SetCustomLevelRoot(nullptr);
    ReportCapture capture;
    EXPECT_FALSE(m_Preview->LoadFromFile(Str("mine"), Str("lvl")));
}

TEST_F(FieldPreviewScene, DamagedLevelFilesAreLoggedAndDrawNothing)
{
    const std::string big(300, '0');
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"field\": [\"00\""},
        {"no rows", R"({"field": []})"},
        {"no field", R"({"startGold": 5})"},
        {"an empty row", R"({"field": [""]})"},
        {"too wide", "{\"field\": [\"" + big + "\"]}"},
        {"wrong type", R"({"field": 7})"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases)
    {
        WriteCustom("bad", text);
        m_Preview->previewTexture = nullptr;
        ReportCapture capture;
        EXPECT_FALSE(m_Preview->LoadFromFile(Str("mine"), Str("bad"))) << what;
        EXPECT_GE(capture.CountContaining("The stage preview draws nothing"), 1) << what;
        EXPECT_EQ(m_Preview->previewTexture, nullptr) << what;
    }
    ReportCapture capture;
    EXPECT_FALSE(m_Preview->LoadFromResources(Str("no such level")));
    EXPECT_GE(capture.CountContaining("is not a text asset"), 1);
}

TEST_F(FieldPreviewScene, ARowLongerThanTheFirstIsCutToItsLength)
{
    WriteCustom("ragged", R"({"field": ["00", "1111111"]})");
    ReportCapture capture;
    ASSERT_TRUE(m_Preview->LoadFromFile(Str("mine"), Str("ragged")));
    EXPECT_GE(capture.CountContaining("cut to its length"), 1);
    EXPECT_EQ(m_Preview->previewTexture->get_width(), 4);
    EXPECT_TRUE(Is(Pixel(1, 1), 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Is(Pixel(2, 1), 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Is(Pixel(3, 1), 0, 0, 0)); // the frame is not overwritten
}

} // namespace
} // namespace FieldPreviewTests
