// The graphic raycaster of a world-space canvas seen through a camera, with
// real 3-D and 2-D physics objects in the way: which blocker kinds hide a
// graphic, the nearer of a 3-D and a 2-D blocker deciding when both count.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace GraphicBlockingTests
{

// Adds nothing to Graphic; it is the one target on the canvas, so the number of hits is 1 when it
// is reached and 0 when it is hidden or missed.
class Board final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(Board, TavroEngine::UI::Graphic)
};
PRAVIK_DEFINE_CLASS(Board, {.image = "Tests.dll", .nameSpace = "GraphicBlockingTests", .name = "Board"});

namespace
{
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::EventSystems::EventSystem;
using TavroEngine::EventSystems::PointerData;
using TavroEngine::UI::GraphicRaycaster;
using TavroEngine::UI::RaycastBlocking;

// Goes from a native object to its scripting wrapper and casts that to the managed type, so that a
// native camera can be compared with the one the raycaster reports.
template <class T> T* Managed(::Object& native)
{
    return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
}

// An 800 x 600 screen; a camera at z -10 looking along +z; a world-space
// canvas at z 0 holding one 100 x 100 board; the pointer right of centre, so
// its ray leans towards +x: it meets the board about 10.7 along, a 3-D box
// at z -5 about 5.4 along, and (cast flat from the camera's x, y towards +x)
// a 2-D box 45 along.
class GraphicBlocking : public SceneTest
{
protected:
    // The order matters: screen and graphics device, then the physics managers, then the
    // colliders, and last the canvas with its board, which refers to the camera made before it.
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Screen = std::make_unique<ScopedTestScreen>(800, 600);
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        // Each manager is entered in the table before OnLoaded runs, so it can already be found
        // there while it loads.
        SetManagerPtrInTable(kManagerPhysicsManager, m_Physics);
        m_Physics->OnLoaded(0);
        m_Physics2D =
            dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
        m_Physics2D->Reset();
        SetManagerPtrInTable(kManagerPhysics2DSettings, m_Physics2D);
        m_Physics2D->OnLoaded(0);

        m_Eye = CreateGameObject("eye", "Transform", "Camera", nullptr);
        m_Eye->FindTransform()->SetPosition(Vector3f(0, 0, -10));
        EngineString error;
        m_Box = CreateGameObject("box", "Transform", nullptr);
        m_Box->FindTransform()->SetPosition(Vector3f(0, 0, -5));
        auto* box = static_cast<BoxCollider*>(
            AddComponentWithRequirements(*m_Box, BoxCollider::kClassID, nullptr, error));
        ASSERT_NE(box, nullptr) << error.c_str();
        // The ray is less than 2 units off centre where it meets this box, so a width of 20 covers
        // it with plenty to spare.
        box->SetSize(Vector3f(20, 20, 1));
        m_Flat = CreateGameObject("flat", "Transform", nullptr);
        m_Flat->FindTransform()->SetPosition(Vector3f(50, 0, 0));
        auto* flat = static_cast<BoxCollider2D*>(
            AddComponentWithRequirements(*m_Flat, BoxCollider2D::kClassID, nullptr, error));
        ASSERT_NE(flat, nullptr) << error.c_str();
        // The box is 10 wide around x 50, so its near edge is at 50 - 5 = 45, far beyond the board
        // at about 10.7.
        flat->SetSize(Vector2f(10, 10));

        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        m_CanvasObject = pravik::New<TavroEngine::GameObject>(System::String::New("canvas"), types);
        auto* canvas = m_CanvasObject->AddComponent<TavroEngine::Canvas>();
        // The managed canvas wraps a native one; the render mode and the camera are set on the
        // native object directly.
        auto* native = static_cast<::UI::Canvas*>(canvas->GetCachedPtr().m_value);
        native->SetRenderMode(::UI::kWorldSpace);
        native->SetCamera(m_Eye->QueryComponent<::Camera>());
        m_Raycaster = m_CanvasObject->AddComponent<GraphicRaycaster>();
        auto* boardObject = pravik::New<TavroEngine::GameObject>(System::String::New("board"), types);
        boardObject->get_transform()->SetParent(m_CanvasObject->get_transform(), false);
        // The ray meets the board's plane within 4 units of its centre, well inside a square of
        // 100 x 100.
        pravik::As<RectTransform>(boardObject->get_transform())->set_sizeDelta(Vector2(100, 100));
        m_Board = boardObject->AddComponent<Board>();
        ::UI::UpdateCanvasRectTransforms();
        ::UI::UpdateCanvases();
        // The canvas update can leave jobs running, so each canvas is waited for before a test
        // casts against it.
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* each : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*each);

        m_Pointer = pravik::New<PointerData>(nullptr);
        // The middle of the screen is (400, 300), so this point is halfway from the centre to the
        // right edge and level with the centre; the ray leans to +x only.
        m_Pointer->set_pointerPosition(Vector2(600, 300));
        m_Results = pravik::New<EventSystem::RaycastList>();
    }
    void TearDown() override
    {
        // The canvas goes first, while the camera it refers to still exists.
        if (Object::op_Implicit(m_CanvasObject))
            Object::DestroyImmediate(m_CanvasObject);
        for (::GameObject* gameObject : {m_Eye, m_Box, m_Flat})
            if (gameObject != nullptr && FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        // The table entry is cleared before the manager is destroyed, so that nothing can look up
        // a manager that is gone. The same order is used for the 3-D one below.
        SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
        DestroyObjectWithChecks(m_Physics2D, true);
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Physics, true);
        // The scope that made the device current ends before the device itself is deleted.
        delete m_Current;
        delete m_Device;
        m_Screen.reset();
        SceneTest::TearDown();
    }
    // Casts once with the given blocker kinds and returns the number of graphics hit. The list is
    // cleared first, so the count belongs to this cast alone, and m_Results keeps the hits for the
    // caller to inspect.
    int32_t Hits(RaycastBlocking kind)
    {
        m_Raycaster->set_blockingKind(kind);
        m_Results->Clear();
        try
        {
            m_Raycaster->Raycast(m_Pointer, m_Results);
        }
        catch (const pravik::ManagedException& failure)
        {
            // A managed exception becomes a test failure with its own text, and the method still
            // returns the count reached so far.
            ADD_FAILURE() << failure.Get()->ToString()->ToUtf8();
        }
        return m_Results->get_Count();
    }

    std::unique_ptr<ScopedTestScreen> m_Screen;
    ScopedGraphicsCaps m_Caps;
    // Held by raw pointer and deleted in TearDown, so that the current-device scope and the device
    // end in a fixed order.
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    PhysicsManager* m_Physics = nullptr;
    Physics2DSettings* m_Physics2D = nullptr;
    ::GameObject* m_Eye = nullptr;
    ::GameObject* m_Box = nullptr;
    ::GameObject* m_Flat = nullptr;
    TavroEngine::GameObject* m_CanvasObject = nullptr;
    GraphicRaycaster* m_Raycaster = nullptr;
    Board* m_Board = nullptr;
    PointerData* m_Pointer = nullptr;
    EventSystem::RaycastList* m_Results = nullptr;
};

TEST_F(GraphicBlocking, TheNearerBlockerDecidesWhenBothKindsCount)
{
    // If the raycaster used another camera, or none, the distances worked out for this scene would
    // not apply, so the test stops here.
    ASSERT_EQ(m_Raycaster->EventCamera(), Managed<TavroEngine::Camera>(*m_Eye->QueryComponent<::Camera>()));
    // The baseline: with no blocker kind counted the ray reaches the board, so a later 0 can only
    // come from blocking.
    ASSERT_EQ(Hits(RaycastBlocking::NoBlocking), 1);
    const float distance = m_Results->get_Item(0).hitDistance;
    // The board lies 10 straight ahead, and the leaning ray needs about 10.7 to reach it.
    EXPECT_GT(distance, 10.0f);
    EXPECT_LT(distance, 12.0f);
    EXPECT_EQ(Hits(RaycastBlocking::Solid3D), 0) << "the box in front hides the board";
    EXPECT_EQ(Hits(RaycastBlocking::Flat2D), 1) << "the flat box lies beyond the board";
    // The 3-D box is about 5 along and the 2-D one 45, with the board at 10.7. The smaller
    // distance has to decide; if the 2-D result replaced the 3-D one, 45 would lie beyond the
    // board and the answer would wrongly be 1.
    EXPECT_EQ(Hits(RaycastBlocking::AllBlocking), 0) << "the flat box beyond must not undo the box in front";

    // A mask of 0 selects no layer, so the box in front no longer counts although both kinds are
    // still asked for.
    m_Raycaster->set_blockingMask(0);
    EXPECT_EQ(Hits(RaycastBlocking::AllBlocking), 1) << "no layer can block";
}

// A ray that runs inside the board's plane meets it nowhere: no hit, and
// never one at a distance that is not a number.
TEST_F(GraphicBlocking, ARayAlongTheBoardsPlaneHitsNothing)
{
    // With back-face skipping on, the turned board could be dropped for the way it faces, and the
    // distance calculation would not be reached.
    m_Raycaster->set_skipBackFacing(false);
    // At the screen's centre the ray runs straight along z through x 0, y 0, which is the line the
    // turned board's plane will contain.
    m_Pointer->set_pointerPosition(Vector2(400, 300));
    // Hitting the board before it is turned shows that the 0 below comes from the turn and not
    // from a missed aim.
    ASSERT_EQ(Hits(RaycastBlocking::NoBlocking), 1);
    // Turned by 90 degrees about y, the board lies in the plane x = 0. The ray starts in that
    // plane and stays in it, so the usual plane distance becomes 0 / 0, which is not a number.
    m_Board->get_transform()->set_localEulerAngles(TavroEngine::Vector3(0, 90, 0));
    EXPECT_EQ(Hits(RaycastBlocking::NoBlocking), 0);
    for (int32_t i = 0; i < m_Results->get_Count(); ++i)
        EXPECT_FALSE(std::isnan(m_Results->get_Item(i).hitDistance));
}

} // namespace
} // namespace GraphicBlockingTests
