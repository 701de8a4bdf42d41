/*
 * Runs the physics kit through its public calls and checks numbers that can be worked out by hand,
 * from the creation of the foundation to a step run on a foreign thread. All tests but the first
 * share the KitTest fixture, whose physics object, scene, allocation counter and error list they
 * read after each action. Actors are built and given shapes first, then added to a scene, then
 * stepped or hit by rays. Actors that a test builds by hand for the fixture's scene are pushed
 * onto m_Owned, while the threaded test releases its own scene and body.
 */
#include <cmath>
#include <mutex>
#include <thread>

#include "tests/platform/physics3d/KitFixture.h"

using namespace physkit;

TEST(KitFoundation, OneFoundationOfTheKitsVersion)
{
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
    // up to the next 16: 17 bytes become 32.
    auto allocate = [](void*, size_t size, const char*, const char*, int) { return std::aligned_alloc(16, (size + 15) / 16 * 16); };
    auto deallocate = [](void*, void* p) { std::free(p); };
    auto report = [](void*, int, const char*, const char*, int) {};
    // A wrong version and a missing deallocate function must each fail without leaving a
    // foundation behind, or the valid call after them would be refused as a second one.
    EXPECT_EQ(CreateFoundation(kKitVersion + 1, {allocate, deallocate, nullptr}, {report, nullptr}), nullptr);
    EXPECT_EQ(CreateFoundation(kKitVersion, {allocate, nullptr, nullptr}, {report, nullptr}), nullptr);
    Foundation* foundation = CreateFoundation(kKitVersion, {allocate, deallocate, nullptr}, {report, nullptr});
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(CreateFoundation(kKitVersion, {allocate, deallocate, nullptr}, {report, nullptr}), nullptr);
    foundation->Release();
    EXPECT_EQ(GetFoundation(), nullptr);
}

TEST_F(KitTest, BulletAllocatesThroughTheFoundation)
{
    int before = m_Allocations.load();
    AddStaticBox({0, 0, 0}, {1, 1, 1});
    EXPECT_GT(m_Allocations.load(), before);
}

TEST_F(KitTest, ErrorsBelowTheLevelAreNotReported)
{
    // The mask has every bit set but the one for invalid parameters, so the refused step of zero
    // length leaves no entry.
    m_Foundation->SetErrorLevel(~uint32_t(kErrorInvalidParameter));
    m_Scene->Simulate(0, nullptr);
    EXPECT_TRUE(m_Errors.empty());
    m_Foundation->SetErrorLevel(0xFFFFFFFFu);
    m_Scene->Simulate(-1, nullptr);
    // Exactly one entry also shows that the error masked out earlier was dropped and not kept for
    // later.
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].substr(0, 2), "4:");
}

TEST_F(KitTest, MaterialZeroIsTheDefaultAndRestitutionIsClamped)
{
    ASSERT_EQ(m_Physics->GetNbMaterials(), 1u);
    Material* material = m_Physics->CreateMaterial(0.6f, 0.6f, 1.5f);
    EXPECT_EQ(material->GetRestitution(), 1.0f);
    material->SetRestitution(-0.2f);
    EXPECT_EQ(material->GetRestitution(), 0.0f);
    Material* list[4];
    // The return value is the number of entries written, here 2 with room for 4, and the default
    // material comes first.
    ASSERT_EQ(m_Physics->GetMaterials(list, 4), 2u);
    EXPECT_EQ(list[0], m_Physics->GetDefaultMaterial());
    EXPECT_EQ(list[1], material);
    material->Release();
    EXPECT_EQ(m_Physics->GetNbMaterials(), 1u);
}

TEST_F(KitTest, TheHigherCombineModeDecides)
{
    // With 0.2 and 0.8 each mode gives a different result: average 0.5, minimum 0.2, product 0.16,
    // maximum 0.8. The value therefore tells which mode won, and the winner stands on either side,
    // so the order of the two materials must not matter.
    struct Row
    {
        int modeA, modeB;
        float expected;
    } rows[] = {{kCombineAverage, kCombineAverage, 0.5f},
                {kCombineMin, kCombineAverage, 0.2f},
                {kCombineAverage, kCombineMultiply, 0.16f},
                {kCombineMax, kCombineMin, 0.8f}};
    for (const Row& row : rows)
        EXPECT_NEAR(Material::Combine(0.2f, row.modeA, 0.8f, row.modeB), row.expected, 1e-6f) << row.modeA << row.modeB;
}

TEST_F(KitTest, MaterialsStopAtTheLimit)
{
    std::vector<Material*> made;
    // Counting starts at 1 because the default material already takes one place.
    for (uint32_t i = 1; i < Physics::kMaxMaterials; ++i)
        made.push_back(m_Physics->CreateMaterial(0.5f, 0.5f, 0));
    EXPECT_NE(made.back(), nullptr);
    EXPECT_EQ(m_Physics->CreateMaterial(0.5f, 0.5f, 0), nullptr);
    // Releasing one material must give its place back, so the next creation succeeds again.
    made.back()->Release();
    EXPECT_NE(m_Physics->CreateMaterial(0.5f, 0.5f, 0), nullptr);
}

TEST_F(KitTest, ABoxComesToRestOnAStaticBox)
{
    // The top of the static box lies at y = 0, so a box of half height 0.5 comes to rest with its
    // centre at 0.5 after falling 1.5.
    AddStaticBox({0, -0.5f, 0}, {5, 0.5f, 5});
    RigidDynamic* box = AddDynamic({0, 2, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_NEAR(box->GetGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_NEAR(box->GetLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(KitTest, ACapsuleLiesAlongItsXAxis)
{
    // With radius 0.5 and half length 1 the capsule reaches 1.5 along x but 0.5 along z. A ray at
    // 1.3 therefore hits on the x axis and misses on the z axis.
    RigidStatic* actor = m_Physics->CreateRigidStatic(Pose{});
    actor->CreateShape(Geometry::Capsule(0.5f, 1.0f), nullptr, kShapeSceneQuery);
    m_Scene->AddActor(*actor);
    m_Owned.push_back(actor);
    RaycastCallback hits(nullptr, 0);
    EXPECT_TRUE(m_Scene->Raycast({1.3f, 5, 0}, {0, -1, 0}, 10, hits, kHitNormal, QueryFilterData(), nullptr));
    EXPECT_FALSE(m_Scene->Raycast({0, 5, 1.3f}, {0, -1, 0}, 10, hits, kHitNormal, QueryFilterData(), nullptr));
}

TEST_F(KitTest, MassFollowsTheShapesAndShiftsTheCompound)
{
    RigidDynamic* body = m_Physics->CreateRigidDynamic(Pose{{}, {10, 0, 0}});
    Shape* a = body->CreateShape(Geometry::Sphere(0.5f), nullptr, kShapeSimulation | kShapeSceneQuery);
    Shape* b = body->CreateShape(Geometry::Sphere(0.5f), nullptr, kShapeSimulation | kShapeSceneQuery);
    b->SetLocalPose(Pose{{}, {2, 0, 0}});
    // A trigger adds no mass.
    body->CreateShape(Geometry::Sphere(3), nullptr, kShapeTrigger);
    // This comes after the shapes are made and placed, since mass and inertia are worked out from
    // the shapes as they stand. A mass of 2 over two equal spheres at x = 0 and x = 2 puts the
    // centre of mass at x = 1.
    ASSERT_TRUE(SetMassAndUpdateInertia(*body, 2, nullptr, true));
    m_Scene->AddActor(*body);
    m_Owned.push_back(body);
    EXPECT_NEAR(body->GetCMassLocalPose().p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->GetGlobalPose().p.x, 10.0f, 1e-5f) << "the actor keeps its pose";
    EXPECT_NEAR(a->GetWorldPose().p.x, 10.0f, 1e-5f);
    Vec3 inertia = body->GetMassSpaceInertiaTensor();
    // Each sphere has mass 1 and inertia 0.4 * 1 * 0.25 = 0.1 about its centre, so the pair has
    // 0.2 about the line through them. Across that line each sphere adds mass times squared
    // distance, 1 * 1, which gives 2.2.
    float axial = 2 * 0.4f * 0.25f;
    float across = axial + 2 * 1.0f;
    float values[3] = {inertia.x, inertia.y, inertia.z};
    // Sorting makes the check independent of the order in which the principal axes are reported.
    std::sort(values, values + 3);
    EXPECT_NEAR(values[0], axial, 1e-4f);
    EXPECT_NEAR(values[2], across, 1e-4f);
    // The ray finds the second sphere where its local pose puts it.
    RaycastCallback hits(nullptr, 0);
    // The second sphere is at x = 12 with its top at y = 0.5, so a ray from y = 5 travels 4.5. The
    // trigger of radius 3 also reaches over x = 12, up to about 2.24, and would be hit first if
    // rays saw it.
    ASSERT_TRUE(m_Scene->Raycast({12, 5, 0}, {0, -1, 0}, 10, hits, kHitNormal, QueryFilterData(), nullptr));
    EXPECT_EQ(hits.block.shape, b);
    EXPECT_NEAR(hits.block.distance, 4.5f, 1e-3f);
}

TEST_F(KitTest, AZeroInertiaComponentStopsTurningAboutThatAxis)
{
    RigidDynamic* body = AddDynamic({0, 0, 0}, Geometry::Box({1, 0.5f, 0.5f}));
    body->SetRigidBodyFlag(kRigidBodyDisableGravity, true);
    body->SetMassSpaceInertiaTensor(Vec3{0, 0, 0});
    body->SetAngularVelocity(Vec3{0, 0, 0});
    // A glancing hit would spin a free body.
    RigidDynamic* ball = AddDynamic({0.8f, 3, 0}, Geometry::Sphere(0.25f));
    // Without gravity the ball keeps its speed of 20 and closes the gap of 2.25 in about 0.11 s,
    // well off the centre of the box.
    ball->SetRigidBodyFlag(kRigidBodyDisableGravity, true);
    ball->SetLinearVelocity(Vec3{0, -20, 0});
    for (int i = 0; i < 20; ++i)
        Step();
    Vec3 w = body->GetAngularVelocity();
    EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 0.0f, 1e-5f);
}

TEST_F(KitTest, ForceModes)
{
    RigidDynamic* body = AddDynamic({0, 0, 0}, Geometry::Sphere(0.5f), 4);
    body->SetRigidBodyFlag(kRigidBodyDisableGravity, true);
    body->SetLinearDamping(0);
    // Impulse and velocity change act at once, so both are read without a step: 4 / 4 gives 1,
    // then 1 is added whatever the mass. A force needs the step to act: 8 / 4 * 0.5 gives 1.
    // Damping is zero so that the step takes nothing away.
    body->AddForce(Vec3{4, 0, 0}, kImpulse);
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-6f);
    body->AddForce(Vec3{1, 0, 0}, kVelocityChange);
    EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f, 1e-6f);
    body->AddForce(Vec3{0, 8, 0}, kForce);
    Step(0.5f);
    EXPECT_NEAR(body->GetLinearVelocity().y, 1.0f, 1e-5f) << "force 8 on mass 4 for 0.5 s";
}

TEST_F(KitTest, AKinematicBodyMovesToItsTarget)
{
    RigidDynamic* body = AddDynamic({0, 0, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    body->SetRigidBodyFlag(kRigidBodyKinematic, true);
    body->SetKinematicTarget(Pose{{}, {1, 0, 0}});
    Step(0.1f);
    EXPECT_NEAR(body->GetGlobalPose().p.x, 1.0f, 1e-5f);
    Pose target;
    EXPECT_FALSE(body->GetKinematicTarget(target)) << "the step uses the target up";
    Step(0.1f);
    EXPECT_NEAR(body->GetGlobalPose().p.x, 1.0f, 1e-5f) << "no target: it stays";
}

TEST_F(KitTest, AStepRunsOnAnotherThread)
{
    struct ThreadDispatcher : CpuDispatcher
    {
        // The step submits the completion task from its own thread.
        void SubmitTask(Task& task) override
        {
            // Tasks can be submitted from the test thread and from a running step, so the list of
            // threads is guarded.
            std::lock_guard<std::mutex> lock(mutex);
            threads.emplace_back([&task] {
                task.Run();
                task.Release();
            });
        }
        uint32_t GetWorkerCount() const override { return 1; }
        std::mutex mutex;
        std::vector<std::thread> threads;
    } dispatcher;
    SceneDesc desc;
    desc.cpuDispatcher = &dispatcher;
    Scene* scene = m_Physics->CreateScene(desc);
    RigidDynamic* body = m_Physics->CreateRigidDynamic(Pose{});
    body->CreateShape(Geometry::Sphere(0.5f), nullptr, kShapeSimulation);
    scene->AddActor(*body);
    CompletionTask completion;
    // The task is prepared before Simulate receives it, and the test gives up its own reference
    // after that.
    completion.Prepare(&dispatcher);
    ASSERT_TRUE(scene->Simulate(0.5f, &completion));
    completion.RemoveReference();
    ASSERT_TRUE(scene->FetchResults(true));
    // FetchResults waits for the step, but the completion task runs on a thread of its own and may
    // still be busy.
    while (!completion.done.load())
        std::this_thread::yield();
    // The completion task has already been submitted by now, so holding the lock while joining
    // does not hold it up. Destroying a std::thread that was not joined would end the program.
    std::lock_guard<std::mutex> lock(dispatcher.mutex);
    for (std::thread& thread : dispatcher.threads)
        thread.join();
    EXPECT_TRUE(completion.done.load());
    EXPECT_LT(body->GetGlobalPose().p.y, -1.0f);
    body->Release();
    scene->Release();
}
