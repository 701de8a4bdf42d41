/*
 * Checks that the scripting bindings contain the native functions listed for the 2-D physics
 * classes. A visitor gathers the registered names into a set, and each listed name is then looked
 * up there, so a binding that is missing or spelled differently is reported by name.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/object/ScriptingTie.h"

TEST(Physics2DBindingsTest, EveryNativeIsRegisteredUnderItsManagedName)
{
    std::set<std::string> names;
    // The lambda captures nothing; the set reaches it through the untyped userData pointer, so the
    // cast must name exactly the type whose address is passed.
    VisitScriptingBindings([](const ScriptingBindingEntry& entry, void* userData)
                           { static_cast<std::set<std::string>*>(userData)->insert(entry.name); },
                           &names);
    const char* const kNatives[] = {
        "TavroEngine.Physics2D::INTERNAL_set_gravity",
        "TavroEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
        "TavroEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast",
        "TavroEngine.Physics2D::INTERNAL_CALL_CircleCastAll",
        "TavroEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircle",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll",
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc",
        "TavroEngine.Rigidbody2D::INTERNAL_get_position",
        "TavroEngine.Rigidbody2D::INTERNAL_get_velocity",
        "TavroEngine.Rigidbody2D::INTERNAL_set_velocity",
        "TavroEngine.Rigidbody2D::get_mass",
        "TavroEngine.Rigidbody2D::set_mass",
        "TavroEngine.Rigidbody2D::Sleep",
        "TavroEngine.Rigidbody2D::INTERNAL_CALL_AddForce",
        "TavroEngine.Rigidbody2D::AddTorque",
        "TavroEngine.Collider2D::get_usedByEffector",
        "TavroEngine.Collider2D::set_usedByEffector",
        "TavroEngine.Collider2D::INTERNAL_set_offset",
        "TavroEngine.Collider2D::get_attachedRigidbody",
        "TavroEngine.Collider2D::set_sharedMaterial",
        "TavroEngine.CircleCollider2D::get_radius",
        "TavroEngine.BoxCollider2D::INTERNAL_set_size",
        "TavroEngine.EdgeCollider2D::set_points",
        "TavroEngine.PolygonCollider2D::set_points",
    };
    // Adding or removing a name stops compilation until this count is changed along with the list.
    static_assert(sizeof(kNatives) / sizeof(kNatives[0]) == 28);
    // A set holds a name once at most, so count() gives 1 for a registered name and 0 for a
    // missing one. The match is exact, prefixes included.
    for (const char* name : kNatives)
        EXPECT_EQ(names.count(name), 1u) << name;
}
