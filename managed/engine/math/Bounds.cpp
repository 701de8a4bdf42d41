/*
 * Registers Bounds with the runtime and implements its boxed comparison and its text form; the box
 * arithmetic is inline in the header.
 */
#include "managed/engine/math/Bounds.h"

namespace TavroEngine
{

namespace
{
// Centre first, then extents: both are Vector3, so a swapped order would still compile but no
// longer match the engine's box.
pravik::FieldInfo kBoundsFields[] = {
    PRAVIK_FIELD(Bounds, m_Center, pravik::kFieldPrivate),
    PRAVIK_FIELD(Bounds, m_Extents, pravik::kFieldPrivate),
};
pravik::MethodInfo kBoundsMethods[] = {
    PRAVIK_METHOD(Bounds, get_center, kAccessorMethod),
    PRAVIK_METHOD(Bounds, set_center, kAccessorMethod),
    PRAVIK_METHOD(Bounds, get_extents, kAccessorMethod),
    PRAVIK_METHOD(Bounds, set_extents, kAccessorMethod),
    PRAVIK_METHOD(Bounds, get_size, kAccessorMethod),
    PRAVIK_METHOD(Bounds, set_size, kAccessorMethod),
    PRAVIK_METHOD(Bounds, get_min, kAccessorMethod),
    PRAVIK_METHOD(Bounds, get_max, kAccessorMethod),
    PRAVIK_METHOD(Bounds, SetMinMax, kPublicMethod),
    PRAVIK_METHOD(Bounds, Encapsulate, kPublicMethod),
    PRAVIK_METHOD(Bounds, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Bounds, Equals, kOverrideMethod),
    PRAVIK_METHOD(Bounds, ToString, kOverrideMethod),
    PRAVIK_METHOD(Bounds, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Bounds, op_Inequality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Bounds, {.image = "TavroEngine.dll",
                                  .nameSpace = "TavroEngine",
                                  .name = "Bounds",
                                  .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                  .fields = kBoundsFields,
                                  .methods = kBoundsMethods});

bool Bounds::Equals(pravik::Object* other) const
{
    const Bounds* b = UnboxedAs<Bounds>(other);
    // The null test comes first, so b is read only when there is a Bounds to compare with. The
    // comparison is exact, unlike op_Equality with its tolerance: boxes a tiny distance apart can
    // be == and still fail Equals.
    return b && m_Center.EqualsExactly(b->m_Center) && m_Extents.EqualsExactly(b->m_Extents);
}

System::String* Bounds::ToString() const
{
    // Prints the half-size, not the size: a box built with size 2, 4, 6 shows extents 1, 2, 3.
    return System::String::Format("Bounds(centre {0}, extents {1})", m_Center, m_Extents);
}

} // namespace TavroEngine
