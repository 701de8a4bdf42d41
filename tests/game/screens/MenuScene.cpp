/*
 * Builds the world the menu tests run in and steps it frame by frame. SetUp makes the time, input
 * and physics managers on top of the flow scene and enters them in the manager table, and TearDown
 * takes them out again. Time moves only when Frame adds to s_Now, which the time manager reads
 * through the installed clock. The helpers for mouse and touches only store state, so a test sets
 * the input first and then calls Frame or RunFor to let the behaviours see it.
 */
#include "tests/game/screens/MenuScene.h"

#include <cstring>

#include "game/screens/MenuLinks.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"

// Static because the clock object below lives at file scope and has no scene to ask; SetUp zeroes
// it so that no test inherits the time of the one before.
double MenuScene::s_Now = 0.0;

namespace
{
constexpr int32_t kMenuMouseButton0 = 323;

double MenuSceneClock()
{
    return MenuScene::s_Now;
}
class MenuSceneClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return MenuSceneClock(); }
};
MenuSceneClockTime g_MenuSceneClockTime;
} // namespace

// Copies a whole touch as raw bytes, so the record must have room for one. An index past the end
// returns false and leaves the record untouched.
bool menu_tests::MenuTouches::GetTouch(uint32_t index, void* record)
{
    if (index >= touches.size())
        return false;
    std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
    return true;
}

void MenuScene::SetUp()
{
    FlowScene::SetUp();
    game::MenuLinks::Reset();
    m_Screen = std::make_unique<ScopedTestScreen>(960, 640);
    s_Now = 0.0;
    // The clock goes in after s_Now is zeroed and before the time manager exists, so the manager's
    // first reading is already test time.
    SetTimeManagerClock(&g_MenuSceneClockTime);
    m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Clock);
    m_Clock->ResetTime(true);
    m_Time = m_Clock->GetCurTime();

    m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
    m_Input->Reset();
    SetManagerPtrInTable(kManagerInputManager, m_Input);
    SetTouchSource(&m_Touches);

    m_Physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, m_Physics);
    m_Physics->OnLoaded(0);
    GetPhysicsScene()->SetSimulationEventCallback(m_Physics);
    m_Physics2D = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    m_Physics2D->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, m_Physics2D);
    m_Physics2D->OnLoaded(0);
    // The clock's first frame after a reset is a fixed step of its own.
    Frame(0.02);
}

// The base scene goes first, while the managers are still in the table. Each table slot is then
// cleared before its manager is destroyed, so the table never holds a dangling pointer.
void MenuScene::TearDown()
{
    FlowScene::TearDown();
    game::MenuLinks::Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
    DestroyObjectUnchecked(m_Physics2D);
    SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
    DestroyObjectUnchecked(m_Physics);
    SetTouchSource(nullptr);
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DestroyObjectUnchecked(m_Input);
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DestroyObjectUnchecked(m_Clock);
    SetTimeManagerClock(nullptr);
    m_Screen.reset();
}

void MenuScene::SetScreen(int32_t width, int32_t height)
{
    // Destroys the old screen first; assigning alone would construct the new one while the old one
    // still lived.
    m_Screen.reset();
    m_Screen = std::make_unique<ScopedTestScreen>(width, height);
}

void MenuScene::MouseAt(float x, float y)
{
    m_Input->SetMousePosition(Vector2f(x, y));
}

void MenuScene::MouseButton(bool down)
{
    m_Input->SetKeyState(kMenuMouseButton0, down);
}

void MenuScene::Touch(int32_t finger, int32_t phase, float x, float y, float dx, float dy)
{
    TavroEngine::Touch touch{};
    touch.m_FingerId = finger;
    touch.m_Position = TavroEngine::Vector2(x, y);
    touch.m_PositionDelta = TavroEngine::Vector2(dx, dy);
    touch.m_Phase = phase;
    // One record per finger: a known finger is overwritten in place and keeps its index. An ended
    // touch also stays until ClearTouches, and the delta is what the caller passes, not the
    // distance from the last position.
    for (TavroEngine::Touch& known : m_Touches.touches)
        if (known.m_FingerId == finger)
        {
            known = touch;
            return;
        }
    m_Touches.touches.push_back(touch);
}

TavroEngine::GameObject* MenuScene::Drawn(const char* name, TavroEngine::GameObject* parent)
{
    TavroEngine::GameObject* made = MakeGameObject(name, parent);
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    return made;
}

game::px2dFontData* MenuScene::MakeFont(float step, float texel)
{
    using TavroEngine::Vector3;
    auto* font = MakeGameObject("Font")->AddComponent<game::px2dFontData>();
    font->lineAdvance = step;
    font->pixelUnit = TavroEngine::Vector2(texel, texel);
    font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
    for (int i = 0; i < 128; ++i)
    {
        auto* glyph = pravik::New<game::px2dGlyph>();
        glyph->cornerB = Vector3(step, step, 0);
        // Each glyph takes an equal strip of the texture's width: glyph 64 runs from 0.5 to
        // 65/128.
        glyph->texA = Vector3(float(i) / 128, 0, 0);
        glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
        glyph->stepX = step;
        font->glyphTable->Data()[i] = glyph;
    }
    return font;
}

void MenuScene::SetFontAndCommit(game::px2dTextMesh* text, game::px2dFontData* font)
{
    text->SetFont(font);
    game::px2dCommitQueue::CommitAll();
}

void MenuScene::SetTimeScale(float scale)
{
    m_Clock->SetTimeScale(scale);
}

void MenuScene::Frame(double seconds)
{
    // Time advances before the clock's update, so the behaviours run with this frame's time; the
    // input's end of frame comes after them, so they still see the input set for it.
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    m_Calls->Update(kDelayedCallFixedTime);
    GetBehaviourManager().Update();
    m_Input->InputEndOfFrame();
    EndFrame();
}

void MenuScene::RunFor(double seconds, double step)
{
    // Rounds to the nearest whole number of steps: 0.5 s in steps of 0.2 gives int(2.5 + 0.5) = 3
    // frames, 0.6 s in all. Less than half a step runs no frame.
    const int frames = int(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame(step);
}
