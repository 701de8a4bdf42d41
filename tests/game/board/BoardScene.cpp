/*
 * Builds the scene that the board tests share and a trap that writes down which of its callbacks
 * ran. SetUp first publishes the game data, then fills a prefab library held inactive under one
 * object, and last makes the field manager with its four parent objects. BuildBoard turns rows of
 * text into layout JSON and hands it to BuildLayout, which publishes it as a level and has the
 * field manager load it. Traps made from the library prefabs gather their calls in one text, which
 * Calls reads back. The library instance and the route counter are static state, so TearDown
 * resets both before the base scene goes down.
 */
#include "tests/game/board/BoardScene.h"

#include "game/board/Route.h"
#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"

namespace GameTests
{

namespace
{
// Appends to one comma-separated text, so a test checks both the calls and their order with a
// single comparison: "placed" followed by "refresh" reads "placed, refresh".
void NoteTrapCall(RecordingTrap* trap, const std::string& call)
{
    std::string kept = System::String::ToUtf8(trap->calls);
    trap->calls = System::String::New(kept.empty() ? call : kept + ", " + call);
}
} // namespace

void RecordingTrap::OnPlaced(game::Tile* placedOn)
{
    // The base placement runs before the note. Unlike this one, the other recording overrides do
    // not call the base class, so its own work on those events is left out.
    game::Trap::OnPlaced(placedOn);
    NoteTrapCall(this, "placed");
}

void RecordingTrap::OnDestroy()
{
    NoteTrapCall(this, "removed");
}

void RecordingTrap::Refresh()
{
    NoteTrapCall(this, "refresh");
}

void RecordingTrap::OnTierChanged(int32_t, int32_t)
{
    // Writes the trap's own tier field, not the arguments, so the note shows the tier held at the
    // moment of the call.
    NoteTrapCall(this, "tier " + std::to_string(tier));
}

namespace
{
pravik::FieldInfo kRecordingTrapFields[] = {PRAVIK_FIELD(RecordingTrap, calls, pravik::kFieldPublic)};
pravik::MethodInfo kRecordingTrapMethods[] = {PRAVIK_CTOR(RecordingTrap, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(RecordingTrap, {.image = game::kGameImage,
                                    .nameSpace = "GameTests",
                                    .name = "RecordingTrap",
                                    .fields = kRecordingTrapFields,
                                    .methods = kRecordingTrapMethods});

} // namespace GameTests

namespace
{
using game::Tile;

// Kind, walkable for ground units, walkable for flying units.
const struct
{
    // Also the index into tilePrefabs, so it must stay below the 10 slots made in SetUp. Kinds 4,
    // 8 and 9 are given no prefab.
    int32_t kind;
    bool ground, flying;
} kTileKinds[] = {
    {0, true, true},   {1, false, false}, {2, false, true},  {3, true, true},
    {5, false, false}, {6, true, true},   {7, false, false},
};

pravik::Array<TavroEngine::GameObject*>* Prefabs(int32_t count)
{
    return pravik::Array<TavroEngine::GameObject*>::New(size_t(count));
}
} // namespace

void BoardScene::SetUp()
{
    GameDataScene::SetUp();
    Publish();
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    // Tier prices read the player's upgrade levels, as in a running game.
    game::UserDataManager::get_Instance();
    game::Route::ResetCounter();

    TavroEngine::GameObject* library = MakeGameObject("Library");
    m_Library = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance = m_Library;
    m_Library->tilePrefabs = Prefabs(10);
    for (const auto& kind : kTileKinds)
    {
        TavroEngine::GameObject* prefab =
            MakeGameObject(("Tile" + std::to_string(kind.kind)).c_str(), library);
        Tile* tile = prefab->AddComponent<Tile>();
        tile->type = kind.kind;
        tile->walkable = kind.ground;
        tile->walkableFlying = kind.flying;
        tile->isPit = kind.kind == Tile::kAbyss;
        m_Library->tilePrefabs->Data()[kind.kind] = prefab;
    }
    m_Library->trapPrefabs = Prefabs(game::kTrapTypeCount);
    // Stops one short of kTrapTypeCount, so the last slot of trapPrefabs is given no prefab.
    for (int32_t kind = 0; kind < game::kTrapTypeCount - 1; ++kind)
    {
        TavroEngine::GameObject* prefab = MakeGameObject(("Trap" + std::to_string(kind)).c_str(), library);
        prefab->AddComponent<GameTests::RecordingTrap>()->kind = game::TrapType(kind);
        m_Library->trapPrefabs->Data()[kind] = prefab;
    }
    m_Library->unitPrefabs = Prefabs(1);
    TavroEngine::GameObject* unit = MakeGameObject("Unit", library);
    unit->AddComponent<game::Unit>();
    m_Library->unitPrefabs->Data()[0] = unit;
    m_Library->attachedTrapPrefabs = Prefabs(1);
    TavroEngine::GameObject* attached = MakeGameObject("Attached", library);
    attached->AddComponent<GameTests::RecordingTrap>();
    m_Library->attachedTrapPrefabs->Data()[0] = attached;
    m_Library->decorationPrefabs = Prefabs(3);
    for (int32_t type = 0; type < 3; ++type)
        m_Library->decorationPrefabs->Data()[type] =
            MakeGameObject(("Decoration" + std::to_string(type)).c_str(), library);
    m_Library->orientedPiecePrefabs = Prefabs(2);
    m_Library->orientedPiecePrefabs->Data()[0] = MakeGameObject("PieceNarrow", library);
    m_Library->orientedPiecePrefabs->Data()[1] = MakeGameObject("PieceWide", library);
    library->get_transform()->set_position(TavroEngine::Vector3(-100.0f, -100.0f, 0.0f));
    // Prefabs do not live: none of them wakes or starts.
    library->SetActive(false);

    TavroEngine::GameObject* board = MakeGameObject("Board");
    m_Board = board->AddComponent<game::FieldManager>();
    m_Board->tileParent = MakeGameObject("Tiles", board)->get_transform();
    m_Board->trapParent = MakeGameObject("Traps", board)->get_transform();
    m_Board->decorationParent = MakeGameObject("Decorations", board)->get_transform();
    m_Board->overlayParent = MakeGameObject("Overlays", board)->get_transform();
}

void BoardScene::TearDown()
{
    game::PrefabLibrary::Instance = nullptr;
    game::Route::ResetCounter();
    GameDataScene::TearDown();
}

bool BoardScene::BuildLayout(const std::string& json)
{
    // The document key carries the "levels/" prefix while LoadLevel takes the bare name.
    // Publishing must come before the load, and a second layout in the same test replaces the
    // first under the same key.
    m_Documents["levels/test"] = json;
    Publish();
    return m_Board->LoadLevel(System::String::New("test"));
}

bool BoardScene::BuildBoard(const std::vector<std::string>& field, const std::string& routes)
{
    // Rows {"11", "a7"} with the default routes give {"route": [], "field": ["11", "a7"]}. Rows
    // are pasted in unescaped, so a quote or backslash in one would change the JSON.
    std::string text = "{\"route\": " + routes + ", \"field\": [";
    for (size_t i = 0; i < field.size(); ++i)
        text += (i ? ", \"" : "\"") + field[i] + "\"";
    return BuildLayout(text + "]}");
}

std::string BoardScene::Calls(game::Trap* trap)
{
    auto* recording = pravik::As<GameTests::RecordingTrap>(trap);
    return recording ? System::String::ToUtf8(recording->calls) : std::string("not recording");
}

// Looks at the direct children of the decoration parent and matches by prefix, so a name with
// something added at its end still counts; "Decoration1" would also match "Decoration10".
int BoardScene::CountNamed(const char* name)
{
    int count = 0;
    TavroEngine::Transform* parent = m_Board->decorationParent;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        count += parent->GetChild(i)->get_gameObject()->get_name()->ToUtf8().starts_with(name) ? 1 : 0;
    return count;
}
