/*
 * Builds the stage the tutorial tests play on and moves it along one frame at a time. SetUp puts
 * real input and physics managers into the engine's table, makes the HUD camera and the prefabs,
 * and clears the static state of the game classes; TearDown clears it again and gives the managers
 * back. Time passes only through Frame, so the tap, Escape and multi-frame helpers all come down
 * to it. The remaining helpers make labels and cards, or read back what the overlay and the save
 * hold.
 */
#include "tests/game/tutorial/TutorialScene.h"

#include <sstream>

#include "game/hud/BuildCard.h"
#include "game/player/UserDataManager.h"
#include "game/savegame/Vault.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/tutorial/TutorialPrefabs.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Sprite.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
using game::TutorialController;
using System::String;
using Go = TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int32_t kTutorialMouseButton0 = 323;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kUiLayer = 5;

// An object with the mesh components in place before a text mesh is added to it. A null parent
// leaves it at the root of the scene.
Go* TutorialDrawn(const char* name, Go* parent)
{
    auto* made = pravik::New<Go>(String::New(name));
    if (parent != nullptr)
        made->get_transform()->set_parent(parent->get_transform());
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    return made;
}
} // namespace

void TutorialScene::SetUp()
{
    // The base comes first: the flow manager and the HUD controller used further down are its
    // work.
    TrapScene::SetUp();
    SetPlayerPrefsStore(&m_Preferences);
    game::Vault::ResetForTests();
    // The controller's state is static and outlives a test, so it is cleared at both ends.
    TutorialController::ResetState();
    m_EngineScreen = std::make_unique<ScopedTestScreen>(kScreenWidth, kScreenHeight);

    // The table only points at the manager; this fixture keeps the object and destroys it in
    // TearDown.
    m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
    m_Input->Reset();
    SetManagerPtrInTable(kManagerInputManager, m_Input);
    m_Physics3D = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, m_Physics3D);
    m_Physics3D->OnLoaded(0);
    GetPhysicsScene()->SetSimulationEventCallback(m_Physics3D);

    Go* eye = MakeGameObject("HudCamera");
    eye->get_transform()->set_position(Vector3(0, 0, -10));
    m_HudCamera = eye->AddComponent<TavroEngine::Camera>();
    // The camera's settings are made on the native object behind the managed component.
    auto* native = static_cast<::Camera*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(m_HudCamera)));
    native->SetOrthographic(true);
    // The size is half the visible height: 2 x 1.35 = 2.7 units over 540 pixels gives 200 pixels
    // to the unit, and 960 / 200 = 4.8 units across. TapAt's factor depends on this.
    native->SetOrthographicSize(1.35f);
    native->SetNear(0.3f);
    native->SetFar(100.0f);
    m_Flow->hudCamera = m_HudCamera;
    m_HudChild = MakeGameObject("TutorialLayer", game::HudController::Instance->get_gameObject());

    // The prefabs, under a holder that keeps them from starting.
    m_Prefabs = MakeGameObject("TutorialPrefabs");
    // Switched off before anything is put under it, so each prefab becomes inactive as it is
    // parented.
    m_Prefabs->SetActive(false);

    // The game's own prefab trees, under the holder.
    auto keep = [this](Go* prefab)
    {
        prefab->get_transform()->set_parent(m_Prefabs->get_transform());
        return prefab;
    };
    // The frame and the pointer line come first because the spotlight prefab is built with
    // references to them. They get no resource path of their own.
    Go* frame = keep(game::TutorialPrefabs::MakeFrame(m_Collection));
    Go* pointer = keep(game::TutorialPrefabs::MakePointer(m_Collection));
    m_Resources.Add(game::TutorialSpotlight::kPrefabPath,
                    keep(game::TutorialPrefabs::MakeSpotlight(frame, pointer)));
    Go* box = keep(game::TutorialPrefabs::MakeTextBox(m_Collection));
    auto* label = box->GetComponent<game::TutorialTextBox>()->label;
    // This is the first call of Font(), which parents the font to m_Prefabs, so the holder has to
    // exist by now.
    label->SetFont(Font());
    game::px2dCommitQueue::CommitAll();
    m_Resources.Add(game::TutorialTextBox::kPrefabPath, box);
    auto* pages = pravik::Array<Go*>::New(game::TutorialWindow::kPageCount);
    for (int32_t i = 0; i < game::TutorialWindow::kPageCount; ++i)
    {
        Go* page = MakeGameObject(("Page" + std::to_string(i)).c_str(), m_Prefabs);
        page->get_transform()->set_localPosition(Vector3(0, 0.1f, 0));
        pages->Data()[i] = page;
    }
    m_WindowPrefab = keep(game::TutorialPrefabs::MakeWindow(pages, m_Collection));
    m_Resources.Add(TutorialController::kWindowPrefabPath, m_WindowPrefab);

    game::PopupSpawner::currentPopup = nullptr;
    game::PopupSpawner::waitingPopups = nullptr;
    Go* popup = game::WindowPrefabs::MakePopup(false, m_Collection);
    popup->get_transform()->set_parent(m_Prefabs->get_transform());
    m_Resources.Add(game::PopupSpawner::kPopupPrefabPath, popup);

    // A new player at the start of the first battle's scene.
    game::UserDataManager::get_Progress()->TutorialStep = 0;
}

// The base takes the scene down while the physics and input managers are still in the table, so
// objects being destroyed can still reach them. Only then do the managers go.
void TutorialScene::TearDown()
{
    TutorialController::ResetState();
    game::PopupSpawner::currentPopup = nullptr;
    game::PopupSpawner::waitingPopups = nullptr;
    game::Vault::ResetForTests();
    SetPlayerPrefsStore(nullptr);
    TrapScene::TearDown();
    // The entry is emptied before the object is destroyed, so the table never holds a dangling
    // pointer.
    SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
    DestroyObjectUnchecked(m_Physics3D);
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DestroyObjectUnchecked(m_Input);
    m_EngineScreen.reset();
}

// Made on the first call and shared by the text-box prefab and every label of the test. The table
// is indexed by character code and covers 0 to 127. The advance equals the glyph width, so ten
// characters take 0.5 units.
game::px2dFontData* TutorialScene::Font()
{
    if (m_Font == nullptr)
    {
        m_Font = MakeGameObject("Font", m_Prefabs)->AddComponent<game::px2dFontData>();
        m_Font->lineAdvance = 0.1f;
        m_Font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
        for (int i = 0; i < 128; ++i)
        {
            auto* glyph = pravik::New<game::px2dGlyph>();
            glyph->cornerB = Vector3(0.05f, 0.1f, 0);
            glyph->texA = Vector3(float(i) / 128, 0, 0);
            glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
            glyph->stepX = 0.05f;
            m_Font->glyphTable->Data()[i] = glyph;
        }
    }
    return m_Font;
}

game::px2dTextMesh* TutorialScene::MakeLabel(const char* name, Go* parent)
{
    Go* holder = TutorialDrawn(name, parent);
    auto* label = holder->AddComponent<game::px2dTextMesh>();
    label->SetFont(Font());
    game::px2dCommitQueue::CommitAll();
    return label;
}

void TutorialScene::Frame(double seconds)
{
    // The time moves first, so the clock, the delayed calls and the behaviours of this frame all
    // run at the new time.
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    m_Calls->Update(kDelayedCallFixedTime);
    GetBehaviourManager().Update();
    // Input ends its frame after the behaviours have updated; any earlier and they would miss a
    // press set just before Frame().
    m_Input->InputEndOfFrame();
    EndFrame();
}

void TutorialScene::RunFrames(double seconds)
{
    // Rounds to the nearest whole frame: 0.5 s gives 30 frames, and less than half a frame gives
    // none.
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame();
}

// A layout unit is two screen pixels, so (460, 255) becomes (920, 510). The second frame sees the
// button released, which makes the next call a new press; a tap therefore costs two frames of
// time.
void TutorialScene::TapAt(float layoutX, float layoutY)
{
    m_Input->SetMousePosition(Vector2f(layoutX * 2.0f, layoutY * 2.0f));
    m_Input->SetKeyState(kTutorialMouseButton0, true);
    Frame();
    m_Input->SetKeyState(kTutorialMouseButton0, false);
    Frame();
}

void TutorialScene::PressEscape()
{
    m_Input->SetKeyState(kEscapeKey, true);
    Frame();
    m_Input->SetKeyState(kEscapeKey, false);
    Frame();
}

// Reads through the vault instead of the progress object in memory, so a step that was set but not
// saved does not show. Gives -1 if there is no entry or it lacks the key. The number is read up to
// the first character that is not a digit.
int32_t TutorialScene::SavedStep()
{
    System::String* text = game::Vault::Load<System::String*>(game::UserDataManager::GetEntryPath(0));
    if (text == nullptr)
        return -1;
    const std::string json = text->ToUtf8();
    const std::string key = "\"TutorialStep\":";
    const size_t at = json.find(key);
    return at == std::string::npos ? -1 : std::stoi(json.substr(at + key.size()));
}

void TutorialScene::Restart()
{
    // The vault is left alone: what was saved is all that carries over.
    TutorialController::ResetState();
    game::UserDataManager::Instance = nullptr;
    game::UserDataManager::get_Instance();
}

TavroEngine::Transform* TutorialScene::MakeCard(int32_t kind, Vector3 at)
{
    Go* holder = MakeGameObject("Card");
    holder->get_transform()->set_position(at);
    holder->AddComponent<game::BuildCard>()->trapIndex = kind;
    return holder->get_transform();
}

game::TutorialSpotlight* TutorialScene::Spotlight()
{
    game::TutorialSpotlight* shown = TutorialController::spotlight;
    // The static may still point at a destroyed overlay, which converts to false; a plain null is
    // returned then, so tests can compare with nullptr.
    return TavroEngine::Object::op_Implicit(shown) ? shown : nullptr;
}

// The list holds texture coordinates, which start 60 units left of and below the layout's origin.
// A hole made at (313, 34) is stored at (373, 94) and printed as "(313 34 72 72)".
std::string TutorialScene::HolesOf(game::TutorialSpotlight* spotlight)
{
    std::ostringstream text;
    for (const TavroEngine::Rect& hole : *spotlight->holes)
        text << "(" << hole.x - 60 << " " << hole.y - 60 << " " << hole.width << " " << hole.height << ")";
    return text.str();
}
