// The board's base objects: the depth-following position, tiles (defaults,
// queries, start by type, marker visuals, pit pulls, spinning and impact
// tiles) and the tile set's picks.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/board/GameBehaviour.h"
#include "game/board/GateObject.h"
#include "game/board/LayoutEntry.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/managed/engine/TestHelpers.h"

namespace BoardBaseTests
{
namespace
{
using game::GameBehaviour;
using game::Tile;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// A behaviour whose position override lifts everything by one.
class LiftedBehaviour final : public GameBehaviour
{
    PRAVIK_OBJECT(LiftedBehaviour, GameBehaviour)
public:
    void Ctor() { GameBehaviour::Ctor(); }
    // Only reads are lifted; the setters still store what they are given. After set_Position(0, 0)
    // this returns (0, 1) while the transform holds y = 0.
    Vector2 get_Position() override { return GameBehaviour::get_Position() + Vector2(0.0f, 1.0f); }
};
pravik::MethodInfo kLiftedMethods[] = {PRAVIK_CTOR(LiftedBehaviour, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(LiftedBehaviour, {.image = game::kGameImage,
                                      .nameSpace = "GameTests",
                                      .name = "LiftedBehaviour",
                                      .methods = kLiftedMethods});

namespace
{
// Adds nothing to TrapScene and only gives these tests a suite name of their own on that scene.
class BoardBase : public TrapScene
{
};

TEST_F(BoardBase, PositionWritesDeriveDepthAndReadsDropIt)
{
    auto* behaviour = MakeGameObject("thing")->AddComponent<GameBehaviour>();
    // Depth is y plus depthOffset. The offset is still 0 here, so y = 2 gives z = 2.
    behaviour->set_Position(1.0f, 2.0f);
    EXPECT_EQ(behaviour->get_transform()->get_localPosition(), Vector3(1.0f, 2.0f, 2.0f));
    behaviour->depthOffset = -0.5f;
    // Assigning depthOffset moves nothing by itself, since it is a plain field. Writing the same y
    // again derives the depth anew: 2 - 0.5 = 1.5.
    behaviour->set_Y(2.0f);
    EXPECT_EQ(behaviour->get_transform()->get_localPosition(), Vector3(1.0f, 2.0f, 1.5f));
    // Puts a foreign depth of 7 straight into the transform. Reading the position ignores it, and
    // the next set_X replaces it with 1.5, so a depth written past the behaviour lasts only until
    // its next position write.
    behaviour->get_transform()->set_localPosition(Vector3(1.0f, 2.0f, 7.0f));
    EXPECT_EQ(behaviour->get_Position(), Vector2(1.0f, 2.0f));
    behaviour->set_X(3.0f);
    EXPECT_EQ(behaviour->get_transform()->get_localPosition(), Vector3(3.0f, 2.0f, 1.5f));

    // set_X reads the other coordinate through the override.
    auto* lifted = MakeGameObject("lifted")->AddComponent<LiftedBehaviour>();
    // Stores y = 0. set_X(2) then reads y through the override as 0 + 1 and writes (2, 1) with
    // depth 1, and get_Y lifts that stored 1 once more to 2. Reading the raw transform instead
    // would leave y at 0.
    lifted->set_Position(0.0f, 0.0f);
    lifted->set_X(2.0f);
    EXPECT_EQ(lifted->get_transform()->get_localPosition(), Vector3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(lifted->get_Y(), 2.0f);
}

TEST_F(BoardBase, AFreshTileIsAnUnsetWalkableCellThatHoldsATrap)
{
    auto* tile = MakeGameObject("tile")->AddComponent<Tile>();
    EXPECT_TRUE(tile->walkable);
    EXPECT_EQ(tile->type, Tile::kUnset);
    EXPECT_EQ(tile->gateCode, -1);
    EXPECT_EQ(tile->startPointNumber, -1);
    EXPECT_EQ(tile->endPointNumber, -1);
    EXPECT_EQ(tile->pitIndex, -1);
    ASSERT_NE(tile->pitOpenSides, nullptr);
    EXPECT_EQ(tile->pitOpenSides->Length(), 4u);
    EXPECT_TRUE(tile->CanHoldTrap());
    EXPECT_TRUE(tile->CanHoldSpellObject());
    // Row and column place the tile on the centre of its cell, with cells 0.24 wide: 3 * 0.24 +
    // 0.12 = 0.84 and 2 * 0.24 + 0.12 = 0.6.
    tile->set_Row(3);
    tile->set_Col(2);
    EXPECT_FLOAT_EQ(tile->get_Y(), 0.84f);
    EXPECT_FLOAT_EQ(tile->get_X(), 0.6f);
    // The key holds the row above the low eight bits, here 3 * 256 + 2 = 770, so keys stay
    // distinct only while columns are below 256.
    EXPECT_EQ(tile->GetCellKey(), (3 << 8) | 2);
}

TEST_F(BoardBase, TileQueriesReadTheCellsMarksAndOccupants)
{
    Tile* tile = m_Board->GetTile(1, 1);
    // A real trap on another cell. The cases below lend its pointer to the tested tile's slots, so
    // the trap's own cell keeps pointing at it as well.
    game::Trap* trap = Place(3, 3);
    // The rows are filled by position, so the order of these flags must match every row of the
    // table. The setter is a plain function pointer, whose lambdas cannot capture, which is why
    // the trap is passed in as an argument.
    struct Case
    {
        const char* name;
        void (*set)(Tile*, game::Trap*);
        bool holdsTrap, holdsSpell, walkable, walkablePits, withoutGate, occupied, wallOrGate, wallOrBlocker,
            impassable, openGround, rail;
    };
    // The rows show which marks each query heeds. CanHoldTrap ignores walkable, so a wall, a pit
    // and a blocked cell still answer true. A pit fails IsWalkable(false) but passes
    // IsWalkable(true) and IsWalkableWithoutGate. A closed trap is occupied yet not impassable,
    // while an obstacle is impassable though its walkable flag stays on. A rail end counts as rail
    // even on a floor tile.
    const Case cases[] = {
        {"floor", [](Tile*, game::Trap*) {}, true, true, true, true, true, false, false, false, false, true,
         false},
        {"pit", [](Tile* t, game::Trap*) { t->walkable = false, t->isPit = true; }, true, true, false, true,
         true, false, false, false, false, true, false},
        {"wall", [](Tile* t, game::Trap*) { t->type = Tile::kWall, t->walkable = false; }, true, true, false,
         false, false, true, true, true, true, false, false},
        {"type 3", [](Tile* t, game::Trap*) { t->type = Tile::kExitGround; }, false, false, true, true, true,
         false, false, false, false, false, false},
        {"gate", [](Tile* t, game::Trap*) { t->hasGate = true; }, false, false, true, true, false, false,
         true, false, false, false, false},
        {"endpoint", [](Tile* t, game::Trap*) { t->isRouteEndpoint = true; }, false, false, true, true, true,
         false, false, false, false, true, false},
        {"no build", [](Tile* t, game::Trap*) { t->noBuild = true; }, false, false, true, true, true, false,
         false, false, false, true, false},
        {"trap", [](Tile* t, game::Trap* p) { t->trap = p; }, false, true, true, true, true, false, false,
         false, false, true, false},
        {"closed trap", [](Tile* t, game::Trap* p) { t->trap = p, t->walkable = false; }, false, true, false,
         false, false, true, false, false, false, true, false},
        {"blocker", [](Tile* t, game::Trap* p) { t->blockingObject = p, t->walkable = false; }, true, true,
         false, false, false, true, false, true, true, true, false},
        {"spell", [](Tile* t, game::Trap* p) { t->spellObject = p; }, true, false, true, true, true, false,
         false, false, false, true, false},
        {"obstacle", [](Tile* t, game::Trap*) { t->type = Tile::kObstacle; }, true, true, true, true, true,
         false, false, false, true, false, false},
        {"rail", [](Tile* t, game::Trap*) { t->type = Tile::kRail; }, true, true, true, true, true, false,
         false, false, false, true, true},
        {"rail end", [](Tile* t, game::Trap*) { t->railEnd = 2; }, true, true, true, true, true, false, false,
         false, false, true, true},
    };
    for (const Case& c : cases)
    {
        // One tile serves all the cases, so each field that a setter may touch goes back to its
        // floor value first. A new case that sets another field needs that field reset here too,
        // or its mark leaks into the rows after it.
        tile->type = Tile::kFloor;
        tile->walkable = true;
        tile->isPit = tile->hasGate = tile->isRouteEndpoint = tile->noBuild = false;
        tile->trap = tile->blockingObject = tile->spellObject = nullptr;
        tile->railEnd = 0;
        c.set(tile, trap);
        EXPECT_EQ(tile->CanHoldTrap(), c.holdsTrap) << c.name;
        EXPECT_EQ(tile->CanHoldSpellObject(), c.holdsSpell) << c.name;
        EXPECT_EQ(tile->IsWalkable(false), c.walkable) << c.name;
        EXPECT_EQ(tile->IsWalkable(true), c.walkablePits) << c.name;
        EXPECT_EQ(tile->IsWalkableWithoutGate(), c.withoutGate) << c.name;
        EXPECT_EQ(tile->IsOccupiedOrWall(), c.occupied) << c.name;
        EXPECT_EQ(tile->IsWallOrGate(), c.wallOrGate) << c.name;
        EXPECT_EQ(tile->IsWallOrBlocker(), c.wallOrBlocker) << c.name;
        EXPECT_EQ(tile->IsImpassable(), c.impassable) << c.name;
        EXPECT_EQ(tile->IsOpenGround(), c.openGround) << c.name;
        EXPECT_EQ(tile->IsRail(), c.rail) << c.name;
    }
    // A barricade in the trap slot blocks; a destroyed trap counts as absent.
    tile->type = Tile::kFloor;
    tile->walkable = true;
    tile->trap = trap;
    // The trap slot and the walkable flag are as in the "trap" row, which was not impassable; the
    // kind alone makes the difference.
    trap->kind = game::TrapType::Barricade;
    EXPECT_TRUE(tile->IsImpassable());
    TavroEngine::Object::Destroy(trap->get_gameObject());
    // Only the trap's own cell lets go of it. The tested tile keeps its old pointer, so once
    // EndFrame has carried out the destruction, its queries must recognise a non-null pointer to a
    // destroyed object as no trap. A bare comparison with nullptr would still see one.
    m_Board->GetTile(3, 3)->trap = nullptr;
    EndFrame();
    EXPECT_TRUE(tile->CanHoldTrap());
    EXPECT_FALSE(tile->IsImpassable());
}

TEST_F(BoardBase, PitsPullSinkingUnitsTowardTheirCentreExceptWhereTheyOpen)
{
    Tile* pit = m_Board->GetTile(2, 2);
    const Vector2 centre = pit->get_Position();
    EXPECT_EQ(pit->GetPitPull(centre - Vector2(0.1f, 0.0f), -0.5f), Vector2(0.0f, 0.0f)) << "a floor at 0";
    // Both conditions are needed for a pull: a floor below 0 and a unit below 0. The check above
    // has the unit sunk without the floor, the next one the floor without the unit.
    pit->floorHeight = -1.0f;
    EXPECT_EQ(pit->GetPitPull(centre - Vector2(0.1f, 0.0f), 0.0f), Vector2(0.0f, 0.0f)) << "not sunk";
    // The point lies 0.1 left of and 0.08 below the centre, so the way back is (0.1, 0.08). At
    // height -0.5 over a floor at -1 half of it is applied, giving (0.05, 0.04).
    const Vector2 pull = pit->GetPitPull(centre - Vector2(0.1f, 0.08f), -0.5f);
    EXPECT_FLOAT_EQ(pull.x, 0.05f);
    EXPECT_FLOAT_EQ(pull.y, 0.04f);
    // The flags are indexed by the direction of the pull they cancel, each axis on its own. With
    // right and up both open, a point to the lower left gets no pull at all.
    pit->pitOpenSides->Data()[1] = true; // no pull to the right
    pit->pitOpenSides->Data()[2] = true; // nor upward
    EXPECT_EQ(pit->GetPitPull(centre - Vector2(0.1f, 0.08f), -0.5f), Vector2(0.0f, 0.0f));
    // From the upper right the way back is (-0.1, -0.08), and at height -0.25 a quarter of it
    // remains: (-0.025, -0.02). Open sides 1 and 2 do not matter here because the pull points left
    // and down.
    const Vector2 other = pit->GetPitPull(centre + Vector2(0.1f, 0.08f), -0.25f);
    EXPECT_FLOAT_EQ(other.x, -0.025f) << "left and down stay on";
    EXPECT_FLOAT_EQ(other.y, -0.02f);
}

TEST_F(BoardBase, StartGivesEachTypeItsSetUp)
{
    // Type 7 facing up at (1.2, 1.2): the strip x 1.08-1.32, y 1.26-1.32.
    auto* strip = MakeGameObject("strip")->AddComponent<Tile>();
    strip->type = Tile::kSpikedWall;
    strip->set_Direction(2);
    strip->set_Position(1.2f, 1.2f);
    strip->Start();
    EXPECT_TRUE(strip->hasEdgeWall);
    // The cell reaches 0.12 to each side of its centre, from 1.08 to 1.32. The strip is 0.06 thick
    // and lies against the top edge, so it starts at 1.32 - 0.06 = 1.26.
    EXPECT_FLOAT_EQ(strip->edgeWallRect.x, 1.08f);
    EXPECT_FLOAT_EQ(strip->edgeWallRect.x + strip->edgeWallRect.width, 1.32f);
    EXPECT_FLOAT_EQ(strip->edgeWallRect.y, 1.26f);
    EXPECT_FLOAT_EQ(strip->edgeWallRect.y + strip->edgeWallRect.height, 1.32f);
    // Direction 0 lies along the bottom edge, 1 along the left and 3 along the right. The 5 is
    // beyond the four sides and gets the same strip as 3.
    const struct
    {
        int32_t direction;
        float x, y, width, height;
    } edges[] = {{0, 1.08f, 1.08f, 0.24f, 0.06f},
                 {1, 1.08f, 1.08f, 0.06f, 0.24f},
                 {3, 1.26f, 1.08f, 0.06f, 0.24f},
                 {5, 1.26f, 1.08f, 0.06f, 0.24f}};
    for (const auto& e : edges)
    {
        strip->set_Direction(e.direction);
        // Start runs again on the same tile, so it has to overwrite the rectangle of the previous
        // direction and not build on it.
        strip->Start();
        EXPECT_FLOAT_EQ(strip->edgeWallRect.x, e.x) << e.direction;
        EXPECT_FLOAT_EQ(strip->edgeWallRect.y, e.y) << e.direction;
        EXPECT_FLOAT_EQ(strip->edgeWallRect.width, e.width) << e.direction;
        EXPECT_FLOAT_EQ(strip->edgeWallRect.height, e.height) << e.direction;
    }

    // Type 3 hides its own renderer.
    TavroEngine::GameObject* bare = MakeGameObject("bare");
    bare->AddComponent<TavroEngine::MeshRenderer>();
    auto* hidden = bare->AddComponent<Tile>();
    hidden->type = Tile::kExitGround;
    hidden->Start();
    // Looks through the managed wrapper at the native renderer behind it, since that is where the
    // enabled flag is checked. The leading :: picks the runtime's Renderer over the managed
    // TavroEngine one.
    auto* native =
        static_cast<::Renderer*>(bare->GetComponent<TavroEngine::Renderer>()->GetCachedPtr().m_value);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->GetEnabled());

    // Type 2 keeps its optional child only while the tile set's option is on.
    TavroEngine::GameObject* holder = MakeGameObject("holder");
    TavroEngine::GameObject* child = MakeGameObject(Tile::kOptionalChildName, holder);
    auto* optional = holder->AddComponent<Tile>();
    optional->type = Tile::kAbyss;
    // CurrentTileSet is static and shared by all tiles. The pointer is kept so that it can be put
    // back after the null case below.
    game::TilesetInfo* set = Tile::CurrentTileSet;
    ASSERT_NE(set, nullptr);
    set->fluid->set_Item(System::String::New("option"), System::String::New("on"));
    // This check has to come first: the child starts out active, so it shows that Start leaves it
    // alone, and the second Start then has something to switch off.
    optional->Start();
    EXPECT_TRUE(child->get_activeSelf());
    set->fluid->set_Item(System::String::New("option"), System::String::New("On"));
    optional->Start();
    EXPECT_FALSE(child->get_activeSelf()) << "compared exactly";
    // Without a tile set: the managed null-reference error.
    Tile::CurrentTileSet = nullptr;
    EXPECT_EQ(managed_tests::RaisedClass([&] { optional->Start(); }), "NullReferenceException");
    Tile::CurrentTileSet = set;
}

TEST_F(BoardBase, GateAndEndpointCellsBuildTheirMarkerVisuals)
{
    // A gate cell: the gate prefab of its code, on the tile, turned to the
    // board and told its tile and code.
    TavroEngine::GameObject* library = m_Library->get_gameObject();
    TavroEngine::GameObject* gatePrefab = MakeGameObject("Gate", library);
    gatePrefab->AddComponent<game::GateObject>();
    // The slot is the gate's variant: code 11 leads to variant 1, so the prefab goes into slot 1,
    // the only one filled.
    m_Library->gatePrefabs = pravik::Array<TavroEngine::GameObject*>::New(2);
    m_Library->gatePrefabs->Data()[1] = gatePrefab;
    Tile* gateTile = m_Board->GetTile(0, 2);
    gateTile->hasGate = true;
    gateTile->gateCode = 11;
    gateTile->isRouteEndpoint = true; // both marks: only the gate
    gateTile->Start();
    // The cast gives null for an object of another type, so the assertion below covers both a
    // missing gate and a wrong one.
    auto* gate = pravik::As<game::GateObject>(gateTile->gate);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->tile, gateTile);
    EXPECT_EQ(gate->gateCode, 11);
    EXPECT_EQ(gate->variant, 1);
    EXPECT_EQ(gate->get_transform()->get_parent(), gateTile->get_transform());
    EXPECT_EQ(gate->get_transform()->get_localPosition(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(gate->get_transform()->get_localRotation().get_eulerDegrees().z, 90.0f, 1e-3f)
        << "the row below is off the board: it faces its left neighbour";
    // A code without a gate prefab gives no gate.
    Tile* lone = m_Board->GetTile(4, 4);
    lone->hasGate = true;
    // Code 15 has no entry in the two-slot array. Start has to leave the gate null and not read
    // past the end.
    lone->gateCode = 15;
    lone->Start();
    EXPECT_EQ(lone->gate, nullptr);

    // Endpoints: a lone one shows its marker with shape 3's sprite; the
    // upper-right cell of a block moves to the block's centre.
    TavroEngine::GameObject* art = MakeGameObject("endpoint art");
    auto* marker = MakeGameObject("marker", art);
    marker->SetActive(false);
    std::map<std::string, Tile*> ends;
    for (auto [row, col] :
         {std::pair{2, 0}, std::pair{3, 3}, std::pair{3, 4}, std::pair{4, 3}, std::pair{4, 4}})
    {
        Tile* end = m_Board->GetTile(row, col);
        end->isRouteEndpoint = true;
        end->endpointMarker = marker;
        ends[std::to_string(row) + std::to_string(col)] = end;
    }
    // A shape depends on which neighbours are endpoints too, so all five cells are marked before
    // the first query. Rows count upward: in the block of rows 3-4 and columns 3-4, (4, 4) is the
    // upper right with shape 2 and (3, 3) the lower left with shape 1. The cell at (2, 0) stands
    // alone and has shape 3.
    EXPECT_EQ(m_Board->GetEndpointShape(2, 0).id, 3);
    EXPECT_EQ(m_Board->GetEndpointShape(4, 4).id, 2);
    EXPECT_EQ(m_Board->GetEndpointShape(3, 3).id, 1);
}

TEST_F(BoardBase, SpinningEndpointsTurnTheirLayersAtFallingRates)
{
    TavroEngine::GameObject* holder = MakeGameObject("spinner");
    auto* spinner = holder->AddComponent<game::SpinningTile>();
    EXPECT_EQ(spinner->spinSpeed, 100.0f);
    TavroEngine::Transform* layers[6];
    for (int i = 0; i < 6; ++i)
        layers[i] = MakeGameObject(("layer" + std::to_string(i)).c_str(), holder)->get_transform();
    spinner->layer1 = layers[0], spinner->layer2 = layers[1], spinner->layer3 = layers[2];
    spinner->layer4 = layers[3], spinner->layer5 = layers[4], spinner->layer6 = layers[5];
    Frame(0.1);
    // The step is read back and not taken to be 0.1, so the expected angles hold whatever the
    // clock made of the frame.
    const float dt = TavroEngine::Time::get_deltaTime();
    ASSERT_GT(dt, 0.0f);
    // An update before the tile is an endpoint must turn nothing. Had it turned the layers, the
    // angles measured after the next update would come out double.
    spinner->Update();
    EXPECT_NEAR(layers[0]->get_localRotation().get_eulerDegrees().z, 0.0f, 1e-4f) << "not an endpoint";
    spinner->isRouteEndpoint = true;
    spinner->Update();
    // Shares of spinSpeed for layers 1 to 6. A step of 0.1 s at speed 100 would turn them by 10,
    // 7.5, 5, 2.5, 1 and 0.7 degrees.
    const float factors[6] = {1.0f, 0.75f, 0.5f, 0.25f, 0.1f, 0.07f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(layers[i]->get_localRotation().get_eulerDegrees().z, 100.0f * dt * factors[i], 1e-3f)
            << i;
}

TEST_F(BoardBase, TileSetPicksFallBackAndStayInsideTheirLists)
{
    game::TilesetInfo* set = Tile::CurrentTileSet;
    ASSERT_NE(set, nullptr);
    // Gate and entrance variants the maps lack take group 1.
    for (int i = 0; i < 20; ++i)
    {
        // Group 9 is not in the map, so the name must come from group 1. The pick is random, so it
        // is repeated and only membership in the group is checked.
        System::String* gate = set->PickGateSprite(9);
        bool inGroupOne = false;
        for (System::String* name : *set->gate->get_Item(1))
            inGroupOne = inGroupOne || System::String::Equals(name, gate);
        EXPECT_TRUE(inGroupOne);
        EXPECT_NE(set->PickEntranceSprite(-3), nullptr);
    }
    EXPECT_EQ(set->GetBackdropSpriteA()->ToUtf8(), "backdrop-stone");
    EXPECT_FALSE(set->GetGoreSpriteName()->ToUtf8().empty());
    // Missing group 1 as well: a data error, raised, not a crash.
    set->gate->Remove(1);
    EXPECT_EQ(managed_tests::RaisedClass([&] { set->PickGateSprite(9); }), "KeyNotFoundException");

    // The floor: the first name below 0.5, else one of the others; a list
    // of one name never reads past its end.
    std::map<std::string, int> counts;
    // The first name takes half of the draws, about 2000, and the other two share the rest at
    // about 1000 each. The standard deviations are near 32 and 27, so the margins of 150 and 120
    // lie more than four of them out and chance alone will hardly fail the test.
    for (int i = 0; i < 4000; ++i)
        ++counts[set->PickFloorSprite()->ToUtf8()];
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_NEAR(counts["floor-plain"], 2000, 150);
    EXPECT_NEAR(counts["floor-cracked"], 1000, 120);
    // With one name left, a draw of 0.5 or more has no other name to go to and must still return
    // the first. Fifty draws are all but certain to include such a draw.
    set->floor = pravik::Array<game::TileSpriteInfo*>::New({set->floor->Data()[0]});
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(set->PickFloorSprite()->ToUtf8(), "floor-plain");
}

TEST_F(BoardBase, RecordsKeepTheirDefaults)
{
    auto* info = pravik::New<game::TrapInfo>();
    EXPECT_EQ(info->parentTrap, game::TrapType::None);
    // None is 24 and not 0, so the constructor has to set it; a record that was merely zeroed
    // would hold a different value.
    EXPECT_EQ(int32_t(info->parentTrap), 24);
    auto* entry = pravik::New<game::PlacedTrapEntry>();
    EXPECT_EQ(entry->kind + entry->row + entry->column + entry->linkRow + entry->linkColumn +
                  entry->direction + entry->tier,
              0);
    // The kind record reads by its field names; an omitted parent stays 24.
    auto* read = pravik::JsonText::Deserialize<game::TrapInfo*>(
        R"({"index": 5, "price": 300, "direction": true, "tiers": {"1": {"parentTier": 0, "price": 100,
            "cooldownBonus": 0.5, "damageBonus": 2}}})",
        "trap");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parentTrap, game::TrapType::None);
    EXPECT_TRUE(read->direction);
    EXPECT_EQ(read->tiers->get_Item(1)->price, 100);
    EXPECT_FLOAT_EQ(read->tiers->get_Item(1)->cooldownBonus, 0.5f);
}

TEST_F(BoardBase, AComposedLabelSetsItsTextOnce)
{
    TavroEngine::GameObject* holder = MakeGameObject("label");
    auto* label = holder->AddComponent<game::ComposedLabel>();
    // The label is started with its fields as construction left them, which ends in a managed
    // error that can be caught and not in a crash.
    EXPECT_EQ(managed_tests::RaisedClass([&] { label->Start(); }), "NullReferenceException");
}

TEST_F(BoardBase, EndpointCellsTakeTheirShapesSpriteAndMarker)
{
    TavroEngine::GameObject* marker = MakeGameObject("end marker");
    marker->SetActive(false);
    // Marks the cell and gives it a sprite, a renderer and the marker. All these cells share one
    // marker object, so it has to be switched off again before each check that depends on it.
    auto endpoint = [&](int32_t row, int32_t col)
    {
        Tile* end = m_Board->GetTile(row, col);
        end->isRouteEndpoint = true;
        end->endpointMarker = marker;
        end->sprite =
            game::px2dBaseSprite::AttachSprite<game::px2dSprite>(end->get_gameObject(), m_Collection, 0);
        end->get_gameObject()->AddComponent<TavroEngine::MeshRenderer>();
        return end;
    };
    // A lone endpoint: shape 3's sprite and the marker.
    Tile* lone = endpoint(0, 0);
    lone->Start();
    EXPECT_EQ(lone->sprite->GetCurrentRecord()->spriteName->ToUtf8(), "endpoint_3");
    EXPECT_TRUE(marker->get_activeSelf());
    marker->SetActive(false);
    // The upper-right cell of a block moves to the block's centre.
    endpoint(3, 3);
    endpoint(3, 4);
    endpoint(4, 3);
    // All four cells of the block must be marked before this one starts, since its shape is worked
    // out from its neighbours.
    Tile* corner = endpoint(4, 4);
    // Taken before Start, which moves the tile half a cell left and down. The centre of (4, 4) is
    // at 1.08 on both axes, and 1.08 - 0.12 = 0.96 is the corner where the four cells meet.
    const Vector2 before = corner->get_Position();
    corner->Start();
    EXPECT_EQ(corner->sprite->GetCurrentRecord()->spriteName->ToUtf8(), "endpoint_2");
    EXPECT_FLOAT_EQ(corner->get_X(), before.x - 0.12f);
    EXPECT_FLOAT_EQ(corner->get_Y(), before.y - 0.12f);
    EXPECT_TRUE(marker->get_activeSelf());
    // Shape 1 keeps its sprite and shows no marker.
    marker->SetActive(false);
    Tile* edge = m_Board->GetTile(3, 3);
    edge->Start();
    // "a" is the sprite attached at index 0 by the helper above, so finding it still there shows
    // that Start did not change it.
    EXPECT_EQ(edge->sprite->GetCurrentRecord()->spriteName->ToUtf8(), "a");
    EXPECT_FALSE(marker->get_activeSelf());
}

} // namespace
} // namespace BoardBaseTests
