// A 2-D level as the tools write it (game objects with their transforms,
// bodies, colliders of every shape and a material they share) loaded the way
// a scene loads: it builds a working world, and damaged copies of it read,
// build and step without harm.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/LevelFile.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
class Physics2DLevelTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        if (GetPersistentManagerPtr() == nullptr)
        {
            CreatePathNamePersistentManager();
            m_OwnPersistentManager = true;
        }
    }
    void TearDown() override
    {
        if (m_OwnPersistentManager)
            DestroyPersistentManager();
        Physics2DTest::TearDown();
    }

    // Ground, a falling body, a trigger, an edge and an L-shaped polygon, the
    // ground's collider with a material of its own; the live objects are
    // destroyed once written.
    dynamic_array<uint8_t> WriteLevel()
    {
        std::vector<Object*> objects;
        auto keep = [&objects](GameObject& gameObject)
        {
            objects.push_back(&gameObject);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                objects.push_back(gameObject.GetComponentAt(i));
        };
        PhysicsMaterial2D& material = Material(0.7f, 0.1f);
        GameObject& ground = Make("ground");
        Box(ground, Vector2f(10, 1)).SetMaterial(material.GetInstanceID());
        GameObject& falling = Make("falling", Vector3f(0, 5, 0));
        Box(falling, Vector2f(1, 1));
        Add<Rigidbody2D>(falling).SetSleepingMode(Rigidbody2D::kStartAwake);
        GameObject& sensor = Make("sensor", Vector3f(3, 2, 0));
        Add<CircleCollider2D>(sensor).SetIsTrigger(true);
        GameObject& edge = Make("edge", Vector3f(-3, 1, 0));
        Add<EdgeCollider2D>(edge);
        GameObject& polygon = Make("polygon", Vector3f(0, -5, 0));
        const Vector2f l[6] = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1),
                               Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)};
        Add<PolygonCollider2D>(polygon).SetPoints(l, 6);
        for (GameObject* gameObject : {&ground, &falling, &sensor, &edge, &polygon})
            keep(*gameObject);
        objects.push_back(&material);

        dynamic_array<uint8_t> file = WriteLevelOfObjects(objects);
        EXPECT_FALSE(file.empty());
        for (GameObject* gameObject : {&ground, &falling, &sensor, &edge, &polygon})
            DestroyObjectWithChecks(gameObject, true);
        return file;
    }

    // Loads the bytes as a level; the instance IDs of its objects in file order.
    std::vector<int32_t> Load(const dynamic_array<uint8_t>& file)
    {
        m_Path = m_Folder / "level";
        return StoreAndLoadLevel(m_Path, file);
    }
    // Destroys whatever the level made, game objects first, and forgets its path.
    void Unload(const std::vector<int32_t>& ids)
    {
        for (int32_t id : ids)
            if (auto* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(id)))
                DestroyObjectWithChecks(gameObject, true);
        for (int32_t id : ids)
            if (Object* object = FindLiveObjectByInstanceID(id))
                DestroyObjectWithChecks(object, true);
        GetPersistentManager().ForgetInstanceIDsOfPath(m_Path.c_str());
    }
    template <class T> static T* Find(const std::vector<int32_t>& ids, const char* name)
    {
        for (int32_t id : ids)
            if (auto* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(id)))
                if (gameObject->GetName() == std::string(name))
                    return gameObject->QueryComponent<T>();
        return nullptr;
    }

    TemporaryFolder m_Folder;
    std::string m_Path;
    bool m_OwnPersistentManager = false;
};

TEST_F(Physics2DLevelTest, AToolsWrittenLevelLoadsIntoAWorkingWorld)
{
    dynamic_array<uint8_t> level = WriteLevel();
    EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1) << "the written objects are gone";
    std::vector<int32_t> ids = Load(level);
    ASSERT_FALSE(ids.empty());

    Rigidbody2D* body = Find<Rigidbody2D>(ids, "falling");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetBody(), nullptr);
    BoxCollider2D* ground = Find<BoxCollider2D>(ids, "ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetFixtures().size(), 1u);
    EXPECT_EQ(ground->GetShapeBody(), GetGroundBody());
    EXPECT_FLOAT_EQ(ground->GetFixtures()[0]->GetFriction(), 0.7f) << "the material came along";
    EXPECT_TRUE(Find<CircleCollider2D>(ids, "sensor")->GetFixtures()[0]->IsSensor());
    EXPECT_EQ(Find<EdgeCollider2D>(ids, "edge")->GetFixtures().size(), 1u);
    EXPECT_GE(Find<PolygonCollider2D>(ids, "polygon")->GetFixtures().size(), 2u) << "the L is cut in two";

    Step(150);
    EXPECT_NEAR(body->GetGameObjectPtr()->FindTransform()->GetPosition().y, 1.0f, 0.05f);
    Unload(ids);
}

TEST_F(Physics2DLevelTest, DamagedCopiesOfTheLevelReadBuildAndStepWithoutHarm)
{
    dynamic_array<uint8_t> level = WriteLevel();
    int stepped = 0;
    auto open = [&](const uint8_t* bytes, uint64_t size)
    {
        dynamic_array<uint8_t> copy(kMemTempAlloc);
        copy.assign(bytes, bytes + size);
        std::vector<int32_t> ids = Load(copy);
        if (ids.empty())
            return false;
        Step(10);
        ++stepped;
        Unload(ids);
        EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
        EXPECT_EQ(GetGroundBody()->GetFixtureList(), nullptr);
        return true;
    };
    ReportCapture quiet;
    // Each load goes through a file and the loading thread, so the cuts are
    // a spread of 64 rather than every length: short files, and longer ones
    // whose header claims the cut length so that the reader runs past its data.
    uint64_t stride = std::max<uint64_t>(1, level.size() / 64);
    for (uint64_t size = 0; size < level.size(); size += stride)
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        cut.assign(level.data(), level.data() + size);
        EXPECT_FALSE(open(cut.data(), cut.size())) << "cut at " << size;
        if (size < 20)
            continue;
        uint32_t claimed = __builtin_bswap32(uint32_t(size));
        std::memcpy(cut.data() + 4, &claimed, 4);
        open(cut.data(), cut.size());
    }
    std::mt19937 random(20261217);
    EXPECT_GT(OpenBitFlippedCopies(level, open, random, 200), 0);
    EXPECT_GT(stepped, 0);
}
} // namespace
