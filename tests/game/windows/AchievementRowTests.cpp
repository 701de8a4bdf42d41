// An achievement row as unlocked (its date), locked (grey; a hidden one with
// placeholder texts) and as the None placeholder, and the list window that
// lays the rows out 0.68 apart once.
#include <gtest/gtest.h>

#include <string>

#include "game/data/DataRepository.h"
#include "game/player/UserProgress.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/AchievementRow.h"
#include "game/windows/AchievementWindow.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/player/PlayerDataScene.h"

namespace AchievementRowTests
{
namespace
{
using game::AchievementRow;
using game::px2dTextMesh;

// Each row is put together by hand from the row component and three text meshes, so a test can
// call Fill with an achievement number and read back the text and colour that it left. The game
// data is loaded before the scene starts, and the expected names are read from that same data.
class RowScene : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        Start();
    }
    static px2dTextMesh* Text(TavroEngine::GameObject* parent, const char* name)
    {
        return MakeGameObject(name, parent)->AddComponent<px2dTextMesh>();
    }
    static AchievementRow* MakeRow(TavroEngine::GameObject* holder)
    {
        auto* row = holder->AddComponent<AchievementRow>();
        row->title = Text(holder, "Title");
        row->description = Text(holder, "Description");
        row->status = Text(holder, "Status");
        return row;
    }
    static std::string Shown(px2dTextMesh* text) { return text->GetText()->ToUtf8(); }
    static bool Grey(px2dTextMesh* text)
    {
        // The compare is exact, so it holds only while the row sets the literal 0.4; a grey
        // reached by arithmetic could miss it by a rounding step.
        const TavroEngine::Color c = text->GetColor();
        return c.r == 0.4f && c.g == 0.4f && c.b == 0.4f && c.a == 1.0f;
    }
};

TEST_F(RowScene, UnlockedLockedHiddenAndPlaceholderRowsShowTheirTexts)
{
    game::UserDataManager::get_Progress()->UnlockAchievement(
        0, System::DateTime::New(2026, 5, 6, 7, 8, 9, 0, System::DateTimeKind::Utc));
    // The older date form of a save is shown too.
    auto* old = pravik::New<game::AchievementRecord>();
    // The record is written by hand because UnlockAchievement takes a DateTime and leaves no say
    // over the text. In 12/17/2026 the 17 can only be a day, so a reader that takes the day first
    // can't parse it.
    old->isUnlocked = true;
    old->unlockTime = System::String::New("12/17/2026 09:27:44");
    game::UserDataManager::get_Progress()->Achievements->set_Item(1, old);

    AchievementRow* unlocked = MakeRow(MakeGameObject("Unlocked"));
    unlocked->Fill(0);
    EXPECT_EQ(Shown(unlocked->title),
              game::DataRepository::GetAchievementInfo(game::AchievementType(0))->name->ToUtf8());
    EXPECT_FALSE(Grey(unlocked->title));
    // Only that a status is there is checked, not how the date is written.
    EXPECT_NE(Shown(unlocked->status), "");
    AchievementRow* oldForm = MakeRow(MakeGameObject("Old"));
    oldForm->Fill(1);
    EXPECT_FALSE(Grey(oldForm->title));
    EXPECT_NE(Shown(oldForm->status), "");

    AchievementRow* locked = MakeRow(MakeGameObject("Locked"));
    locked->Fill(2);
    EXPECT_TRUE(Grey(locked->title));
    EXPECT_TRUE(Grey(locked->description));
    EXPECT_EQ(Shown(locked->title),
              game::DataRepository::GetAchievementInfo(game::AchievementType(2))->name->ToUtf8());

    // The sacrificial pit's (30) is hidden while locked.
    AchievementRow* hidden = MakeRow(MakeGameObject("Hidden"));
    hidden->Fill(30);
    EXPECT_TRUE(Grey(hidden->title));
    EXPECT_EQ(Shown(hidden->title), AchievementRow::kHiddenTitle);
    // A hidden row differs from a plain locked one in its texts, but the status must be the same
    // in both.
    EXPECT_EQ(Shown(hidden->status), Shown(locked->status));

    AchievementRow* none = MakeRow(MakeGameObject("None"));
    none->Fill(34);
    EXPECT_EQ(Shown(none->status), AchievementRow::kPlaceholderStatus);
}

TEST_F(RowScene, TheWindowLaysOutARowPerRecordOnItsFirstShowOnly)
{
    // The template row sits under an inactive parent, so it is never active in the scene itself;
    // the window's rows are counted under their own parent.
    TavroEngine::GameObject* prefabs = MakeGameObject("Prefabs");
    prefabs->SetActive(false);
    MakeRow(MakeGameObject("Row", prefabs));
    TavroEngine::GameObject* holder = MakeGameObject("Window");
    holder->SetActive(false);
    auto* window = holder->AddComponent<game::AchievementWindow>();
    // The expected places below rest on this default, as the test never sets the spacing.
    EXPECT_FLOAT_EQ(window->rowSpacing, 0.68f);
    window->rowPrefab = prefabs->get_transform()->GetChild(0)->get_gameObject();
    window->rowParent = MakeGameObject("Rows", holder)->get_transform();
    window->rowOrigin = TavroEngine::Vector3(0.5f, 1.0f, -0.1f);
    window->Show(false);
    // The count comes from the table, so a new achievement needs no change here.
    const int32_t records = game::DataRepository::GetAchievementTable()->get_Count();
    // This stops the test on a wrong count, since the loop would otherwise ask for children that
    // aren't there.
    ASSERT_EQ(window->rowParent->get_childCount(), records);
    for (int32_t i = 0; i < records; ++i)
    {
        const TavroEngine::Vector3 at = window->rowParent->GetChild(i)->get_localPosition();
        EXPECT_FLOAT_EQ(at.x, 0.5f);
        // Rows go down from the origin: row 0 stands at 1.0, row 1 at 0.32 and row 2 at -0.36.
        EXPECT_FLOAT_EQ(at.y, 1.0f - float(i) * 0.68f);
        EXPECT_FLOAT_EQ(at.z, -0.1f);
    }
    // The second show starts from an inactive window like the first, so a build that ran on each
    // show would append a second set and double the count.
    holder->SetActive(false);
    window->Show(false);
    EXPECT_EQ(window->rowParent->get_childCount(), records) << "never rebuilt";
}

} // namespace
} // namespace AchievementRowTests
