// The tooltip window: its frame sized to the text (115 pixels of wrap at
// least, the widest of title and body measured at a wrap of 300), placed by
// its anchors and kept inside the 4.8 x 2.7 view; tickets that let an
// owner hide only its own showing; and the texts it composes: a trap
// upgrade's tier lines, the stage details that skip records without an
// unlock condition and show the gem bonus's amount, the wave's routes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/data/UpgradeLines.h"
#include "game/data/WaveList.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Exception.h"
#include "tests/game/screens/MenuScene.h"

namespace TooltipWindowTests
{
namespace
{
using game::TooltipWindow;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr const char* kTexts = R"({"English": {
  "$tip.tierUnlocked": "[open {0}:{1}]", "$tip.nextTier": "[next {0}:{1}]",
  "$tip.currentLevel": "Level", "$tip.nextLevel": "Next", "$tip.notUpgraded": "[none]",
  "$tip.price": "[price {0}]", "$tip.firstPrice": "[first]", "$tip.shortage": "[short {0}]",
  "$tip.maxLevel": "[max]", "$tip.unlocks": "Unlocks", "$tip.gemBonus": "[gems {0}]",
  "$tip.freeBarricades": "[free {0}]", "$tip.route": "Route", "$tip.wave": "Wave",
  "$tip.runeCount": "[runes {0}{1}]", "$tip.pluralSuffix": "s"
}})";

class TooltipScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        SetTextTable(kTexts);
        Publish();
        game::DataRepository::get_Instance();
        game::UserDataManager::get_Instance();
    }

    // A window at the root with its frame and three text meshes in a font
    // whose glyphs are `step` units wide and whose pixel is `texel` units.
    TooltipWindow* MakeWindow(float step, float texel)
    {
        TavroEngine::GameObject* holder = MakeGameObject("Tooltip");
        TooltipWindow* window = holder->AddComponent<TooltipWindow>();
        game::px2dFontData* font = MakeFont(step, texel);
        TavroEngine::GameObject* frame = Drawn("Frame", holder);
        window->frame =
            game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(frame, MakeCollection({"frame"}), 0);
        window->titleText = MakeText<game::px2dTextMesh>("Title", holder, font);
        window->priceText = MakeText<game::px2dTextMesh>("Price", holder, font);
        window->bodyText = MakeText<game::px2dTextMesh>("Body", holder, font);
        window->bodyText->get_transform()->set_localPosition(Vector3(0.0f, -0.2f, 0.0f));
        window->bodyText->SetWrapEnabled(true);
        for (game::px2dTextMesh* text : {window->titleText, window->priceText, window->bodyText})
            text->SetCharacterLimit(1000);
        return window;
    }

    static Vector3 At(TooltipWindow* window) { return window->get_transform()->get_localPosition(); }
    static std::string Body(TooltipWindow* window) { return Utf8(window->bodyText->GetText()); }
};

TEST_F(TooltipScene, AFrame100PixelsWideAnchoredLeftAt2Point3IsPulledBackTo1Point9)
{
    // Wrap 115 without auto width: (115 x 0.00722 + 0.05) x 100 = 88.03,
    // so the frame is 88 + 12 = 100 pixels wide.
    TooltipWindow* window = MakeWindow(0.01f, 0.00722f);
    window->ShowText(Str("T"), Str("b"), false, 2.3f, 0.0f, 0.0f, 0, 0);
    EXPECT_FLOAT_EQ(window->frame->GetDimensions().x, 100.0f);
    EXPECT_NEAR(At(window).x, 1.9f, 1e-5f);
    // The texts sit 7 pixels inside the frame's edges.
    EXPECT_NEAR(window->titleText->get_transform()->get_localPosition().x, (7.0f - 50.0f) / 100.0f, 1e-6f);
    EXPECT_NEAR(window->priceText->get_transform()->get_localPosition().x, (50.0f - 7.0f) / 100.0f, 1e-6f);
    EXPECT_FALSE(window->priceText->get_gameObject()->get_activeSelf());
}

TEST_F(TooltipScene, AnchorsPlaceTheFrameAndClampOnlyWhereTheyShould)
{
    TooltipWindow* window = MakeWindow(0.01f, 0.00722f);
    struct Case
    {
        int32_t h, v;
        float x, y;
        float wantX, wantY;
    };
    window->ShowText(Str("T"), Str("b"), false, 0.0f, 0.0f, 0.0f, 0, 0);
    const float b = window->frame->GetDimensions().y * 0.01f;
    const Case cases[] = {
        {1, 1, 0.0f, 1.3f, 0.0f, 1.3f + b / 2.0f}, // centred: not clamped upward
        {0, 0, 0.0f, -1.3f, 0.5f, b - 1.35f},      // top at the point near the bottom: moved up
        {2, 2, 0.0f, 1.3f, -0.5f, 1.35f},          // bottom at the point: the top stays on screen
        {5, 5, 1.0f, 1.0f, 0.0f, 0.0f},            // any other code: the centre, unclamped
        {2, 0, -2.3f, 0.0f, -1.9f, 0.0f},          // right edge at -2.3: kept inside the left edge
    };
    for (const Case& c : cases)
    {
        window->ShowText(Str("T"), Str("b"), false, c.x, c.y, 0.0f, c.h, c.v);
        EXPECT_NEAR(At(window).x, c.wantX, 1e-5f) << c.h << "," << c.v;
        EXPECT_NEAR(At(window).y, c.wantY, 1e-5f) << c.h << "," << c.v;
    }
}

TEST_F(TooltipScene, AutoWidthWrapsAtTheWidestLineAndNeverBelow115)
{
    TooltipWindow* window = MakeWindow(0.01f, 0.01f); // one glyph is one pixel
    window->ShowText(Str("T"), Str("word"), true, 0.0f, 0.0f, 0.0f, 1, 1);
    EXPECT_EQ(window->bodyText->GetWrapWidth(), 115);
    EXPECT_FLOAT_EQ(window->frame->GetDimensions().x, float(int32_t((115 * 0.01f + 0.05f) * 100.0f) + 12));
    // A title of 200 glyphs is the widest: the wrap follows it.
    window->ShowText(Str(std::string(200, 'x').c_str()), Str("word"), true, 0.0f, 0.0f, 0.0f, 1, 1);
    EXPECT_EQ(window->bodyText->GetWrapWidth(), 200);
    // A long body is measured at a wrap of 300: never wider.
    std::string words;
    for (int i = 0; i < 120; ++i)
        words += "abcd ";
    window->ShowText(Str("T"), Str(words.c_str()), true, 0.0f, 0.0f, 0.0f, 1, 1);
    EXPECT_GE(window->bodyText->GetWrapWidth(), 115);
    EXPECT_LE(window->bodyText->GetWrapWidth(), 300);
}

TEST_F(TooltipScene, ATicketHidesOnlyItsOwnShowing)
{
    TooltipWindow* window = MakeWindow(0.01f, 0.01f);
    const int32_t first = window->ShowText(Str("A"), Str("a"), false, 0, 0, 0, 1, 1);
    const int32_t second = window->ShowText(Str("B"), Str("b"), false, 0, 0, 0, 1, 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(window->HideTicket(first));
    EXPECT_TRUE(window->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(window->HideTicket(second));
    EXPECT_FALSE(window->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(window->Hide());
}

class UpgradeTextScene : public TooltipScene
{
protected:
    // Kind 5's upgrade line (max level 20) over a trap with the tier keys.
    game::TrapUpgradeInfo* LineWithTiers(std::initializer_list<int32_t> keys)
    {
        auto* trap = pravik::New<game::TrapInfo>();
        trap->index = game::TrapType(5);
        game::DataRepository::Instance->traps->set_Item(game::TrapType(5), trap);
        trap->tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
        for (int32_t key : keys)
            trap->tiers->set_Item(key, pravik::New<game::TrapTierInfo>());
        auto* line = pravik::New<game::TrapUpgradeInfo>();
        line->ownerTrapIndex = game::TrapType(5);
        line->maxLevel = 20;
        line->values = pravik::New<System::Collections::Generic::Dictionary<String*, float>>();
        return line;
    }
    static std::string Compose(game::TrapUpgradeInfo* line, int32_t level)
    {
        try
        {
            return Utf8(TooltipWindow::ComposeTrapUpgrade(line, level));
        }
        catch (const pravik::ManagedException& failure)
        {
            ADD_FAILURE() << Utf8(failure.Get()->get_Message());
            return "";
        }
    }
};

TEST_F(UpgradeTextScene, TierLinesOpenAt5And10And15AsTiers2To4)
{
    const std::string at7 = Compose(LineWithTiers({1, 2}), 7);
    EXPECT_NE(at7.find("[open 5:2]"), std::string::npos) << at7;
    EXPECT_NE(at7.find("[next 10:3]"), std::string::npos) << at7;
    EXPECT_EQ(at7.find("[open 10"), std::string::npos) << at7;

    const std::string at12 = Compose(LineWithTiers({1, 2, 4}), 12);
    EXPECT_NE(at12.find("[open 10:3]"), std::string::npos) << at12;
    EXPECT_NE(at12.find("[next 15:4]"), std::string::npos) << at12;
    EXPECT_EQ(at12.find("[open 5:2]"), std::string::npos) << at12;
}

TEST_F(UpgradeTextScene, TheMaximumLevelShowsNoNextSectionAndNoPrice)
{
    game::TrapUpgradeInfo* line = LineWithTiers({1});
    const std::string top = Compose(line, 20);
    EXPECT_NE(top.find("[max]"), std::string::npos) << top;
    EXPECT_EQ(top.find("[price"), std::string::npos) << top;
    EXPECT_EQ(top.find("Next"), std::string::npos) << top;
    // Below it: the next level, its price (n from n), short of gems.
    game::UserDataManager::get_Progress()->Gems = 3;
    const std::string mid = Compose(line, 4);
    EXPECT_NE(mid.find("[price 4]"), std::string::npos) << mid;
    EXPECT_NE(mid.find("[short 4]"), std::string::npos) << mid;
    EXPECT_NE(Compose(line, 1).find("[first]"), std::string::npos);
    EXPECT_EQ(TooltipWindow::ComposeTrapUpgrade(nullptr, 3), nullptr);
}

TEST_F(UpgradeTextScene, StageDetailsSkipRecordsWithoutAConditionAndShowTheGemBonus)
{
    TooltipWindow* window = MakeWindow(0.01f, 0.01f);
    game::StageInfo* stage = game::DataRepository::GetStageInfo(Str("crypt-1"));
    ASSERT_NE(stage, nullptr);
    for (auto entry : *game::DataRepository::Instance->traps)
        entry.get_Value()->unlockCondition = nullptr;
    for (auto entry : *game::DataRepository::Instance->spells)
        entry.get_Value()->unlockCondition = nullptr;
    for (auto entry : *game::DataRepository::Instance->modes)
        entry.get_Value()->unlockCondition = nullptr;
    auto* unlocked = pravik::New<game::TrapInfo>();
    unlocked->name = Str("Spikes");
    game::DataRepository::Instance->traps->set_Item(game::TrapType(5), unlocked);
    unlocked->unlockCondition = pravik::New<game::UnlockCondition>();
    unlocked->unlockCondition->stage = Str("crypt-1");
    stage->gemBonus = 3;
    stage->freeBarricadeCount = 0;
    ASSERT_GE(window->ShowStageDetails(stage, nullptr, 0, 0, 0, 1, 1), 0);
    const std::string body = Body(window);
    EXPECT_NE(body.find("Unlocks"), std::string::npos) << body;
    EXPECT_NE(body.find("[gems 3]"), std::string::npos) << body;
    // One unlock line, then the gem line after a separator.
    EXPECT_EQ(body.find("\n[gems 3]") != std::string::npos, true) << body;
    EXPECT_EQ(window->ShowStageDetails(nullptr, nullptr, 0, 0, 0, 1, 1), -1);
}

TEST_F(UpgradeTextScene, AWaveOnRoute3AloneShowsOneSectionNumbered4WithoutATrailingBreak)
{
    TooltipWindow* window = MakeWindow(0.01f, 0.01f);
    auto* wave = pravik::New<game::WaveInfo>();
    wave->spawn = pravik::New<System::Collections::Generic::List<game::SpawnGroupInfo*>>();
    for (int i = 0; i < 2; ++i)
    {
        auto* group = pravik::New<game::SpawnGroupInfo>();
        group->route = 3;
        group->type = 0;
        group->count = 2;
        wave->spawn->Add(group);
    }
    window->ShowWave(wave, 4, 0, 0, 0, 1, 1);
    const std::string body = Body(window);
    EXPECT_EQ(body.rfind("Route 4", 0), 0u) << body;
    EXPECT_EQ(body.find("Route", 1), std::string::npos) << body;
    EXPECT_NE(body.find("x4"), std::string::npos) << body;
    EXPECT_NE(body.back(), '\n') << body;
}

} // namespace
} // namespace TooltipWindowTests
