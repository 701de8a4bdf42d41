// Transform's managed composition over recording natives: Translate and
// Rotate in both spaces, the rectangle-transform warning and the child
// enumerator that reads the count at every step.
#include <gtest/gtest.h>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Transform.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/Joined.h"

namespace TavroEngine
{
// Only the class matters to the warning: exactly TavroEngine.RectTransform,
// not another transform class.
class StretchedRect final : public Transform
{
    PRAVIK_OBJECT(StretchedRect, Transform)
};
PRAVIK_DEFINE_CLASS(StretchedRect,
                    {.image = "Tests.dll", .nameSpace = "TavroEngine", .name = "StretchedRect"});
} // namespace TavroEngine

namespace TransformTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::FakeTransform;

// Allocates a T from its class record and fills in the id and cached pointer by hand. The pointer
// refers to the caller's fake, so several wrappers may share one fake, and the fake has to outlive
// them all.
template <typename T = Transform> T* Over(FakeTransform& fake, int32_t instanceID = 1)
{
    T* t = static_cast<T*>(pravik::AllocateObject(pravik::ClassOf<T>()));
    t->m_InstanceID = instanceID;
    t->m_CachedPtr.m_value = &fake;
    return t;
}

// The tolerance absorbs the float rounding that a rotation built from degrees leaves in each
// component.
void ExpectNear(Vector3 v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(TransformComposition, TranslateInSelfSpaceFollowsTheRotation)
{
    // The returned record is not needed here; the call is made only for its effect.
    managed_tests::RecordingNatives();
    FakeTransform fake;
    Transform* t = Over(fake);
    t->Rotate(0, 90, 0);
    t->Translate(1, 0, 0);
    ExpectNear(fake.position, 0, 0, -1); // local x is world -z
    // World space leaves the rotation out, so the step is added as it stands: (0, 0, -1) becomes
    // (1, 0, -1).
    t->Translate(Vector3(1, 0, 0), Space::World);
    ExpectNear(fake.position, 1, 0, -1);
    ExpectNear(t->get_forward(), 1, 0, 0);
}

TEST(TransformComposition, RotateComposesLocallyOrAboutTheWorldAxes)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    FakeTransform fake;
    // A start other than identity makes the factor order visible: from identity, both products
    // below would be the same rotation.
    fake.rotation = Quaternion::FromEulerDegrees(90, 0, 0);
    Transform* t = Over(fake);
    Quaternion start = fake.rotation;
    t->Rotate(0, 90, 0); // Self
    // In self space the new turn is the right-hand factor: start * turn.
    EXPECT_TRUE(Quaternion::op_Equality(
        fake.rotation, Quaternion::op_Multiply(start, Quaternion::FromEulerDegrees(0, 90, 0))));

    // Both cases must begin from the same rotation, and the cleared log keeps the first Rotate's
    // reads out of the count below.
    fake.rotation = start;
    natives.calls.clear();
    t->Rotate(0, 90, 0, Space::World);
    // About the world axes the turn becomes the left-hand factor: turn * start.
    EXPECT_TRUE(Quaternion::op_Equality(
        fake.rotation, Quaternion::op_Multiply(Quaternion::FromEulerDegrees(0, 90, 0), start)));
    // The world rotation is read three times, once per factor.
    EXPECT_EQ(std::count(natives.calls.begin(), natives.calls.end(), "Transform::INTERNAL_get_rotation"), 3);
}

TEST(TransformComposition, ReparentingARectTransformWarnsOnceAndStillReparents)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    FakeTransform fake;
    // The three wrappers share one fake, so the ids 1, 2 and 3 are what tells them apart in the
    // log.
    Transform* plain = Over(fake, 1);
    Transform* rect = Over<RectTransform>(fake, 2);
    Transform* derived = Over<StretchedRect>(fake, 3);
    plain->set_parent(nullptr);
    rect->set_parent(plain);
    derived->set_parent(plain);
    // One call for the plain transform, two for the rect transform (the warning, then the
    // reparenting) and one for the derived class, which gets no warning.
    ASSERT_EQ(natives.calls.size(), 4u);
    EXPECT_EQ(natives.calls[0], "Transform::set_parentInternal(null)");
    EXPECT_EQ(natives.calls[1], Joined({"DebugLogHandler::Internal_Log(2, \"",
                                        Transform::kRectTransformParentWarning, "\", id 2)"}));
    EXPECT_EQ(natives.calls[2], "Transform::set_parentInternal(id 1)");
    EXPECT_EQ(natives.calls[3], "Transform::set_parentInternal(id 1)");
}

TEST(TransformComposition, TheEnumeratorReadsTheChildCountAtEveryStep)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    FakeTransform fake;
    fake.childCount = 2;
    System::Collections::IEnumerator* children = Over(fake)->GetEnumerator();
    // Before the first step there is no current child. The raise comes before any GetChild call,
    // so the log below does not show one.
    EXPECT_EQ(managed_tests::RaisedClass([&] { children->get_Current(); }), "InvalidOperationException");
    ASSERT_TRUE(children->MoveNext());
    children->get_Current();
    fake.childCount = 3; // a child added during the walk is seen
    ASSERT_TRUE(children->MoveNext());
    // This step passes index 1 without asking for the current child, which is why GetChild(1) is
    // absent from the log.
    ASSERT_TRUE(children->MoveNext());
    children->get_Current();
    fake.childCount = 1; // and removals end it
    EXPECT_FALSE(children->MoveNext());
    // Four MoveNext calls make four reads, so get_Current does not read the count.
    EXPECT_EQ(fake.childCountReads, 4);
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"Transform::GetChild(0)", "Transform::GetChild(2)"}));
    // After Reset the walk starts before index 0 again, so the one remaining child is enough for a
    // step.
    children->Reset();
    EXPECT_TRUE(children->MoveNext());
}

} // namespace
} // namespace TransformTests
