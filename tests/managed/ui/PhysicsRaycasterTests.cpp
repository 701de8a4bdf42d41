// The physics raycasters on real 3-D and 2-D physics scenes: the pointer's
// ray through their camera, 3-D hits nearest first with growing arrival
// indices, the camera's culling mask narrowing the event mask, 2-D hits in
// the physics engine's order sorted like their first renderer, and no camera
// at all contributing nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PhysicsRaycaster.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"

namespace PhysicsRaycasterTests
{
namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::EventSystems::EventSystem;
using TavroEngine::EventSystems::Physics2DRaycaster;
using TavroEngine::EventSystems::PhysicsRaycaster;
using TavroEngine::EventSystems::PointerData;

// Goes from a native object to its managed wrapper. T has to name the managed class that wraps
// this kind of native object; the reinterpret_cast just restores the pointer type that Cast
// expects.
template <class T> T* Managed(::Object& native)
{
    return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
}

// A layer number, not a mask. The culling mask needs it shifted: 1 << 8 is bit 256.
constexpr uint32_t kHiddenLayer = 8;

// An 800 x 600 screen and a raycaster's camera at z -10 looking along +z;
// the pointer at the screen's centre, so the ray runs down the z axis.
class PhysicsRaycasters : public SceneTest
{
protected:
    // The base scene comes first because everything else is built on it. Each physics manager is
    // put in the manager table before its OnLoaded runs, and the 2-D settings are reset before
    // either step.
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Screen = std::make_unique<ScopedTestScreen>(800, 600);
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        SetManagerPtrInTable(kManagerPhysicsManager, m_Physics);
        m_Physics->OnLoaded(0);
        m_Physics2D =
            dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
        m_Physics2D->Reset();
        SetManagerPtrInTable(kManagerPhysics2DSettings, m_Physics2D);
        m_Physics2D->OnLoaded(0);

        // The pointer gets no event system, since these tests read nothing but its position. (400,
        // 300) is half of the 800 x 600 test screen, so a change of the screen size has to change
        // this too.
        m_Pointer = pravik::New<PointerData>(nullptr);
        m_Pointer->set_pointerPosition(Vector2(400, 300));
        m_Results = pravik::New<EventSystem::RaycastList>();
    }
    // Undoes SetUp from the top down: scene objects go while their physics managers still exist,
    // then each manager leaves the table before it is destroyed, so the table never holds a
    // pointer to a dead manager. The base scene goes last.
    void TearDown() override
    {
        // op_Implicit is false for an object that has already been destroyed, so a test may
        // destroy a managed object itself without a second destroy here.
        for (TavroEngine::GameObject* made : m_Managed)
            if (Object::op_Implicit(made))
                Object::DestroyImmediate(made);
        for (::GameObject* gameObject : m_Native)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
        DestroyObjectWithChecks(m_Physics2D, true);
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Physics, true);
        m_Screen.reset();
        SceneTest::TearDown();
    }

    // The raycaster requires a camera, so AddComponent puts one on the same object, and tests
    // reach it through EventCamera(). The object keeps its default rotation, which is what makes
    // the camera look along +z.
    template <class R> R* MakeRaycaster()
    {
        auto* eye = pravik::New<TavroEngine::GameObject>(System::String::New("eye"));
        m_Managed.push_back(eye);
        eye->get_transform()->set_position(Vector3(0, 0, -10));
        return eye->AddComponent<R>();
    }
    ::GameObject* Box(const char* name, float z, uint32_t layer = 0)
    {
        ::GameObject* made = Native(name, z, layer);
        EngineString error;
        auto* box = static_cast<BoxCollider*>(
            AddComponentWithRequirements(*made, BoxCollider::kClassID, nullptr, error));
        EXPECT_NE(box, nullptr) << error.c_str();
        // One unit deep, so the face towards the camera lies half a unit before the centre: a box
        // at z 0 is hit at z -0.5. The expected distances in the tests rest on this size.
        box->SetSize(Vector3f(2, 2, 1));
        return made;
    }
    ::GameObject* FlatBox(const char* name, float z, int16_t sortingOrder = -1)
    {
        ::GameObject* made = Native(name, z, 0);
        EngineString error;
        auto* box = static_cast<BoxCollider2D*>(
            AddComponentWithRequirements(*made, BoxCollider2D::kClassID, nullptr, error));
        EXPECT_NE(box, nullptr) << error.c_str();
        box->SetSize(Vector2f(2, 2));
        // The default of -1 means no renderer at all, which differs from a renderer with order 0.
        // Because of this a negative sorting order cannot be asked for here.
        if (sortingOrder >= 0)
        {
            auto* renderer = static_cast<MeshRenderer*>(
                AddComponentWithRequirements(*made, MeshRenderer::kClassID, nullptr, error));
            EXPECT_NE(renderer, nullptr) << error.c_str();
            renderer->SetSortingOrder(sortingOrder);
        }
        return made;
    }
    ::GameObject* Native(const char* name, float z, uint32_t layer)
    {
        ::GameObject* made = CreateGameObject(name, "Transform", nullptr);
        made->FindTransform()->SetPosition(Vector3f(0, 0, z));
        made->SetLayer(layer);
        // Both box helpers create their object through this method, so recording it here is enough
        // for TearDown to find it.
        m_Native.push_back(made);
        return made;
    }
    TavroEngine::GameObject* ManagedOf(::GameObject* native)
    {
        return Managed<TavroEngine::GameObject>(*native);
    }
    // Turns a managed exception into a test failure that carries its text. The failure is not
    // fatal, so the caller's checks on m_Results still run afterwards. Results are added to the
    // list, so a test that casts twice clears it in between.
    void Cast(TavroEngine::EventSystems::RaycasterBase* raycaster)
    {
        try
        {
            raycaster->Raycast(m_Pointer, m_Results);
        }
        catch (const pravik::ManagedException& failure)
        {
            ADD_FAILURE() << failure.Get()->ToString()->ToUtf8();
        }
    }
    // Lists the hit objects in result order, over the whole list and not just the last cast. An
    // entry without an object gives a null.
    std::vector<TavroEngine::GameObject*> HitObjects()
    {
        std::vector<TavroEngine::GameObject*> objects;
        for (int32_t i = 0; i < m_Results->get_Count(); ++i)
            objects.push_back(m_Results->get_Item(i).m_GameObject);
        return objects;
    }

    std::unique_ptr<ScopedTestScreen> m_Screen;
    PhysicsManager* m_Physics = nullptr;
    Physics2DSettings* m_Physics2D = nullptr;
    // Native and managed objects are kept apart because TearDown destroys them through different
    // calls.
    std::vector<::GameObject*> m_Native;
    std::vector<TavroEngine::GameObject*> m_Managed;
    PointerData* m_Pointer = nullptr;
    EventSystem::RaycastList* m_Results = nullptr;
};

TEST_F(PhysicsRaycasters, SolidHitsComeNearestFirstAfterWhatTheListHeldAndTheCameraHidesWhatItDoesNotDraw)
{
    auto* raycaster = MakeRaycaster<PhysicsRaycaster>();
    // Made far to near, so that the physics scene's own order is not already
    // the answer.
    ::GameObject* hidden = Box("hidden", 10, kHiddenLayer);
    ::GameObject* far = Box("far", 5);
    ::GameObject* nearest = Box("near", 0);

    // An empty result placed first shows that the raycaster appends and sorts just its own hits.
    // It appears as the leading null in the expected list below.
    m_Results->Add(TavroEngine::EventSystems::RaycastResult{});
    Cast(raycaster);
    ASSERT_EQ(HitObjects(), (std::vector<TavroEngine::GameObject*>{nullptr, ManagedOf(nearest),
                                                                   ManagedOf(far), ManagedOf(hidden)}));
    // Starts at 1 to pass over the empty result. The first real hit therefore has index 1, not 0.
    for (int32_t i = 1; i < m_Results->get_Count(); ++i)
    {
        const auto& hit = m_Results->get_Item(i);
        EXPECT_EQ(hit.orderIndex, float(i)) << "counted from what the list already held";
        EXPECT_EQ(hit.raycaster, raycaster);
        EXPECT_EQ(hit.pointerScreenPosition, Vector2(400, 300));
        EXPECT_EQ(hit.graphicDepth, 0);
        EXPECT_EQ(hit.sortingOrder, 0);
        EXPECT_NEAR(hit.worldNormal.z, -1.0f, 1e-4f) << "the face turned to the camera";
    }
    // The ray starts on the near plane.
    TavroEngine::Camera* camera = raycaster->EventCamera();
    const float near = camera->get_nearClipPlane();
    // The camera is at z -10 and the front face of the near box at -0.5, which is 9.5 apart; the
    // part before the near plane is not counted. The far box at z 5 has its face at 4.5, hence
    // 14.5.
    EXPECT_NEAR(m_Results->get_Item(1).hitDistance, 9.5f - near, 1e-3f);
    EXPECT_NEAR(m_Results->get_Item(2).hitDistance, 14.5f - near, 1e-3f);
    EXPECT_NEAR(m_Results->get_Item(1).worldPosition.z, -0.5f, 1e-3f);

    // The event mask takes the hidden layer in, the camera leaves it out.
    camera->set_cullingMask(~(1 << kHiddenLayer));
    m_Results->Clear();
    Cast(raycaster);
    EXPECT_EQ(HitObjects(), (std::vector{ManagedOf(nearest), ManagedOf(far)}));

    // Beyond the far clip plane (measured from the near one) nothing is hit.
    camera->set_cullingMask(-1);
    // The ray is far minus near long, here 12. The near box at 9.5 - near is within reach and the
    // far box at 14.5 - near is not. The full culling mask was restored first, so that distance
    // alone drops the hidden box.
    static_cast<::Camera*>(camera->GetCachedPtr().m_value)->SetFar(near + 12.0f);
    m_Results->Clear();
    Cast(raycaster);
    EXPECT_EQ(HitObjects(), (std::vector{ManagedOf(nearest)}));
}

TEST_F(PhysicsRaycasters, FlatHitsKeepTheEnginesOrderAndSortLikeTheirFirstRenderer)
{
    auto* raycaster = MakeRaycaster<Physics2DRaycaster>();
    ::GameObject* drawn = FlatBox("drawn", 0, 7);
    ::GameObject* bare = FlatBox("bare", 5);

    Cast(raycaster);
    TavroEngine::Camera* camera = raycaster->EventCamera();
    // Repeats the query the raycaster is expected to make: the same screen point, a length of far
    // minus near, and -1 for every layer. Its answer serves as the reference order, so the test
    // assumes no order of its own.
    const TavroEngine::Ray ray = camera->ScreenPointToRay(Vector3(400, 300, 0));
    auto* engine = TavroEngine::Physics2D::GetRayIntersectionAll(
        ray, camera->get_farClipPlane() - camera->get_nearClipPlane(), -1);
    ASSERT_EQ(engine->Length(), 2u);
    std::vector<TavroEngine::GameObject*> engineOrder;
    for (uint32_t i = 0; i < engine->Length(); ++i)
        engineOrder.push_back(engine->Data()[i].get_collider()->get_gameObject());
    ASSERT_EQ(HitObjects(), engineOrder) << "no sort of its own";
    for (int32_t i = 0; i < m_Results->get_Count(); ++i)
    {
        const auto& hit = m_Results->get_Item(i);
        // The engine may return the two boxes either way round, so the expected values are picked
        // by object and not by index.
        const bool isDrawn = hit.m_GameObject == ManagedOf(drawn);
        EXPECT_EQ(hit.orderIndex, float(i));
        EXPECT_EQ(hit.sortingOrder, isDrawn ? 7 : 0) << "no renderer: order 0";
        EXPECT_EQ(hit.sortingLayerId, 0);
        // Measured from the camera at z -10 to the transforms at z 0 and 5, giving 10 and 15.
        // Unlike the 3-D distances, the near plane is not subtracted.
        EXPECT_NEAR(hit.hitDistance, isDrawn ? 10.0f : 15.0f, 1e-3f)
            << "from the camera to the hit's transform";
        // A 2-D hit has no depth of its own, so z stays 0 even for the box standing at z 5.
        EXPECT_EQ(hit.worldPosition.z, 0.0f);
        EXPECT_EQ(hit.worldNormal.z, 0.0f);
    }
    (void)bare;
}

TEST_F(PhysicsRaycasters, WithoutAnyCameraNothingIsHitAndTheDepthIsTheLargest)
{
    auto* raycaster = MakeRaycaster<PhysicsRaycaster>();
    // A box in the pointer's path, so that an empty result comes from the missing camera and not
    // from an empty scene.
    Box("near", 0);
    TavroEngine::Camera* own = raycaster->get_gameObject()->GetComponent<TavroEngine::Camera>();
    ASSERT_NE(own, nullptr);
    // Removes the raycaster's own camera. The next check rules out a main camera as a substitute,
    // which leaves EventCamera() with nothing to return.
    Object::DestroyImmediate(own);
    ASSERT_FALSE(Object::op_Implicit(TavroEngine::Camera::get_main())) << "no tagged camera either";
    EXPECT_EQ(raycaster->EventCamera(), nullptr);
    EXPECT_EQ(raycaster->CameraDepthValue(), 16777215);
    // With no culling mask to combine with, the event mask is used alone, and its default is all
    // bits set.
    EXPECT_EQ(raycaster->EffectiveMask(), -1);
    Cast(raycaster);
    EXPECT_EQ(m_Results->get_Count(), 0);
}

} // namespace
} // namespace PhysicsRaycasterTests
