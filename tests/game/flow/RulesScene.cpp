/*
 * Replaces the effects hub, HUD and marker manager with recorders, so a test can run the battle
 * rules and then read back what they asked for. Each recorder turns a call into a short text entry
 * or a counter, and a test compares these with what it expects. SetUp builds the board and
 * installs the recorders as the game's shared instances; TearDown removes them again. The Make and
 * Put helpers place units, targets, walls and traps between the two, and need the board and scene
 * that SetUp prepares.
 */
#include "tests/game/flow/RulesScene.h"

#include <algorithm>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUpgrades.h"
#include "game/units/SkillTargeting.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace GameTests
{

// Static, so a test reads it without a pointer to the hub. It outlives a single test, which is why
// SetUp empties it.
std::vector<std::string> RulesDecorator::s_Shown;
// Written by ShowExplosionSmoke and kept until the next smoke, so read it after checking that a
// smoke entry was recorded.
TavroEngine::Vector2 RulesDecorator::s_LastAt;

// Compares the whole entry, count included: after ShowRubble with count 3, Count("rubble 3") gives
// 1 but Count("rubble") gives 0.
int RulesDecorator::Count(const std::string& name)
{
    return int(std::count(s_Shown.begin(), s_Shown.end(), name));
}

void RulesDecorator::ShowFollowingAnimation(game::GameBehaviour*, System::String* name)
{
    s_Shown.push_back("follow " + name->ToUtf8());
}
void RulesDecorator::ShowExplosionSmoke(Vector2 at, int32_t count)
{
    s_Shown.push_back("smoke " + std::to_string(count));
    s_LastAt = at;
}
void RulesDecorator::ShowRubble(Vector2, int32_t count)
{
    s_Shown.push_back("rubble " + std::to_string(count));
}
void RulesDecorator::ShowSplatAnimation(Vector2)
{
    s_Shown.push_back("splat");
}
// Of the long argument list only the particle count reaches the record; position, colour and the
// float settings are dropped, so a test cannot check them here.
void RulesDecorator::ShowSmokeBurst(int32_t count, Vector2, float, float, float, float, float, float, float,
                                    TavroEngine::Color, float, float, float, float, float, float, float,
                                    float, float)
{
    s_Shown.push_back("burst " + std::to_string(count));
}
void RulesDecorator::ShowExplosion(Vector2, int32_t order)
{
    s_Shown.push_back("explosion " + std::to_string(order));
}
void RulesDecorator::ShowIconPop(TavroEngine::Component*, System::String*, float)
{
    s_Shown.push_back("icon");
}
void RulesDecorator::ShowTintedSplash(Vector2)
{
    s_Shown.push_back("tinted");
}
void RulesDecorator::ShowImpact(Vector2)
{
    s_Shown.push_back("impact");
}
void RulesDecorator::ShowSplash(Vector2)
{
    s_Shown.push_back("splash");
}
void RulesDecorator::ShowShardBurst(Vector2, float, float, float, int32_t count)
{
    s_Shown.push_back("shards " + std::to_string(count));
}
void RulesDecorator::ShowBolt(Vector2, Vector2)
{
    s_Shown.push_back("bolt");
}
void RulesDecorator::ShowDebris(Vector2)
{
    s_Shown.push_back("debris");
}
void RulesDecorator::ShowBloodSplat(Vector2)
{
    s_Shown.push_back("blood");
}
void RulesDecorator::ShowBloodStain(Vector2, float)
{
    s_Shown.push_back("stain");
}
void RulesDecorator::ShowBodyParts(Vector2, float, System::String*, int32_t count)
{
    s_Shown.push_back("parts " + std::to_string(count));
}
void RulesDecorator::ShowTargetMarker(game::Trap*)
{
    s_Shown.push_back("marker");
}

// int() drops fractions, so a channel of 0.5 is written as 0 and one of 1 as 1. Index 2 with text
// "Hi" in opaque red (1, 0, 0, 1) becomes "2 Hi 1 0 0 1".
void RulesHud::ShowLine(System::String* text, int32_t index, TavroEngine::Color colour)
{
    lines.push_back(std::to_string(index) + " " + text->ToUtf8() + " " + std::to_string(int(colour.r)) + " " +
                    std::to_string(int(colour.g)) + " " + std::to_string(int(colour.b)) + " " +
                    std::to_string(int(colour.a)));
}

// The entry holds whole seconds, so 2.9 is recorded as "2". The position is not kept.
int32_t RulesMarkers::Add(int32_t type, TavroEngine::Vector2, float seconds)
{
    calls.push_back("add " + std::to_string(type) + " " + std::to_string(int(seconds)));
    // The id comes from the length of the call log after this entry, so ids start at 41 and stay
    // distinct within a test. Restarts lengthen the log too: add, restart, add hands out 41 and
    // then 43.
    return 40 + int32_t(calls.size());
}

void RulesMarkers::Restart(int32_t id, float seconds)
{
    calls.push_back("restart " + std::to_string(id) + " " + std::to_string(int(seconds)));
}

// Keeps the arguments of the latest hit, while hits counts them all. It returns false and leaves
// the dead flag alone, so the target stays alive under any amount until the test sets that flag
// itself.
bool RecordingTarget::TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount)
{
    lastType = damageType;
    lastHitKind = hitKind;
    lastSource = sourceId;
    lastAmount = amount;
    ++hits;
    return false;
}

namespace
{
// These tables list just the constructors; the recording overrides are reached as ordinary C++
// virtual calls.
pravik::MethodInfo kRulesDecoratorMethods[] = {PRAVIK_CTOR(RulesDecorator, game::kPublicMethod)};
pravik::MethodInfo kRulesHudMethods[] = {PRAVIK_CTOR(RulesHud, game::kPublicMethod)};
pravik::MethodInfo kMarkerMethods[] = {PRAVIK_CTOR(RulesMarkers, game::kPublicMethod)};
pravik::MethodInfo kTargetMethods[] = {PRAVIK_CTOR(RecordingTarget, game::kPublicMethod)};
pravik::MethodInfo kTrapMethods[] = {PRAVIK_CTOR(DamageableTrap, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(RulesDecorator, {.image = game::kGameImage,
                                     .nameSpace = "GameTests",
                                     .name = "RulesDecorator",
                                     .methods = kRulesDecoratorMethods});
PRAVIK_DEFINE_CLASS(RulesHud, {.image = game::kGameImage,
                               .nameSpace = "GameTests",
                               .name = "RulesHud",
                               .methods = kRulesHudMethods});
PRAVIK_DEFINE_CLASS(RulesMarkers, {.image = game::kGameImage,
                                   .nameSpace = "GameTests",
                                   .name = "RulesMarkers",
                                   .methods = kMarkerMethods});
PRAVIK_DEFINE_CLASS(RecordingTarget, {.image = game::kGameImage,
                                      .nameSpace = "GameTests",
                                      .name = "RecordingTarget",
                                      .methods = kTargetMethods});
PRAVIK_DEFINE_CLASS(DamageableTrap, {.image = game::kGameImage,
                                     .nameSpace = "GameTests",
                                     .name = "DamageableTrap",
                                     .methods = kTrapMethods});

} // namespace GameTests

using game::Unit;
using TavroEngine::Vector3;

namespace
{
// Open floor, 10 x 10 cells (2.4 world units a side).
const std::vector<std::string> kFloor(10, "0000000000");
} // namespace

// The base scene must be up before the board is built. A failed board assertion leaves this method
// at once, with m_Hud and m_Markers still null.
void RulesScene::SetUp()
{
    UnitScene::SetUp();
    ASSERT_TRUE(BuildBoard(kFloor));
    game::SkillTargeting::Init();
    TavroEngine::GameObject* hub = MakeGameObject("Hub");
    hub->AddComponent<GameTests::RulesDecorator>()->Initialize();
    // Cleared after Initialize, so that neither an earlier test's entries nor anything recorded
    // while the hub initialises is counted.
    GameTests::RulesDecorator::s_Shown.clear();
    m_Hud = hub->AddComponent<GameTests::RulesHud>();
    game::HudController::Instance = m_Hud;
    m_Markers = hub->AddComponent<GameTests::RulesMarkers>();
    game::MarkerManager::Instance = m_Markers;
    // A new object for each test, in place before SetSpellLevel is used.
    game::UserDataManager::Instance = pravik::New<game::UserDataManager>();
}

// Drops the shared pointers before the base scene goes down, so that none still points at an
// object of the finished test.
void RulesScene::TearDown()
{
    game::UserDataManager::Instance = nullptr;
    game::HudController::Instance = nullptr;
    game::MarkerManager::Instance = nullptr;
    UnitScene::TearDown();
}

// The object gets its layer, scale and position before the collider is added, so the collider
// starts out in its final place. The 0.1 scale is what brings the circle down to the radius of
// 0.05. No rigid body is added, which keeps the unit still.
Unit* RulesScene::MakeUnit(float x, float y, int32_t side, int32_t layer)
{
    TavroEngine::GameObject* made = MakeGameObject("Unit");
    made->set_layer(layer);
    made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
    made->get_transform()->set_position(Vector3(x, y, 0.0f));
    Unit* unit = made->AddComponent<Unit>();
    unit->side = side;
    made->AddComponent<TavroEngine::CircleCollider2D>();
    return unit;
}

// Built like MakeUnit but without a side, and on layer 23 by default instead of 15, so queries
// that filter by layer can tell the two apart.
GameTests::RecordingTarget* RulesScene::MakeTarget(float x, float y, int32_t layer)
{
    TavroEngine::GameObject* made = MakeGameObject("Part");
    made->set_layer(layer);
    made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
    made->get_transform()->set_position(Vector3(x, y, 0.0f));
    auto* target = made->AddComponent<GameTests::RecordingTarget>();
    made->AddComponent<TavroEngine::CircleCollider2D>();
    return target;
}

// Carries a collider and no unit component, so it can block or be found by physics queries but has
// nothing to take damage.
TavroEngine::GameObject* RulesScene::MakeWall(float x, float y, int32_t layer)
{
    TavroEngine::GameObject* made = MakeGameObject("Wall");
    made->set_layer(layer);
    made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
    made->get_transform()->set_position(Vector3(x, y, 0.0f));
    made->AddComponent<TavroEngine::BoxCollider2D>();
    return made;
}

// Ties the trap to its cell through the tile alone; the object itself is not moved to the cell's
// position. Row and col must lie on the board, 0 to 9 here, because the tile is used unchecked. A
// trap already on the tile is replaced there, but its object is not destroyed.
GameTests::DamageableTrap* RulesScene::PutTrap(int row, int col, int32_t kind)
{
    TavroEngine::GameObject* made = MakeGameObject("Trap");
    auto* trap = made->AddComponent<GameTests::DamageableTrap>();
    trap->kind = game::TrapType(kind);
    m_Board->GetTile(row, col)->trap = trap;
    // Must follow the change to the tile: it tells the field manager that the trap cells are
    // different now.
    game::FieldManager::NoteTrapCellsChanged();
    return trap;
}

// Takes plain integers and casts them unchecked, so kind has to be a valid SpellType value. Call
// it after SetUp, which creates the user data.
void RulesScene::SetSpellLevel(int32_t kind, int32_t level)
{
    game::UserDataManager::get_Upgrades()->SetSpellLevel(game::SpellType(kind), level);
}
