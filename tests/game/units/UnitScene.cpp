/*
 * Runs units on a test board in steps that the test controls. SetUp puts a hand-driven clock,
 * physics settings and, if needed, tags into the engine's manager table, then makes the recording
 * stage objects and the unit prefabs. A test next builds a board, places and starts units, and
 * calls Frame, which updates the units that Place has listed. The clock value, the unit list, the
 * recorders' logs and several game singletons are static, so SetUp and TearDown must reset them
 * between tests.
 */
#include "tests/game/units/UnitScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/CrowdMap.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/TilesetInfo.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/units/SkillTargeting.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/settings/TimeManager.h"

namespace GameTests
{

// Both logs are static and outlive the objects that fill them, so SetUp clears them before each
// test.
std::vector<KillReport> RecordingFlow::s_Reports;
std::vector<std::string> RecordingDecorator::s_Shown;

// Does not call the base version, so a kill leaves a record here and has no further effect on the
// flow.
void RecordingFlow::ReportKill(int32_t kind, int32_t side, int32_t reason, int32_t pit, int32_t combo,
                               TavroEngine::Vector2 position)
{
    s_Reports.push_back({kind, side, reason, pit, combo, position.x, position.y});
}

// Compares whole entries. Some carry their arguments, so after an explosion of order 2 the name
// "explosion 2" counts 1 and "explosion" counts 0.
int RecordingDecorator::Count(const std::string& name)
{
    return int(std::count(s_Shown.begin(), s_Shown.end(), name));
}

namespace
{
pravik::MethodInfo kFlowMethods[] = {PRAVIK_CTOR(RecordingFlow, game::kPublicMethod)};
pravik::MethodInfo kRecordingDecoratorMethods[] = {PRAVIK_CTOR(RecordingDecorator, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(RecordingFlow, {.image = game::kGameImage,
                                    .nameSpace = "GameTests",
                                    .name = "RecordingFlow",
                                    .methods = kFlowMethods});
PRAVIK_DEFINE_CLASS(RecordingDecorator, {.image = game::kGameImage,
                                         .nameSpace = "GameTests",
                                         .name = "RecordingDecorator",
                                         .methods = kRecordingDecoratorMethods});

} // namespace GameTests

namespace
{
using game::Tile;
using game::Unit;

// The time in seconds that the engine's time manager reads. Only SetUp and AdvanceClock write it,
// so time stands still between steps.
double s_UnitSceneNow = 0.0;
double UnitSceneClock()
{
    return s_UnitSceneNow;
}
class UnitSceneClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return UnitSceneClock(); }
};
UnitSceneClockTime g_UnitSceneClockTime;

// The units the frames update; a managed list, so that the collector sees them.
System::Collections::Generic::List<Unit*>* s_Units = nullptr;

// Finds the native object behind a managed one by their shared instance ID. The callers here use
// the result unchecked, so T must be a class the object really has.
template <class T> T* NativeOf(TavroEngine::Object* managed)
{
    return dynamic_object_cast<T>(FindLiveObjectByInstanceID(managed->GetInstanceID()));
}

// Turns an empty game object into a unit template: a body, a circle, the Unit component and a
// child that serves as its visual. Layer and base height are all that differ between the prefabs.
TavroEngine::GameObject* MakeUnitPrefab(TavroEngine::GameObject* prefab, int32_t layer, float baseHeight)
{
    prefab->set_layer(layer);
    auto* body = prefab->AddComponent<TavroEngine::Rigidbody2D>();
    NativeOf<::Rigidbody2D>(body)->SetGravityScale(0.0f);
    auto* circle = prefab->AddComponent<TavroEngine::CircleCollider2D>();
    // The same value as UnitScene::kRadius, which this free function cannot reach because it is
    // protected. Change both together; the push-out test's distances rest on it too.
    NativeOf<::CircleCollider2D>(circle)->SetRadius(0.06f);
    Unit* unit = prefab->AddComponent<Unit>();
    unit->baseHeight = baseHeight;
    auto* picture = pravik::New<TavroEngine::GameObject>(System::String::New("Visual"));
    picture->get_transform()->set_parent(prefab->get_transform());
    unit->visual = picture->get_transform();
    return prefab;
}
} // namespace

using game::Tile;
using game::Unit;

void UnitScene::SetUp()
{
    // Goes first because it provides m_Library, which the steps below fill.
    BoardScene::SetUp();
    s_UnitSceneNow = 0.0;
    // The clock is swapped before the time manager is made and reset, so the manager starts from
    // the test's 0 and not from real time.
    SetTimeManagerClock(&g_UnitSceneClockTime);
    m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Clock);
    m_Clock->ResetTime(true);
    m_Time = m_Clock->GetCurTime();
    // Past the clock's first frames, which do not take the step they are given.
    AdvanceClock(kStep);
    AdvanceClock(kStep);
    // The engine's tags, which the push-out compares.
    if (GetTagManager() == nullptr)
    {
        // Created only when the table has none. m_Tags stays null otherwise, which tells TearDown
        // that the tag manager is not the scene's to delete.
        m_Tags = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID));
        m_Tags->Reset();
        SetManagerPtrInTable(kManagerTagManager, m_Tags);
    }

    m_Physics = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    m_Physics->Reset();
    // Must follow Reset, which would put the default gravity back.
    m_Physics->SetGravity(Vector2f(0.0f, 0.0f));
    SetManagerPtrInTable(kManagerPhysics2DSettings, m_Physics);
    m_Physics->OnLoaded(0);

    // Sounds at a position are placed against the main camera.
    ::GameObject* eye = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    eye->SetTag(5);
    TavroEngine::GameObject* stage = MakeGameObject("Stage");
    m_Flow = stage->AddComponent<GameTests::RecordingFlow>();
    game::GameFlowManager::Instance = m_Flow;
    // Health bars only where a test shows them.
    m_Flow->showHealthBars = false;
    m_Decorator = stage->AddComponent<GameTests::RecordingDecorator>();
    m_Decorator->Initialize();
    GameTests::RecordingFlow::s_Reports.clear();
    GameTests::RecordingDecorator::s_Shown.clear();
    game::CrowdMap::Reset();
    Unit::LastInvaderUpdate = 0.0f;
    Seed(76);

    // Abyss cells are pits half a unit deep.
    Tile* pit = m_Library->tilePrefabs->Data()[Tile::kAbyss]->GetComponent<Tile>();
    pit->isPit = true;
    pit->floorHeight = -0.5f;
    // Exit cells hide their renderer when they come alive.
    for (TavroEngine::GameObject* prefab : *m_Library->tilePrefabs)
    {
        // Slots of the tile prefab array may be empty, hence the null check. A renderer is added
        // only to exit tiles that have none.
        Tile* tile = prefab != nullptr ? prefab->GetComponent<Tile>() : nullptr;
        if (tile != nullptr && tile->type == Tile::kExitGround &&
            TavroEngine::Object::op_Equality(prefab->GetComponent<TavroEngine::Renderer>(), nullptr))
            prefab->AddComponent<TavroEngine::MeshRenderer>();
    }

    TavroEngine::GameObject* library = m_Library->get_gameObject();
    // Thirteen slots make room for id 12. Only 0, 1 and 12 are filled, and Prefab uses its slot
    // unchecked, so tests must keep to these ids.
    m_Library->unitPrefabs = pravik::Array<TavroEngine::GameObject*>::New(13);
    m_Library->unitPrefabs->Data()[0] =
        MakeUnitPrefab(MakeGameObject("Walker", library), Unit::kGroundLayer, -1.0f);
    m_Library->unitPrefabs->Data()[1] =
        MakeUnitPrefab(MakeGameObject("Flyer", library), Unit::kFlyingLayer, 0.5f);
    m_Library->unitPrefabs->Data()[12] =
        MakeUnitPrefab(MakeGameObject("Risen", library), Unit::kGroundLayer, -1.0f);
    s_Units = pravik::New<System::Collections::Generic::List<Unit*>>();

    m_Tileset = pravik::New<game::TilesetInfo>();
    m_Tileset->fluid =
        pravik::New<System::Collections::Generic::Dictionary<System::String*, System::String*>>();
    SetTilesetText(game::TilesetInfo::kOptionKey, game::TilesetInfo::kOptionOnText);
    // Remembered so that TearDown can restore this static option after a test has changed it.
    m_DisplayFlagB = game::PlayerOptions::displayFlagB;
}

void UnitScene::SetTilesetText(const char* key, const char* text)
{
    // set_Item adds a new key or overwrites an existing one, so a test can also replace the option
    // text that SetUp stored.
    m_Tileset->fluid->set_Item(System::String::New(key), System::String::New(text));
}

bool UnitScene::BuildLayout(const std::string& json)
{
    const bool built = BoardScene::BuildLayout(json);
    // Set after the base build, so the scene's tile set is the current one whatever the build left
    // there. This happens even when the build fails.
    game::Tile::CurrentTileSet = m_Tileset;
    return built;
}

// Joins rows and routes into the layout JSON: rows "11" and "a7" with no routes give {"route": [],
// "field": ["11", "a7"]}. Nothing is escaped, so rows must not contain quotes or backslashes.
bool UnitScene::BuildBoard(const std::vector<std::string>& field, const std::string& routes)
{
    std::string text = "{\"route\": " + routes + ", \"field\": [";
    for (size_t i = 0; i < field.size(); ++i)
        text += (i ? ", \"" : "\"") + field[i] + "\"";
    return BuildLayout(text + "]}");
}

void UnitScene::TearDown()
{
    s_Units = nullptr;
    game::Tile::CurrentTileSet = nullptr;
    game::PlayerOptions::displayFlagB = m_DisplayFlagB;
    game::PoolRegistry::s_Pools = nullptr;
    game::GameFlowManager::Instance = nullptr;
    game::DungeonDecorator::Instance = nullptr;
    game::CrowdMap::Reset();
    // Selectors and effects are registered statically, so one left in place would act in the next
    // test.
    for (int32_t kind = 0; kind < game::SkillTargeting::kSelectorCount; ++kind)
        game::SkillTargeting::SetSelector(kind, nullptr);
    for (int32_t kind = 0; kind < game::SkillTargeting::kEffectCount; ++kind)
        game::SkillTargeting::SetEffect(kind, nullptr);
    // The board goes down while the time and physics managers are still in the table. After that,
    // each manager is taken out of the table before it is deleted, so that no lookup finds a dead
    // pointer.
    BoardScene::TearDown();
    SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
    DestroyObjectWithChecks(m_Physics, true);
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(m_Clock);
    if (m_Tags != nullptr)
    {
        SetManagerPtrInTable(kManagerTagManager, nullptr);
        DeleteObjectLocked(m_Tags);
    }
    SetTimeManagerClock(nullptr);
}

game::Unit* UnitScene::Prefab(int32_t id)
{
    return m_Library->unitPrefabs->Data()[id]->GetComponent<Unit>();
}

game::Unit* UnitScene::Place(float x, float y, int32_t route, int32_t prefab)
{
    // SpawnObjectAt takes prefab and route before the position, the reverse of this method's
    // order. Listing the unit is what makes Frame update it; units that the game spawns by itself
    // are not in the list.
    Unit* unit = m_Board->SpawnObjectAt(prefab, route, x, y);
    s_Units->Add(unit);
    return unit;
}

game::Unit* UnitScene::Spawn(float x, float y, int32_t route, int32_t prefab)
{
    Unit* unit = Place(x, y, route, prefab);
    Start(unit);
    return unit;
}

// The order matters: the clock moves first, so that bodies and updates work with the new time, and
// destroyed objects are dealt with last. Update is called whether or not the unit was started, so
// call Start on a placed unit before the first Frame.
void UnitScene::Frame(float seconds)
{
    AdvanceClock(seconds);
    FindPhysics2DManager()->Simulate(seconds);
    m_Flow->gameTime += seconds;
    // Dead units stay in the list and are skipped. The count is read anew on each pass, so a unit
    // placed during an update is reached in the same frame.
    for (int32_t i = 0; i < s_Units->get_Count(); ++i)
        if (Unit* unit = s_Units->get_Item(i); Alive(unit))
        {
            // The engine would log what escapes a behaviour's update; here it fails the test.
            try
            {
                unit->Update();
            }
            catch (const pravik::ManagedException& e)
            {
                // Marks the test as failed without stopping it, so the remaining units still
                // update and can report their own exceptions.
                ADD_FAILURE() << "Unit.Update raised " << e.Get()->GetClass()->decl.name << ": "
                              << (e.Get()->get_Message() ? e.Get()->get_Message()->ToUtf8() : std::string())
                              << "\n"
                              << (e.Get()->get_StackTrace() ? e.Get()->get_StackTrace()->ToUtf8()
                                                            : std::string());
            }
        }
    // Waits for the last unit, so that no unit meets swapped buffers halfway through a frame.
    game::CrowdMap::SwapBuffers();
    m_Calls->Update(kDelayedCallFixedTime);
    EndFrame();
}

void UnitScene::Start(game::Unit* unit)
{
    // Goes through the native behaviour, so the engine's own start path runs and not a direct call
    // on the managed unit.
    NativeOf<::PravikBehaviour>(unit)->CallStartIfDue();
}

void UnitScene::AdvanceClock(float seconds)
{
    // The time is moved before the manager updates, since the manager reads it there; m_Time is
    // then copied from the result.
    s_UnitSceneNow += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
}

void UnitScene::Frames(int count, float seconds)
{
    for (int i = 0; i < count; ++i)
        Frame(seconds);
}

void UnitScene::Seed(uint32_t seed)
{
    // Reseeds the global generator, so equal seeds give equal draws. SetUp uses 76, and a test may
    // seed again before the part it checks.
    SeedRandomState(GetGlobalRandomState(), seed);
}

Rigidbody2D* UnitScene::NativeBody(game::Unit* unit)
{
    return NativeOf<::Rigidbody2D>(unit->GetComponent<TavroEngine::Rigidbody2D>());
}

void UnitScene::SetTimeScale(float scale)
{
    // Affects the time manager only. Frame still passes its unscaled seconds to the bodies and to
    // the flow's gameTime.
    m_Clock->SetTimeScale(scale);
}
