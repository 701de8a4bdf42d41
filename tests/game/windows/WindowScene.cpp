/*
 * Runs window tests on a clock that moves when Frame adds to it, so slides, delays and random
 * draws repeat from run to run. SetUp puts in a test screen, time manager and input manager and
 * writes two levels for the scene loader. Frame takes the engine through one step, and Run repeats
 * it. Popup prefabs are found under resource paths that PublishAll fills, so it has to run before
 * a popup is loaded from them.
 */
#include "tests/game/windows/WindowScene.h"

#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/SceneManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"

// Static because the clock below is a global object with no fixture to ask; SetUp puts it back to
// 0 for each test.
double WindowScene::s_Now = 0.0;

namespace
{
double WindowClock()
{
    return WindowScene::s_Now;
}
class WindowClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return WindowClock(); }
};
WindowClockTime g_WindowClockTime;

game::px2dSpriteRecord* WindowQuad(const char* name, float width, float height)
{
    using TavroEngine::Vector2;
    using TavroEngine::Vector3;
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New(name);
    const float x = width / 2, y = height / 2;
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-x, -y, 0), Vector3(x, -y, 0), Vector3(-x, y, 0), Vector3(x, y, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(width, height, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(width, height, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    return record;
}
} // namespace

void WindowScene::SetUp()
{
    FlowScene::SetUp();
    // The popup state is static, so a popup left by an earlier test would still be current here.
    game::PopupSpawner::currentPopup = nullptr;
    game::PopupSpawner::waitingPopups = nullptr;
    m_Screen = std::make_unique<ScopedTestScreen>(1920, 1080);
    m_App = std::make_unique<WindowHooks>(m_Resources);
    // The engine seeds its draws from the calendar second; the hooks' and
    // the doors' draws are the same in every run here.
    SeedRandomState(GetGlobalRandomState(), 20261217u);
    s_Now = 0.0;
    // The clock is in place before the manager is created and reset, so its time starts from s_Now
    // and not from real time.
    SetTimeManagerClock(&g_WindowClockTime);
    m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Clock);
    m_Clock->ResetTime(true);
    m_Time = m_Clock->GetCurTime();
    m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
    m_Input->Reset();
    SetManagerPtrInTable(kManagerInputManager, m_Input);
    m_Build = std::make_unique<TwoLevelBuild>();
    for (const char* level : {"level0", "level1"})
    {
        std::string path = m_Folder / level;
        // The character at index 5 is the digit, so level0 gets Board and level1 gets Arena.
        ASSERT_TRUE(WriteLevel(path, level[5] == '0' ? "Board" : "Arena"));
        GetPersistentManager().SetPathRemap(level, path.c_str());
    }
}

void WindowScene::TearDown()
{
    game::PopupSpawner::currentPopup = nullptr;
    game::PopupSpawner::waitingPopups = nullptr;
    GetRuntimeSceneManager().UnloadAllScenes();
    DestroyPreloadManager();
    m_Build.reset();
    m_Sprites = nullptr;
    // The scenes and the base go first, while the time and input managers still exist; each
    // manager then leaves its table slot before it is destroyed.
    FlowScene::TearDown();
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DestroyObjectUnchecked(m_Input);
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DestroyObjectUnchecked(m_Clock);
    SetTimeManagerClock(nullptr);
    m_Screen.reset();
    m_App.reset();
}

// The order matters: behaviours see the new time, input is closed after they have run, and a load
// they ask for can advance at the end of the same frame.
void WindowScene::Frame(double seconds)
{
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    GetBehaviourManager().Update();
    // Delayed calls advance by their own fixed step, whatever the value of seconds.
    m_Calls->Update(kDelayedCallFixedTime);
    EndFrame();
    m_Input->InputEndOfFrame();
    GetPreloadManager().UpdatePreloading();
}

void WindowScene::Run(double seconds, double step)
{
    // Rounds to whole frames: 0.5 s at 1/60 gives 30, while 0.1 s at 0.03 gives 3 and so 0.09 s.
    const int frames = int(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame(step);
}

void WindowScene::SetTimeScale(float scale)
{
    m_Clock->SetTimeScale(scale);
}

game::px2dSpriteCollectionData* WindowScene::MakeSprites()
{
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("sprites"));
    TavroEngine::Object::DontDestroyOnLoad(holder);
    auto* collection = holder->AddComponent<game::px2dSpriteCollectionData>();
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New(
        {WindowQuad("panel", 3.2f, 1.2f), WindowQuad("icon_spikes", 0.4f, 0.4f),
         WindowQuad("icon_gem", 0.4f, 0.4f), WindowQuad("icon_slot", 0.4f, 0.4f),
         WindowQuad("icon_level", 0.4f, 0.4f)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("windows");
    collection->formatVersion = 3;
    return collection;
}

void WindowScene::PublishAll()
{
    Publish();
    // The collection is made once and shared, so a repeated call makes new popups but no second
    // set of sprites.
    if (m_Sprites == nullptr)
        m_Sprites = MakeSprites();
    AddPrefab(game::PopupSpawner::kPopupPrefabPath, game::WindowPrefabs::MakePopup(false, m_Sprites));
    AddPrefab(game::PopupSpawner::kIconPopupPrefabPath, game::WindowPrefabs::MakePopup(true, m_Sprites));
}

void WindowScene::AddPrefab(const std::string& path, TavroEngine::GameObject* prefab)
{
    // A prefab of the test lives in the scene; kept across loads, as the
    // resources' are.
    TavroEngine::Object::DontDestroyOnLoad(prefab);
    m_Resources.Add(path, prefab);
}

std::string WindowScene::ActiveScene()
{
    System::String* name = TavroEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
    return name == nullptr ? std::string() : System::String::ToUtf8(name);
}
