// The demo dungeon: the sample's demo level with a drawn tile set, traps
// from the candidate table placed, skipped and raised as the draws say (the
// draws scripted word by word), the unit stream's kinds and pace, the
// backdrop, and the first press leaving once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/board/BoardOverlay.h"
#include "game/board/FieldCamera.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/player/PlayerOptions.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/TrapSpawnTable.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/board/BoardScene.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/support/ReportCapture.h"

namespace TrapSpawnTableTests
{
namespace
{
using game::TrapSpawnTable;
using System::String;
using TavroEngine::GameObject;

// A press is fed to the input manager as the state of this key, so the table sees it the way it
// sees any other key.
constexpr int32_t kMouseButton0 = 323;
// Kinds 0 to 22. The highest kind the draw cases below expect is 22, so every kind they name has a
// slot in the prefab array.
constexpr int32_t kUnitPrefabCount = 23;

// The seconds the time manager reads. Only Frame moves them on, and SetUp puts them back to 0 so
// that no test inherits the time of the one before.
double g_Now = 0.0;
double DemoClock()
{
    return g_Now;
}
// Hands g_Now to the time manager. The one instance is a global, so the pointer given to
// SetTimeManagerClock stays valid from SetUp to TearDown.
class DemoClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return DemoClock(); }
};
DemoClockTime g_DemoClockTime;

// The words the engine's draws take, in order; past the end, the last.
struct WordScript
{
    std::vector<uint32_t> words;
    size_t taken = 0;
    static uint32_t Next(void* self)
    {
        auto* script = static_cast<WordScript*>(self);
        // The index stops at the last word while `taken` goes on counting. With {99, 0} the third
        // draw has taken = 2, min(2, 1) = 1, and gets 0 again. The script needs at least one word,
        // since size() - 1 wraps round on an empty list.
        const size_t at = std::min(script->taken++, script->words.size() - 1);
        return script->words[at];
    }
    // The engine keeps the address of this script, so the script must stay alive until another
    // source is set. Tests that do not clear the source themselves rely on TearDown doing it.
    void Install() { SetGlobalRandomWordSource(&WordScript::Next, this); }
};

class DemoDungeon : public BoardScene
{
protected:
    void SetUp() override
    {
        BoardScene::SetUp();
        SetPlayerPrefsStore(&m_Preferences);
        // The demo's start turns this flag on, so the value found here is kept and put back in
        // TearDown.
        m_DisplayFlag = game::PlayerOptions::GetDisplayFlagB();
        g_Now = 0.0;
        SetTimeManagerClock(&g_DemoClockTime);
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        // The clock already stands at 0 and is installed by now, so the reset takes its start from
        // the stepped clock and not from real time.
        m_Clock->ResetTime(true);
        m_Time = m_Clock->GetCurTime();
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        m_Input->Reset();
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        // The scene requests are statics that outlive a test, and the press test counts them from
        // zero.
        game::MenuLinks::sceneRequests = 0;
        game::MenuLinks::lastScene = nullptr;

        // A standing unit prefab for every kind the stream may draw.
        GameObject* library = m_Library->get_gameObject();
        m_Library->unitPrefabs = pravik::Array<GameObject*>::New(kUnitPrefabCount);
        for (int32_t kind = 0; kind < kUnitPrefabCount; ++kind)
        {
            // WalkerKinds must not pick up the prefabs themselves: the start test expects a single
            // walker while these 23 prefabs exist.
            GameObject* prefab = MakeGameObject(("Walker" + std::to_string(kind)).c_str(), library);
            prefab->AddComponent<GameTests::StillUnit>()->kind = kind;
            m_Library->unitPrefabs->Data()[kind] = prefab;
        }

        // A record for every kind the table names (the sample has a few).
        auto* records = game::DataRepository::Instance->traps;
        for (int32_t kind = 0; kind < game::kTrapTypeCount - 1; ++kind)
        {
            // Records of the sample data are kept as they are; only the gaps are filled.
            if (records->ContainsKey(game::TrapType(kind)))
                continue;
            auto* info = pravik::New<game::TrapInfo>();
            info->index = game::TrapType(kind);
            info->price = 10;
            // An empty table of tiers, so that a lookup meets a dictionary without entries and not
            // a null pointer.
            info->tiers =
                pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
            records->set_Item(game::TrapType(kind), info);
        }

        GameObject* eye = MakeGameObject("View");
        m_Camera = eye->AddComponent<game::FieldCamera>();
        m_Camera->view = eye->get_transform();

        m_Backdrop = MakeGameObject("Backdrop")->AddComponent<game::BoardOverlay>();
        // The order gives the sprite indices: 0 is the light stone and 1 the dark one, which the
        // start test looks for on layer B.
        game::px2dSpriteCollectionData* art = MakeCollection({"backdrop-stone", "backdrop-stone-dark"});
        // Both layers begin on sprite 0, so an index of 1 on layer B later can only come from the
        // demo dressing it.
        for (GameObject** layer : {&m_Backdrop->layerA, &m_Backdrop->layerB})
        {
            *layer = MakeGameObject("Layer", m_Backdrop->get_gameObject());
            (*layer)->AddComponent<TavroEngine::MeshFilter>();
            (*layer)->AddComponent<TavroEngine::MeshRenderer>();
            game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(*layer, art, 0);
        }

        GameObject* holder = MakeGameObject("Demo");
        // Switched off before the component is added, so the table does not wake until StartDemo,
        // when its camera, board and backdrop are set. Tests that call BuildTable or
        // PlaceRandomTraps directly work on a table that has never started.
        holder->SetActive(false);
        m_Table = holder->AddComponent<TrapSpawnTable>();
        m_Table->fieldCamera = m_Camera;
        m_Table->fieldManager = m_Board;
        m_Table->backdrop = m_Backdrop;
    }

    void TearDown() override
    {
        // Comes first because the scripts were locals of the test body and are gone by now; a draw
        // during the rest of the tear-down would read a dead one.
        SetGlobalRandomWordSource(nullptr, nullptr);
        game::PlayerOptions::SetDisplayFlagB(m_DisplayFlag);
        // The scene is taken down while the input and time managers are still in the table, and
        // only then are they removed.
        BoardScene::TearDown();
        SetPlayerPrefsStore(nullptr);
        // Out of the table before it is destroyed, so that the table never points at a dead
        // manager. The time manager below follows the same order.
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectUnchecked(m_Input);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Clock);
        SetTimeManagerClock(nullptr);
        game::MenuLinks::lastScene = nullptr;
    }

    // The scene starts: the table wakes and its Start runs.
    void StartDemo()
    {
        m_Table->get_gameObject()->SetActive(true);
        // The clock is not moved here, so whatever Start does at once happens at time 0, before
        // the first Frame.
        m_Calls->Update(kDelayedCallFixedTime);
    }

    void Frame(double seconds = 0.05)
    {
        // The order matters: the time moves first, then the delayed calls run at the new time,
        // then the table's own Update. The input's end of frame comes after that Update, so a key
        // set before the frame is still seen as newly pressed in it.
        g_Now += seconds;
        m_Clock->Update();
        m_Time = m_Clock->GetCurTime();
        m_Calls->Update(kDelayedCallFixedTime);
        m_Table->Update();
        m_Input->InputEndOfFrame();
        EndFrame();
    }
    void RunFor(double seconds)
    {
        // Rounded and not cut, since a quotient that lands just below a whole number would lose a
        // frame: 1.1 s is 22 frames and 2.0 s is 40.
        for (int i = 0, frames = int(std::lround(seconds / 0.05)); i < frames; ++i)
            Frame();
    }
    // One frame down and one frame up, 0.1 s in all. The release makes the next call a new press
    // and not a key still held.
    void Press()
    {
        m_Input->SetKeyState(kMouseButton0, true);
        Frame();
        m_Input->SetKeyState(kMouseButton0, false);
        Frame();
    }

    std::vector<game::Trap*> PlacedTraps()
    {
        std::vector<game::Trap*> traps;
        for (int32_t row = 0; row < m_Board->get_Rows(); ++row)
            for (int32_t col = 0; col < m_Board->get_Columns(); ++col)
                if (game::Tile* tile = m_Board->GetTile(row, col); tile != nullptr && tile->trap != nullptr)
                    traps.push_back(tile->trap);
        return traps;
    }
    // The kinds come in the order of the object search, so the tests compare counts, membership or
    // a list of one, never a longer sequence.
    std::vector<int32_t> WalkerKinds()
    {
        std::vector<int32_t> kinds;
        auto* found = pravik::As<pravik::Array<GameTests::StillUnit*>>(
            TavroEngine::Object::FindObjectsOfType(pravik::Typeof<GameTests::StillUnit>()));
        for (GameTests::StillUnit* unit : *found)
            kinds.push_back(unit->kind);
        return kinds;
    }

    TypedMemoryPreferences m_Preferences;
    bool m_DisplayFlag = false;
    TimeManager* m_Clock = nullptr;
    InputManager* m_Input = nullptr;
    game::FieldCamera* m_Camera = nullptr;
    game::BoardOverlay* m_Backdrop = nullptr;
    TrapSpawnTable* m_Table = nullptr;
};

TEST_F(DemoDungeon, TheDrawsDecideWhichCellsGetATrapAndHowFarItIsRaised)
{
    ASSERT_TRUE(
        m_Board->LoadLevelWithTileset(String::New(TrapSpawnTable::kDemoLevel), String::New("dungeon")));
    m_Table->BuildTable();
    // 56 entries for 54 different cells, as two cells are listed twice; hence the 54 traps
    // expected when every entry is kept.
    ASSERT_EQ(m_Table->entries->get_Count(), 56);

    // Each entry takes a keep-or-skip draw and a pick; a placed trap takes
    // one raise draw and a second when the first raised it. Picks of 0 put
    // each entry's first candidate, so the second entries of (7, 9) and
    // (8, 15) meet a taken cell.
    std::vector<uint32_t> raisedTwice;
    std::set<std::pair<int32_t, int32_t>> taken;
    for (game::TrapSpawnInfo* entry : *m_Table->entries)
    {
        raisedTwice.insert(raisedTwice.end(), {99u, 0u});
        // Only the first entry of a cell places a trap and so takes the two raise draws. That
        // makes 56 * 2 + 54 * 2 = 220 words.
        if (taken.insert({entry->Row, entry->Col}).second)
            raisedTwice.insert(raisedTwice.end(), {0u, 0u});
    }
    // A low word skips an entry but raises a placed trap. A constant 40 therefore keeps and never
    // raises, a constant 0 keeps nothing, and raising every trap needs the mixed script.
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
        size_t traps;
        int32_t tier;
    } cases[] = {
        {"every draw 40: every cell, none raised", {40u}, 54, 0},
        {"every draw 0: no cell", {0u}, 0, 0},
        {"99 to keep, then 0: every cell raised twice", raisedTwice, 54, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, so that traps left by the case before do not occupy the
        // cells.
        ASSERT_TRUE(
            m_Board->LoadLevelWithTileset(String::New(TrapSpawnTable::kDemoLevel), String::New("dungeon")));
        WordScript script{c.words};
        // Installed after the level is loaded and taken out right after the placing, so `taken`
        // counts the draws of PlaceRandomTraps alone.
        script.Install();
        m_Table->PlaceRandomTraps();
        SetGlobalRandomWordSource(nullptr, nullptr);
        const std::vector<game::Trap*> traps = PlacedTraps();
        EXPECT_EQ(traps.size(), c.traps);
        for (game::Trap* trap : traps)
            EXPECT_EQ(trap->get_Tier(), c.tier) << int32_t(trap->kind);
        // A script of one word repeats it for every draw, so its count says nothing; only the full
        // script can be matched word for word.
        if (c.words.size() > 1)
        {
            EXPECT_EQ(script.taken, c.words.size()) << "every scripted draw is used, no more";
        }
    }

    // With every draw 40, the first entry for (7, 9) holds it: candidate
    // 40 mod 2 of {10/1, 0/0}, not the second entry's 40 mod 6 = 0/0.
    ASSERT_TRUE(
        m_Board->LoadLevelWithTileset(String::New(TrapSpawnTable::kDemoLevel), String::New("dungeon")));
    WordScript forty{{40u}};
    forty.Install();
    m_Table->PlaceRandomTraps();
    game::Trap* first = m_Board->GetTile(7, 9)->trap;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, game::TrapType(10));
    EXPECT_EQ(m_Board->GetTile(8, 4)->trap->kind, game::TrapType::Barricade);
}

TEST_F(DemoDungeon, AKindTheDataLeavesOutIsLoggedAndItsCellLeftToALaterEntry)
{
    // Taken out after SetUp has given every kind a record, so the barricade is the one kind the
    // table can draw without data.
    game::DataRepository::Instance->traps->Remove(game::TrapType::Barricade);
    ASSERT_TRUE(
        m_Board->LoadLevelWithTileset(String::New(TrapSpawnTable::kDemoLevel), String::New("dungeon")));
    m_Table->BuildTable();
    WordScript forty{{40u}};
    forty.Install();
    ReportCapture reports;
    m_Table->PlaceRandomTraps();
    // Eight entries draw a barricade; seven cells stay empty, and (8, 15)
    // takes its second entry's pick instead.
    EXPECT_EQ(reports.Count(), 8u);
    // 54 cells less the seven left empty.
    EXPECT_EQ(PlacedTraps().size(), 47u);
    EXPECT_EQ(m_Board->GetTile(8, 4)->trap, nullptr);
    ASSERT_NE(m_Board->GetTile(8, 15)->trap, nullptr);
    EXPECT_EQ(m_Board->GetTile(8, 15)->trap->kind, game::TrapType(10));
}

TEST_F(DemoDungeon, TheRareKindsComeOnlyAsASecondPick)
{
    // Kind list positions: 3 is kind 3, 12 is kind 19, 15 is kind 22.
    struct Case
    {
        std::vector<uint32_t> words;
        int32_t kind;
        size_t taken;
    } cases[] = {
        {{0u}, 0, 1},        {{8u}, 10, 1},     {{3u, 0u}, 0, 2},    {{3u, 3u}, 3, 2},
        {{12u, 12u}, 19, 2}, {{15u, 7u}, 9, 2}, {{15u, 15u}, 22, 2}, {{12u, 15u}, 22, 2},
    };
    // The words are positions in the kind list. {8} gives kind 10 in one draw. {3, 0} first meets
    // a rare kind, draws again and gives kind 0. {12, 15} gives kind 22, because the second pick
    // stands even when it is rare too.
    for (const Case& c : cases)
    {
        WordScript script{c.words};
        script.Install();
        EXPECT_EQ(TrapSpawnTable::DrawUnitKind(), c.kind) << c.words.front();
        EXPECT_EQ(script.taken, c.taken) << c.words.front();
    }
}

TEST_F(DemoDungeon, StartBuildsTheDemoLevelInTheDrawnTileSetAndDressesTheBackdrop)
{
    // Set to false first, so that the true found after the start is the demo's own doing.
    game::PlayerOptions::SetDisplayFlagB(false);
    WordScript script{{0u}}; // tile set 0, every entry skipped, unit kind 0 on route 0
    script.Install();
    StartDemo();
    SetGlobalRandomWordSource(nullptr, nullptr);
    EXPECT_EQ(m_Board->get_Columns(), 20);
    EXPECT_EQ(m_Board->get_Rows(), 17);
    EXPECT_EQ(game::Tile::CurrentTileSet, game::DataRepository::GetTilesetInfo(String::New("dungeon")));
    // The level's size in world units, with tiles of 0.24: 4.8 by 4.08. The backdrop is expected
    // at half of that, (2.4, 2.04).
    EXPECT_NEAR(m_Camera->levelSize.x, 20 * 0.24f, 1e-5f);
    EXPECT_NEAR(m_Camera->levelSize.y, 17 * 0.24f, 1e-5f);
    EXPECT_TRUE(game::PlayerOptions::GetDisplayFlagB());
    EXPECT_TRUE(PlacedTraps().empty());
    EXPECT_TRUE(m_Backdrop->get_gameObject()->get_activeSelf());
    const TavroEngine::Vector3 centre = m_Backdrop->get_transform()->get_localPosition();
    EXPECT_NEAR(centre.x, 20 * 0.24f * 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 17 * 0.24f * 0.5f, 1e-4f);
    EXPECT_EQ(m_Backdrop->layerB->GetComponent<game::px2dTiledSprite>()->GetSpriteIndex(),
              1); // "backdrop-stone-dark"
    EXPECT_EQ(WalkerKinds(), std::vector<int32_t>{0}) << "the stream's first unit walks at once";
}

TEST_F(DemoDungeon, ATileSetWithoutABackdropHidesIt)
{
    // After the first word every draw is 0, so no trap is kept, as in the test above.
    WordScript script{{4u, 0u}}; // the fifth tile set, whose backdrop name is empty
    script.Install();
    StartDemo();
    SetGlobalRandomWordSource(nullptr, nullptr);
    EXPECT_EQ(game::Tile::CurrentTileSet,
              game::DataRepository::GetTilesetInfo(String::New(TrapSpawnTable::kTileSets[4])));
    EXPECT_FALSE(m_Backdrop->get_gameObject()->get_activeSelf());
}

TEST_F(DemoDungeon, UnitsComeEveryThreeTenthsUntilTheFirstPressWhichLeavesOnce)
{
    // Seeded and not scripted, so the kinds are whatever the generator gives; the test checks only
    // that each is on the allowed list.
    SeedRandomState(GetGlobalRandomState(), 20261217u);
    StartDemo();
    // Each wait of 0.3 s starts on the frame the last one ended: with
    // 0.05 s frames the units come at 0, 0.32, 0.67 and 1.02 s.
    RunFor(1.1);
    const std::vector<int32_t> kinds = WalkerKinds();
    EXPECT_EQ(kinds.size(), 4u);
    const std::set<int32_t> allowed(std::begin(TrapSpawnTable::kUnitKinds),
                                    std::end(TrapSpawnTable::kUnitKinds));
    for (int32_t kind : kinds)
        EXPECT_EQ(allowed.count(kind), 1u) << kind;

    Press();
    EXPECT_EQ(game::MenuLinks::sceneRequests, 1);
    EXPECT_STREQ(String::ToUtf8(game::MenuLinks::lastScene).c_str(), TrapSpawnTable::kNextScene);
    // Counted after the press, so units that walked in before it are part of the base the 2 s that
    // follow are compared with.
    const size_t walking = WalkerKinds().size();
    RunFor(2.0);
    EXPECT_EQ(WalkerKinds().size(), walking) << "the stream stopped with the press";
    Press();
    EXPECT_EQ(game::MenuLinks::sceneRequests, 1) << "a later press does nothing";
}

} // namespace
} // namespace TrapSpawnTableTests
