// Mouse events on the real bridge: a camera over a 3-D collider, the input
// manager's pointer and button 0, and a script on the collider's object that
// keeps the messages it hears, sent by the engine's per-frame call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/SendMouseEvents.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/SettingsPlatform.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace MouseEventTests
{

// Keeps the names of the mouse messages its object hears, in order.
class MouseListener final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MouseListener, TavroEngine::PravikBehaviour)
public:
    void OnMousePressed() { heard.push_back("pressed"); }
    void OnMouseDragged() { heard.push_back("dragged"); }
    void OnMouseClicked() { heard.push_back("clicked"); }
    void OnMouseReleased() { heard.push_back("released"); }
    void OnMouseEntered() { heard.push_back("entered"); }
    void OnMouseHovering() { heard.push_back("hovering"); }
    void OnMouseExited() { heard.push_back("exited"); }

    // Read and emptied by the test.
    static std::vector<std::string> heard;
};
std::vector<std::string> MouseListener::heard;
namespace
{
pravik::MethodInfo kListenerMethods[] = {
    PRAVIK_METHOD(MouseListener, OnMousePressed, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseDragged, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseClicked, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseReleased, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseEntered, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseHovering, pravik::kMethodPrivate),
    PRAVIK_METHOD(MouseListener, OnMouseExited, pravik::kMethodPrivate),
};
} // namespace
PRAVIK_DEFINE_CLASS(MouseListener, {.image = "Tests.dll",
                                    .nameSpace = "MouseEventTests",
                                    .name = "MouseListener",
                                    .methods = kListenerMethods});

namespace
{
// A GUI element over the screen's lower-left corner. It takes the ID of a
// Behaviour class this program does not otherwise use: the canvas's, whose
// UI library sits above the player (the flare layer and the network view are
// the player's own now).
class CornerElement final : public GUIElement
{
    DECLARE_OBJECT_CLASS(CornerElement, GUIElement, 223)
public:
    CornerElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void RenderGUIElement(const Rectf&) override {}
    Rectf GetScreenRect(const Rectf&) override { return Rectf(0, 0, 100, 100); }
};
} // namespace
IMPLEMENT_STAND_IN_CLASS(CornerElement, nullptr, nullptr, nullptr)

namespace
{
using Heard = std::vector<std::string>;
constexpr int32_t kMouse0 = 323;

class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
};
class FixedScreenPlatform final : public ISettingsPlatform
{
public:
    ScreenManager* CreateScreenManager() override { return TavroNew<FixedScreen>(kMemManager); }
};

// A 640 x 480 screen, a camera at the origin looking along +z, and a box
// with a listener straight ahead; the pointer starts off the box.
class MouseEvents : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SetSettingsPlatform(&m_Platform);
        CreateScreenManager();
        m_Input = dynamic_object_cast<InputManager>(CreateObjectOfClass(InputManager::kClassID));
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        SetManagerPtrInTable(kManagerPhysicsManager, m_Physics);
        m_Physics->OnLoaded(0);

        m_Eye = CreateGameObject("eye", "Transform", "Camera", nullptr);
        m_Box = CreateGameObject("box", "Transform", nullptr);
        m_Box->FindTransform()->SetPosition(Vector3f(0, 0, 5));
        EngineString error;
        ASSERT_NE(AddComponentWithRequirements(*m_Box, BoxCollider::kClassID, nullptr, error), nullptr);
        Managed<TavroEngine::GameObject>(*m_Box)->AddComponent(pravik::Typeof<MouseListener>());
        MouseListener::heard.clear();
        PointAt(kOff);
    }
    void TearDown() override
    {
        for (::GameObject* gameObject : {m_Eye, m_Box})
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Physics, true);
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectWithChecks(m_Input, true);
        ReleaseScreenManager();
        SetSettingsPlatform(nullptr);
        SceneTest::TearDown();
    }

    template <class T> static T* Managed(::Object& native)
    {
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
    }
    void PointAt(const Vector2f& position) { m_Input->SetMousePosition(position); }
    void Button(bool pressed) { m_Input->SetKeyState(kMouse0, pressed); }
    // One frame of mouse events as the player loop sends them; returns what
    // the box's script heard.
    Heard Frame()
    {
        MouseListener::heard.clear();
        ScriptingInvocation invocation(GetEngineScriptingClassTable().sendMouseEventsDoSendMouseEvents);
        invocation.AddInt(1);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
        m_Input->InputEndOfFrame();
        return MouseListener::heard;
    }
    ::Camera& Eye() { return *m_Eye->QueryComponent<::Camera>(); }

    const Vector2f kOnBox{320, 240};
    const Vector2f kOff{20, 20};
    FixedScreenPlatform m_Platform;
    InputManager* m_Input = nullptr;
    PhysicsManager* m_Physics = nullptr;
    ::GameObject* m_Eye = nullptr;
    ::GameObject* m_Box = nullptr;
};

TEST_F(MouseEvents, APressAndReleaseOverTheColliderClicksAndAReleaseElsewhereOnlyReleases)
{
    ASSERT_TRUE(GetEngineScriptingClassTable().sendMouseEventsDoSendMouseEvents);
    EXPECT_EQ(Frame(), Heard{});
    PointAt(kOnBox);
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));
    Button(true);
    EXPECT_EQ(Frame(), (Heard{"pressed", "hovering"}));
    EXPECT_EQ(Frame(), (Heard{"dragged", "hovering"})) << "held";
    Button(false);
    EXPECT_EQ(Frame(), (Heard{"clicked", "released", "hovering"}));
    EXPECT_EQ(Frame(), (Heard{"hovering"}));

    // Pressed over the box, dragged off it, released elsewhere.
    Button(true);
    EXPECT_EQ(Frame(), (Heard{"pressed", "hovering"}));
    PointAt(kOff);
    EXPECT_EQ(Frame(), (Heard{"dragged", "exited"}));
    Button(false);
    EXPECT_EQ(Frame(), (Heard{"released"}));
    EXPECT_EQ(Frame(), Heard{});
}

// The camera's GUI layer finds the element under the pointer before any
// cast: its object hears the press, the click and the release.
TEST_F(MouseEvents, TheGuiLayersElementUnderThePointerHearsThePressAndRelease)
{
    EngineString error;
    GUILayer* layer =
        static_cast<GUILayer*>(AddComponentWithRequirements(*m_Eye, GUILayer::kClassID, nullptr, error));
    ASSERT_NE(layer, nullptr) << error.c_str();
    ::GameObject* corner = CreateGameObject("corner", "Transform", nullptr);
    auto* element = static_cast<CornerElement*>(
        AddComponentWithRequirements(*corner, CornerElement::kClassID, nullptr, error));
    ASSERT_NE(element, nullptr) << error.c_str();
    Managed<TavroEngine::GameObject>(*corner)->AddComponent(pravik::Typeof<MouseListener>());
    AddGUIElementToRegistry(*element);
    layer->Render();

    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));
    Button(true);
    EXPECT_EQ(Frame(), (Heard{"pressed", "hovering"}));
    Button(false);
    EXPECT_EQ(Frame(), (Heard{"clicked", "released", "hovering"}));
    // Off the element and the box: it leaves.
    PointAt(Vector2f(600, 20));
    EXPECT_EQ(Frame(), (Heard{"exited"}));

    RemoveGUIElementFromRegistry(*element);
    layer->Render();
    DestroyObjectWithChecks(corner, true);
}

TEST_F(MouseEvents, AMovedMouseSkipsTheCastsForOneFrame)
{
    PointAt(kOnBox);
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));
    TavroEngine::SendMouseEvents::SetMouseMoved();
    EXPECT_EQ(Frame(), (Heard{"exited"})) << "every slot empty that frame";
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"})) << "and cast again the next";
}

TEST_F(MouseEvents, CamerasThatMissOrCannotSeeThePointerAddNothing)
{
    PointAt(kOnBox);
    Eye().SetEventMask(0);
    EXPECT_EQ(Frame(), Heard{}) << "no casts without an event mask";
    Eye().SetEventMask(~0u);
    Eye().SetCullingMask(~0u & ~1u);
    EXPECT_EQ(Frame(), Heard{}) << "the box's layer is not culled by the camera";
    Eye().SetCullingMask(~0u);
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));

    // A second camera later in the list that sees nothing there: one that
    // clears the background hides the hit, one that draws over it keeps it.
    ::GameObject* side = CreateGameObject("side", "Transform", "Camera", nullptr);
    side->FindTransform()->SetPosition(Vector3f(50, 0, 0));
    ::Camera& sideCamera = *side->QueryComponent<::Camera>();
    sideCamera.SetDepth(Eye().GetDepth() + 1);
    sideCamera.SetClearFlags(3);
    EXPECT_EQ(Frame(), (Heard{"hovering"})) << "a camera that draws over the first keeps its hit";
    sideCamera.SetClearFlags(2);
    EXPECT_EQ(Frame(), (Heard{"exited"})) << "a camera that clears replaces it with nothing";
    DestroyObjectWithChecks(side, true);
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));

    // The pointer outside every camera's pixels: nothing is hit.
    PointAt(Vector2f(640, 240));
    EXPECT_EQ(Frame(), (Heard{"exited"})) << "the rectangle is half open";
}

TEST_F(MouseEvents, ADestroyedTargetHearsNothingAndTheNextLiveHitEnters)
{
    PointAt(kOnBox);
    Button(true);
    EXPECT_EQ(Frame(), (Heard{"pressed", "entered", "hovering"})) << "the press comes before the enter";
    DestroyObjectWithChecks(m_Box, true);
    Button(false);
    EXPECT_EQ(Frame(), Heard{}) << "no release and no exit to a destroyed object";

    m_Box = CreateGameObject("box", "Transform", nullptr);
    m_Box->FindTransform()->SetPosition(Vector3f(0, 0, 5));
    EngineString error;
    ASSERT_NE(AddComponentWithRequirements(*m_Box, BoxCollider::kClassID, nullptr, error), nullptr);
    Managed<TavroEngine::GameObject>(*m_Box)->AddComponent(pravik::Typeof<MouseListener>());
    EXPECT_EQ(Frame(), (Heard{"entered", "hovering"}));
}

} // namespace
} // namespace MouseEventTests
