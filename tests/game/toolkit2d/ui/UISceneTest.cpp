/*
 * Builds a small engine for the UI tests: a fixed screen, a hand-driven clock, and real input and
 * physics managers placed in the manager table. SetUp creates these and then the UI manager, and
 * TearDown takes them away in reverse once the scene is gone. Tests make cameras, items and labels
 * through the helpers, set the mouse, touches, typed text or axes, and call Frame, which moves
 * time on and lets the behaviours see that input. What the items raise is collected in an ItemLog,
 * and messages sent by name end up in MessageReceiver.
 */
#include "tests/game/toolkit2d/ui/UISceneTest.h"

#include <cstring>

#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/ui/px2dUIClock.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Camera.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"

namespace ui_tests
{

// Seconds on the hand-driven clock. Static so that the clock object, which knows no fixture, can
// read it.
double UISceneTest::s_Now = 0.0;
// Shared by all receivers, so a test can read the messages without holding the component. SetUp
// clears it between tests.
std::vector<std::string> MessageReceiver::received;
pravik::Object* MessageReceiver::lastSender = nullptr;

namespace
{
// Lists the handlers for the runtime, so that a message sent by name, such as the menu's
// "OnChange", can find its method.
pravik::MethodInfo kReceiverMethods[] = {
    PRAVIK_METHOD(MessageReceiver, OnPress, game::kPublicMethod),
    PRAVIK_METHOD(MessageReceiver, OnLift, game::kPublicMethod),
    PRAVIK_METHOD(MessageReceiver, OnClick, game::kPublicMethod),
    PRAVIK_METHOD(MessageReceiver, OnRelease, game::kPublicMethod),
    PRAVIK_METHOD(MessageReceiver, OnChange, game::kPublicMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(MessageReceiver, {.image = game::kGameImage,
                                      .nameSpace = "UITests",
                                      .name = "MessageReceiver",
                                      .methods = kReceiverMethods});

// Puts a space between names but none at the ends, so no messages gives an empty string and
// comparisons need no trimming.
std::string MessageReceiver::Joined()
{
    std::string joined;
    for (const std::string& name : received)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int32_t kMouseButton0 = 323;

double TestClock()
{
    return UISceneTest::s_Now;
}
// Feeds the time manager from s_Now instead of the machine's clock, which makes frame steps exact
// and independent of how fast the test runs.
class TestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TestClock(); }
};
TestClockTime g_TestClockTime;
} // namespace

// Returns false past the last touch and leaves the record untouched. The copy is of raw bytes, so
// the caller's record must have room for a whole TavroEngine::Touch laid out the same way.
bool ScriptedTouches::GetTouch(uint32_t index, void* record)
{
    if (index >= touches.size())
        return false;
    std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
    return true;
}

// The managers must be in the table before Manager() creates the UI manager at the end, since
// components look them up as they run.
void UISceneTest::SetUp()
{
    ToolkitSceneTest::SetUp();
    MessageReceiver::received.clear();
    m_Font = nullptr;
    MessageReceiver::lastSender = nullptr;
    // These statics outlive a test and would otherwise name objects of the scene before.
    game::px2dUIManager::instance = nullptr;
    game::px2dUIManager::RegisteredCameras()->Clear();
    game::px2dUIClock::deltaTime = game::px2dUIClock::kInitialDeltaTime;
    game::px2dUIClock::lastRealTime = 0.0;

    // With the cameras' half-height of 5, 640 pixels cover 10 units: 64 pixels a unit, and 15
    // units across the 960.
    m_Screen = std::make_unique<ScopedTestScreen>(960, 640);
    s_Now = 0.0;
    // The clock is swapped in before the time manager exists, so its first reset already starts
    // from 0.
    SetTimeManagerClock(&g_TestClockTime);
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
    // The scene's manager, there before the first frame as a level has it.
    Manager();
}

// The scene goes first, while its components can still reach the managers. Each table slot is then
// cleared before its manager is destroyed, so no lookup can return a dead one.
void UISceneTest::TearDown()
{
    ToolkitSceneTest::TearDown();
    game::px2dUIManager::instance = nullptr;
    game::px2dUIManager::RegisteredCameras()->Clear();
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

// The camera stands at z -10 looking along +z, so items around z 0 lie between its near and far
// planes and a smaller z is nearer to it. The projection is set before the UI component is added,
// because 2-D picking is refused on a perspective camera.
game::px2dUICamera* UISceneTest::MakeUICamera(const char* name, float depth, game::px2dUIPickMode mode,
                                              int32_t cullingMask)
{
    GameObject* holder = MakeGameObject(name);
    holder->get_transform()->set_position(Vector3(0, 0, -10));
    auto* camera = holder->AddComponent<TavroEngine::Camera>();
    auto* native =
        static_cast<::Camera*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(camera)));
    native->SetOrthographic(true);
    native->SetOrthographicSize(5.0f);
    native->SetNear(0.3f);
    native->SetFar(100.0f);
    native->SetDepth(depth);
    native->SetCullingMask(uint32_t(cullingMask));
    auto* ui = holder->AddComponent<game::px2dUICamera>();
    if (mode != ui->PickMode())
    {
        // Re-registered under the new mode, as a scene stores it.
        ui->set_enabled(false);
        ui->SetPickMode(mode);
        ui->set_enabled(true);
    }
    return ui;
}

// The position is set after parenting and in world space, so callers give scene coordinates
// whatever the parent. The collider is added before the item, so it is already there when the item
// wakes. 3-D boxes are 0.2 deep, reaching 0.1 in front of their position.
game::px2dUIItem* UISceneTest::MakeItem(const char* name, Vector3 position, Vector2 size, GameObject* parent,
                                        bool flat)
{
    GameObject* holder = MakeGameObject(name, parent);
    holder->get_transform()->set_position(position);
    if (flat)
        holder->AddComponent<TavroEngine::BoxCollider2D>()->set_size(size);
    else
        holder->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(size.x, size.y, 0.2f));
    return holder->AddComponent<game::px2dUIItem>();
}

void UISceneTest::MouseAt(float x, float y)
{
    Vector2 at = Screen(x, y);
    m_Input->SetMousePosition(Vector2f(at.x, at.y));
}

void UISceneTest::MouseButton(bool down)
{
    m_Input->SetKeyState(kMouseButton0, down);
}

// A known finger is updated where it stands, so the list keeps the order in which fingers first
// appeared. The record stays from frame to frame, even after an ended phase, until the touches are
// cleared.
void UISceneTest::Touch(int32_t finger, int32_t phase, float x, float y)
{
    TavroEngine::Touch touch{};
    touch.m_FingerId = finger;
    touch.m_Position = Screen(x, y);
    touch.m_Phase = phase;
    for (TavroEngine::Touch& known : m_Touches.touches)
        if (known.m_FingerId == finger)
        {
            known = touch;
            return;
        }
    m_Touches.touches.push_back(touch);
}

// All labels of a test share one font, made on first use; SetUp forgets it because it belongs to
// the scene. Its 128 glyphs are one unit square and advance by one, so a text is as many units
// wide as it has characters.
game::px2dTextMesh* UISceneTest::MakeLabel(const char* name, GameObject* parent)
{
    if (m_Font == nullptr)
    {
        m_Font = MakeGameObject("font")->AddComponent<game::px2dFontData>();
        m_Font->lineAdvance = 2;
        m_Font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
        for (int i = 0; i < 128; ++i)
        {
            auto* glyph = pravik::New<game::px2dGlyph>();
            glyph->cornerB = Vector3(1, 1, 0);
            // Each glyph gets its own strip of the texture, 1/128 wide: glyph 64 runs from 0.5 to
            // 65/128.
            glyph->texA = Vector3(float(i) / 128, 0, 0);
            glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
            glyph->stepX = 1;
            m_Font->glyphTable->Data()[i] = glyph;
        }
    }
    GameObject* holder = sprite_tests::MakeDrawnObject(name);
    if (parent != nullptr)
        holder->get_transform()->set_parent(parent->get_transform());
    auto* label = holder->AddComponent<game::px2dTextMesh>();
    label->SetFont(m_Font);
    // Carries out the queued mesh work now, so the label is returned already built with its font.
    game::px2dCommitQueue::CommitAll();
    return label;
}

void UISceneTest::TypeText(const char* text)
{
    m_Input->SetInputString(EngineString(text));
}

// Every axis of that name is set, since the input manager may list several; one is added if there
// is none. The value is written directly, with no smoothing or dead zone between the test and the
// reader.
void UISceneTest::SetAxis(const char* name, float value)
{
    bool found = false;
    for (InputAxis& axis : m_Input->GetAxes())
        if (std::strcmp(axis.GetName().c_str(), name) == 0)
        {
            axis.value = value;
            found = true;
        }
    if (!found)
    {
        InputAxis axis(name);
        axis.value = value;
        m_Input->GetAxes().push_back(axis);
    }
}

// Scales game time only. s_Now still moves by the full seconds given to Frame, which is how tests
// tell the two apart.
void UISceneTest::SetTimeScale(float scale)
{
    m_Clock->SetTimeScale(scale);
}

// Time moves before the behaviours update, so they see a step of the given seconds. Input is
// closed off after them, because doing it earlier would drop the frame's presses and typed text
// unseen. Deferred destruction is left to EndFrame at the very end.
void UISceneTest::Frame(double seconds)
{
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    GetBehaviourManager().Update();
    m_Input->InputEndOfFrame();
    EndFrame();
}

// The delegates keep a pointer to this log and to the label text, so both must stay in place for
// as long as the item can raise events. The label goes in front of each name: "A." gives
// "A.press".
ItemLog::ItemLog(game::px2dUIItem* item, const char* label)
{
    struct Entry
    {
        ItemLog* log;
        const char* label;
        const char* name;
        void operator()() const { log->events.push_back(std::string(label) + name); }
    };
    item->add_Pressed(pravik::NewDelegate<System::Action>(Entry{this, label, "press"}));
    item->add_Lifted(pravik::NewDelegate<System::Action>(Entry{this, label, "lift"}));
    item->add_Clicked(pravik::NewDelegate<System::Action>(Entry{this, label, "click"}));
    item->add_Released(pravik::NewDelegate<System::Action>(Entry{this, label, "release"}));
    item->add_HoverEntered(pravik::NewDelegate<System::Action>(Entry{this, label, "enter"}));
    item->add_HoverLeft(pravik::NewDelegate<System::Action>(Entry{this, label, "leave"}));
}

std::string ItemLog::Joined() const
{
    std::string joined;
    for (const std::string& event : events)
        joined += (joined.empty() ? "" : " ") + event;
    return joined;
}

} // namespace ui_tests
