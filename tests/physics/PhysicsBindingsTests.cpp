#include <cmath>
#include <string>
#include <vector>

#include "runtime/foundation/object/ScriptingTie.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
struct Found
{
    std::vector<std::string> names;
    std::vector<const void*> functions;
};

Found PhysicsBindings()
{
    Found found;
    VisitScriptingBindings(
        [](const ScriptingBindingEntry& entry, void* user)
        {
            auto& out = *static_cast<Found*>(user);
            std::string name = entry.name;
            for (const char* prefix :
                 {"TavroEngine.Physics::", "TavroEngine.Rigidbody::", "TavroEngine.Collider::",
                  "TavroEngine.BoxCollider::", "TavroEngine.SphereCollider::", "TavroEngine.MeshCollider::",
                  "TavroEngine.CapsuleCollider::"})
                if (name.rfind(prefix, 0) == 0)
                {
                    out.names.push_back(name);
                    out.functions.push_back(entry.function);
                }
        },
        &found);
    return found;
}

const void* Function(const Found& found, const std::string& name)
{
    for (size_t i = 0; i < found.names.size(); ++i)
        if (found.names[i] == name)
            return found.functions[i];
    return nullptr;
}

// The managed hit as the natives write it.
struct ScriptHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    float u, v;
    void* collider;
};
} // namespace

TEST_F(PhysicsTest, TheThirtyNativesAreRegisteredInOrder)
{
    Found found = PhysicsBindings();
    ASSERT_EQ(found.names.size(), 30u);
    EXPECT_EQ(found.names[0], "TavroEngine.Physics::INTERNAL_CALL_RaycastAll");
    EXPECT_EQ(found.names[2], "TavroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest");
    EXPECT_EQ(found.names[3], "TavroEngine.Rigidbody::INTERNAL_set_centerOfMass");
    EXPECT_EQ(found.names[9], "TavroEngine.Collider::INTERNAL_CALL_Internal_Raycast");
    EXPECT_EQ(found.names[18], "TavroEngine.MeshCollider::get_sharedMesh");
    EXPECT_EQ(found.names[29], "TavroEngine.CapsuleCollider::set_direction");
}

TEST_F(PhysicsTest, AZeroDirectionRaycastFindsNothingAndClearsTheHit)
{
    StaticBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Found found = PhysicsBindings();
    using Test = bool (*)(const Vector3f*, const Vector3f*, float, int32_t, int32_t);
    using Cast = bool (*)(const Vector3f*, const Vector3f*, ScriptHit*, float, int32_t, int32_t);
    auto test = reinterpret_cast<Test>(
        const_cast<void*>(Function(found, "TavroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest")));
    auto cast = reinterpret_cast<Cast>(
        const_cast<void*>(Function(found, "TavroEngine.Physics::INTERNAL_CALL_Internal_Raycast")));
    ASSERT_NE(test, nullptr);
    ASSERT_NE(cast, nullptr);
    Vector3f origin(0, 10, 0);
    Vector3f down(0, -3, 0); // not unit: the native normalizes it
    Vector3f tiny(0, -1e-6f, 0);
    EXPECT_TRUE(test(&origin, &down, INFINITY, -1, 0));
    EXPECT_FALSE(test(&origin, &tiny, INFINITY, -1, 0));
    ScriptHit hit{};
    hit.collider = &hit;
    EXPECT_FALSE(cast(&origin, &tiny, &hit, INFINITY, -1, 0));
    EXPECT_EQ(hit.collider, nullptr) << "the hit's collider is cleared first";
    Vector3f up(0, 1, 0);
    hit.collider = &hit;
    EXPECT_FALSE(cast(&origin, &up, &hit, INFINITY, -1, 0));
    EXPECT_EQ(hit.collider, nullptr) << "a miss leaves no collider";
}
