// The encyclopedia: which entry each of its 22 rows shows for the stages
// played, the rows' places and the scrolled length, built on the first show
// only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/windows/EncyclopediaPanel.h"
#include "game/windows/EncyclopediaRow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/screens/MenuScene.h"

namespace EncyclopediaPanelTests
{
namespace
{
using game::EncyclopediaPanel;

// Marks a row with nothing revealed. It is the value that a placeholder row keeps as its entry, so
// it serves both the expected lists and the check on the built rows.
constexpr int32_t U = game::EncyclopediaRow::kPlaceholder;

// The list tests call the static BuildEntries, which needs only the recorded progress and no
// panel. The last test builds a real panel and looks at its rows.
class EncyclopediaScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        Publish();
        // The returned pointers are dropped: the calls are there so that both singletons exist
        // before a test reads or records progress.
        game::DataRepository::get_Instance();
        game::UserDataManager::get_Instance();
    }
    // Stages count from 1 and the key array from 0, so Play(16) records kStageKeys[15]. A stage
    // number of 0 would read before the array.
    void Play(int32_t stageNumber)
    {
        game::UserDataManager::get_Progress()->RecordStageResult(
            Str(EncyclopediaPanel::kStageKeys[stageNumber - 1]), 0, 10, 0, false);
    }
    static std::vector<int32_t> Entries()
    {
        std::vector<int32_t> kinds;
        // Kinds become plain numbers so that they compare with the placeholder and print readably
        // on a failure.
        for (game::EntityType kind : *EncyclopediaPanel::BuildEntries())
            kinds.push_back(int32_t(kind));
        return kinds;
    }
};

TEST_F(EncyclopediaScene, WithNoProgressFiveKindsAreListedThenSeventeenPlaceholders)
{
    // The order is the panel's own and not that of the kind numbers: 15 stands before 3. Five
    // kinds and 17 placeholders fill the 22 rows.
    std::vector<int32_t> want = {0, 1, 2, 15, 3};
    want.resize(22, U);
    EXPECT_EQ(Entries(), want);
}

TEST_F(EncyclopediaScene, EachStageRevealsItsKindsAlone)
{
    // Stage 9, for example, puts kind 21 at position 14, kind 20 at 15 and kind 18 at 16.
    // Positions 0 to 4 hold the kinds that need no progress, so no case names them.
    const struct
    {
        int32_t stage;
        std::vector<int32_t> revealed; // position (from 0) and kind pairs
    } kCases[] = {
        {16, {19, 8, 20, 25, 21, 26}}, {9, {14, 21, 15, 20, 16, 18}}, {1, {5, 5, 6, 4, 7, 10, 8, 9}},
        {7, {11, 6, 12, 7}},           {14, {17, 23, 18, 22}},        {11, {9, 29}},
    };
    for (const auto& c : kCases)
    {
        // Without the clear, the kinds of the earlier cases would still be revealed and the lists
        // would no longer show one stage alone.
        game::UserDataManager::get_Progress()->StageResults->Clear();
        Play(c.stage);
        std::vector<int32_t> want = {0, 1, 2, 15, 3};
        want.resize(22, U);
        for (size_t i = 0; i < c.revealed.size(); i += 2)
            want[size_t(c.revealed[i])] = c.revealed[i + 1];
        // The whole list is compared, so a kind revealed at a wrong position fails as well as a
        // missing one.
        EXPECT_EQ(Entries(), want) << "stage " << c.stage;
    }
}

TEST_F(EncyclopediaScene, TheFirstShowBuildsTheRowsInTheirPlacesAndLaterShowsAddNone)
{
    TavroEngine::GameObject* library = MakeGameObject("Library");
    library->SetActive(false);
    TavroEngine::GameObject* rowPrefab = MakeGameObject("Row", library);
    rowPrefab->AddComponent<game::EncyclopediaRow>();

    TavroEngine::GameObject* holder = MakeGameObject("Encyclopedia");
    holder->SetActive(false);
    EncyclopediaPanel* panel = holder->AddComponent<EncyclopediaPanel>();
    // With this default all the rows would share one place, so a step has to be set before the
    // first show builds them.
    EXPECT_EQ(panel->rowStep, TavroEngine::Vector2(0.0f, 0.0f));
    panel->body = MakeGameObject("Body", holder);
    panel->rowPrefab = rowPrefab;
    panel->rowParent = MakeGameObject("Rows", panel->body)->get_transform();
    panel->rowStep = TavroEngine::Vector2(0.0f, -0.36f);
    panel->scrollArea = MakeGameObject("Scroll", panel->body)->AddComponent<game::px2dUIScrollableArea>();

    panel->Show(false);
    RunFor(1.0);
    ASSERT_EQ(panel->rowParent->get_childCount(), 22);
    // The scrolled length is the row count times the step: 22 * 0.36 = 7.92.
    EXPECT_NEAR(panel->scrollArea->get_ContentLength(), 7.92f, 1e-5f);
    const TavroEngine::Vector3 fourth = panel->rowParent->GetChild(3)->get_localPosition();
    EXPECT_FLOAT_EQ(fourth.x, -0.9f);
    // The first row stands at -0.17, so the fourth is at -0.17 - 1.08 = -1.25.
    EXPECT_NEAR(fourth.y, -0.17f - 3 * 0.36f, 1e-5f);
    auto* last = panel->rowParent->GetChild(21)->GetComponent<game::EncyclopediaRow>();
    EXPECT_EQ(int32_t(last->entry), U);

    panel->Hide();
    RunFor(1.0);
    // Stage 16 reveals position 21, the very row held in last. Had the second show filled the rows
    // again, its entry would have become 26.
    Play(16);
    panel->Show(false);
    RunFor(1.0);
    EXPECT_EQ(panel->rowParent->get_childCount(), 22) << "built once; later progress waits for a new panel";
    EXPECT_EQ(int32_t(last->entry), U);
}

} // namespace
} // namespace EncyclopediaPanelTests
