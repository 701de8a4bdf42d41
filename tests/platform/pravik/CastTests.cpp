// Boxing, unboxing and casts with the class library's exact-type rules.
#include <gtest/gtest.h>

#include <cmath>

#include "Fixture.h"

namespace
{

TEST(Boxing, BoxesAreObjectsOfTheValueClass)
{
    pravik::Object* box = pravik::Box<int32_t>(5);
    EXPECT_EQ(box->GetClass(), pravik::ClassOf<int32_t>());
    EXPECT_EQ(System::String::ToUtf8(box->ToString()), "5");
    EXPECT_TRUE(box->Equals(pravik::Box<int32_t>(5)));
    EXPECT_FALSE(box->Equals(pravik::Box<int64_t>(5))); // another type is never equal
    EXPECT_EQ(box->GetHashCode(), pravik::Box<int32_t>(5)->GetHashCode());
    // A plain comparison of two NaN values is false, but boxed ones must be equal so that a box
    // equals another with the same content.
    EXPECT_TRUE(pravik::Box(std::nanf(""))->Equals(pravik::Box(std::nanf(""))));
    EXPECT_EQ(System::String::ToUtf8(pravik::Box(game::EnemyKind::Boss)->ToString()), "Boss");
    // No enumerator has the value 3, so the text falls back to the number.
    EXPECT_EQ(System::String::ToUtf8(pravik::Box(static_cast<game::EnemyKind>(3))->ToString()), "3");
    EXPECT_EQ(System::String::ToUtf8(pravik::Box(game::Stats{1, 2})->ToString()), "Stats");
}

TEST(Boxing, UnboxingChecksTheExactType)
{
    struct Row
    {
        pravik::Object* box;
        bool asInt32;
    };
    const Row rows[] = {
        {pravik::Box<int32_t>(1), true},
        {pravik::Box(game::EnemyKind::Flyer), true}, // an enum unboxes as its underlying type
        {pravik::Box<int64_t>(1), false},
        {pravik::Box<uint32_t>(1), false},
        {pravik::Box(game::Tier::Bronze), false}, // byte-based enum
        {pravik::Str("1"), false},
    };
    for (const Row& r : rows)
    {
        // Names the boxed class in a failure message, since the rows share the same checks.
        SCOPED_TRACE(pravik_class_get_name(r.box->GetClass()));
        if (r.asInt32)
        {
            EXPECT_EQ(pravik::Unbox<int32_t>(r.box), 1);
        }
        else
        {
            EXPECT_THROW(pravik::Unbox<int32_t>(r.box), pravik::ManagedException);
        }
    }
    // The exchange between an enum and its underlying type also works the other way, from a boxed
    // int32 to the enum.
    EXPECT_EQ(pravik::Unbox<game::EnemyKind>(pravik::Box<int32_t>(5)), game::EnemyKind::Boss);
    // The exception is caught by hand because EXPECT_THROW would not show which managed type it
    // holds.
    try
    {
        pravik::Unbox<int32_t>(nullptr);
        FAIL();
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_NE(e.As<System::NullReferenceException>(), nullptr);
    }
}

TEST(Casts, IsAsAndCastFollowClassesAndInterfaces)
{
    auto* boss = pravik::New<game::Boss>();
    // The static type is now the root class, so the checks below must go by the class of the
    // object itself.
    pravik::Object* asObject = boss;
    EXPECT_TRUE(pravik::Is<game::Enemy>(asObject));
    EXPECT_TRUE(pravik::Is<game::IDamageable>(asObject));
    EXPECT_FALSE(pravik::Is<game::Enemy::Loot>(asObject));
    EXPECT_EQ(pravik::As<game::Enemy>(asObject), boss);
    EXPECT_EQ(pravik::As<game::Enemy::Loot>(asObject), nullptr);
    // Casting null gives null and raises nothing, unlike unboxing null.
    EXPECT_EQ(pravik::Cast<game::Enemy>(static_cast<pravik::Object*>(nullptr)), nullptr);

    // An interface reference converts back to the same object.
    game::IDamageable* damageable = pravik::Cast<game::IDamageable>(asObject);
    ASSERT_NE(damageable, nullptr);
    EXPECT_EQ(damageable->TakeDamage(10), 95);
    // An interface pointer need not have the same address as its object, so it is converted back
    // before the comparison.
    EXPECT_EQ(pravik::ToObject(damageable), asObject);
    EXPECT_EQ(pravik_object_isinst(asObject, pravik::ClassOf<game::IDamageable>()), asObject);
    EXPECT_EQ(pravik_object_isinst(asObject, pravik::ClassOf<System::String>()), nullptr);
    // A cast to an unrelated class raises, where As and isinst give null for a mismatch.
    EXPECT_THROW(pravik::Cast<System::String>(asObject), pravik::ManagedException);
}

} // namespace
