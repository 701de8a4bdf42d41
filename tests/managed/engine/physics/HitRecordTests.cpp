// Rays, hit and contact records, layer masks: the layouts the physics side
// writes in place and the members that read them.
#include <gtest/gtest.h>

#include "managed/engine/math/LayerMask.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/RaycastHit.h"
#include "platform/pravik/Interop.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace HitRecordTests
{
namespace
{
using namespace TavroEngine;

template <typename T> T* Bound(int32_t instanceID, bool alive)
{
    T* o = static_cast<T*>(pravik::AllocateObject(pravik::ClassOf<T>()));
    o->m_InstanceID = instanceID;
    o->m_CachedPtr.m_value = alive ? reinterpret_cast<void*>(0x1000) : nullptr;
    return o;
}

TEST(HitRecords, NativeLayoutsAreTheManagedBytes)
{
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Ray>()), 24u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<ContactPoint>()), 32u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<LayerMask>()), 4u);
    EXPECT_EQ(pravik::ClassOf<RaycastHit>()->shape.unboxedSize, 48u);
    EXPECT_EQ(pravik::ClassOf<RaycastHit2D>()->shape.unboxedSize, 40u);
    // Field order of the classes the physics side fills.
    const char* collision[] = {"m_PairVector", "m_RelativeVelocity", "m_Rigidbody", "m_Collider",
                               "m_Contacts"};
    const char* collision2D[] = {"m_Rigidbody", "m_Collider", "m_Contacts", "m_RelativeVelocity",
                                 "m_Enabled"};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(pravik::ClassOf<Collision>()->decl.fields[i].name, collision[i]);
        EXPECT_STREQ(pravik::ClassOf<Collision2D>()->decl.fields[i].name, collision2D[i]);
    }
}

TEST(HitRecords, RecordsWithColliderReferencesHaveNoNativeForm)
{
    struct Case
    {
        pravik::ClassInfo* klass;
        const char* message;
    };
    const Case cases[] = {
        {pravik::ClassOf<RaycastHit>(), "Cannot marshal field 'm_Collider' of type 'RaycastHit': Reference "
                                        "type field marshaling is not supported."},
        {pravik::ClassOf<RaycastHit2D>(), "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': "
                                          "Reference type field marshaling is not supported."},
        {pravik::ClassOf<ContactPoint2D>(), "Cannot marshal field 'm_Collider' of type 'ContactPoint2D': "
                                            "Reference type field marshaling is not supported."},
        {pravik::ClassOf<Collision>(), "Cannot marshal field 'm_Rigidbody' of type 'Collision': Reference "
                                       "type field marshaling is not supported."},
        {pravik::ClassOf<Collision2D>(), "Cannot marshal field 'm_Rigidbody' of type 'Collision2D': "
                                         "Reference type field marshaling is not supported."},
        {pravik::ClassOf<ControllerColliderHit>(),
         "Cannot marshal field 'm_Controller' of type 'ControllerColliderHit': Reference type field "
         "marshaling is not supported."},
    };
    alignas(16) unsigned char managed[128] = {};
    alignas(16) unsigned char native[128] = {};
    for (const Case& c : cases)
    {
        void* source =
            pravik::IsValueType(c.klass) ? static_cast<void*>(managed) : pravik::AllocateObject(c.klass);
        EXPECT_EQ(managed_tests::RaisedMessage([&] { pravik::StructureToNative(c.klass, source, native); },
                                               "MarshalDirectiveException"),
                  c.message);
    }
}

TEST(Rays, DirectionsAreNormalisedOrZero)
{
    Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 5));
    EXPECT_TRUE(ray.get_direction().Equals(pravik::Box(Vector3(0, 0, 1))));
    EXPECT_TRUE(ray.GetPoint(2).Equals(pravik::Box(Vector3(1, 2, 5))));
    Ray still(Vector3(1, 2, 3), Vector3(0, 0, 0));
    EXPECT_TRUE(still.get_direction().Equals(pravik::Box(Vector3(0, 0, 0))));
    EXPECT_TRUE(still.GetPoint(100).Equals(pravik::Box(Vector3(1, 2, 3))));
    EXPECT_FALSE(System::String::IsNullOrEmpty(ray.ToString()));
}

TEST(HitRecords, TwoDimensionalHitsGiveNullForMissingOrDestroyedColliders)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    RaycastHit2D none{};
    EXPECT_EQ(none.get_collider(), nullptr);
    EXPECT_EQ(none.get_rigidbody(), nullptr);
    EXPECT_EQ(none.get_transform(), nullptr);

    RaycastHit2D destroyed{};
    destroyed.m_Collider = Bound<Collider2D>(4, false);
    EXPECT_EQ(destroyed.get_rigidbody(), nullptr);
    EXPECT_EQ(destroyed.get_transform(), nullptr);
    EXPECT_TRUE(natives.calls.empty());

    RaycastHit2D hit{};
    hit.m_Collider = Bound<Collider2D>(5, true);
    natives.result = Bound<Rigidbody2D>(6, true);
    EXPECT_EQ(hit.get_rigidbody(), natives.result);
    hit.get_transform(); // the body's
    natives.result = nullptr;
    hit.get_transform(); // no body: the collider's
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "Collider2D::get_attachedRigidbody(id 5)",
                                 "Collider2D::get_attachedRigidbody(id 5)",
                                 "Component::get_transform(id 6)",
                                 "Collider2D::get_attachedRigidbody(id 5)",
                                 "Component::get_transform(id 5)",
                             }));
}

TEST(Collisions, ADestroyedBodyReportsThroughTheCollider)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    auto* collision = pravik::New<Collision>();
    collision->m_Rigidbody = Bound<Rigidbody>(7, false);
    collision->m_Collider = Bound<Collider>(8, true);
    collision->get_transform();
    EXPECT_EQ(collision->get_otherComponent(), collision->m_Collider);
    collision->m_Rigidbody = Bound<Rigidbody>(9, true);
    collision->get_transform();
    EXPECT_EQ(natives.calls,
              (std::vector<std::string>{"Component::get_transform(id 8)", "Component::get_transform(id 9)"}));
    collision->m_Rigidbody = nullptr;
    collision->m_Collider = nullptr;
    EXPECT_EQ(managed_tests::RaisedClass([&] { collision->get_transform(); }), "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { collision->GetEnumerator(); }), "NullReferenceException");

    collision->m_Contacts = pravik::Array<ContactPoint>::New(2);
    collision->m_Contacts->Data()[1].m_ThisColliderInstanceID = 3;
    EXPECT_EQ(collision->get_contacts(), collision->m_Contacts); // the array itself
    System::Collections::IEnumerator* contacts = collision->GetEnumerator();
    int count = 0;
    int32_t lastID = 0;
    while (contacts->MoveNext())
    {
        ++count;
        lastID = pravik::Unbox<ContactPoint>(contacts->get_Current()).m_ThisColliderInstanceID;
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lastID, 3);
    EXPECT_TRUE(collision->get_legacyZeroVector().Equals(pravik::Box(Vector3(0, 0, 0))));
}

TEST(LayerMasks, ConvertUnchanged)
{
    EXPECT_EQ(LayerMask::op_Implicit(LayerMask::op_Implicit(-1)), -1);
    EXPECT_EQ(LayerMask::op_Implicit(LayerMask{1 << 8}), 256);
}

} // namespace
} // namespace HitRecordTests
