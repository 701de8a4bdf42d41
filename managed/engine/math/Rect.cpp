/*
 * Registers Rect with the runtime and supplies its boxed equality and its text form. The
 * arithmetic on edges, containment and overlap is inline in the header, and the method table here
 * exposes it to managed code. Equality and text both work from the four stored values, never from
 * the derived maximum edges.
 */
#include "managed/engine/math/Rect.h"

namespace TavroEngine
{

namespace
{
// The order follows the struct, x, y, width, height, as the sequential layout flag requires of a
// type passed natively as the same 16 bytes. The fields are registered as private, so managed code
// goes through the accessors.
pravik::FieldInfo kRectFields[] = {
    PRAVIK_FIELD(Rect, x, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, y, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, width, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, height, pravik::kFieldPrivate),
};
// Contains and Overlaps each have two overloads, and the static_cast selects the one meant by each
// entry. An accessor added to the struct needs its own entry here to be registered.
pravik::MethodInfo kRectMethods[] = {
    PRAVIK_METHOD(Rect, FromMinMax, kPublicMethod),
    PRAVIK_METHOD(Rect, Set, kPublicMethod),
    PRAVIK_METHOD(Rect, get_x, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_x, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_y, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_y, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_position, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_center, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_min, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_max, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_width, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_width, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_height, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_height, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_size, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_xMin, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_xMin, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_yMin, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_yMin, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_xMax, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_xMax, kAccessorMethod),
    PRAVIK_METHOD(Rect, get_yMax, kAccessorMethod),
    PRAVIK_METHOD(Rect, set_yMax, kAccessorMethod),
    PRAVIK_METHOD(Rect, ToString, kOverrideMethod),
    PRAVIK_METHOD_AS("Contains", static_cast<bool (Rect::*)(Vector2) const>(&Rect::Contains), kPublicMethod),
    PRAVIK_METHOD_AS("Contains", static_cast<bool (Rect::*)(Vector3) const>(&Rect::Contains), kPublicMethod),
    PRAVIK_METHOD(Rect, WithPositiveSize, pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("Overlaps", static_cast<bool (Rect::*)(Rect) const>(&Rect::Overlaps), kPublicMethod),
    PRAVIK_METHOD_AS("Overlaps", static_cast<bool (Rect::*)(Rect, bool) const>(&Rect::Overlaps),
                     kPublicMethod),
    PRAVIK_METHOD(Rect, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Rect, Equals, kOverrideMethod),
    PRAVIK_METHOD(Rect, op_Inequality, kAccessorMethod),
    PRAVIK_METHOD(Rect, op_Equality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Rect, {.image = "TavroEngine.dll",
                                .nameSpace = "TavroEngine",
                                .name = "Rect",
                                .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                .fields = kRectFields,
                                .methods = kRectMethods});

bool Rect::Equals(pravik::Object* other) const
{
    const Rect* r = UnboxedAs<Rect>(other);
    // The null test comes first, since r is dereferenced after it. All four values must match, so
    // two rectangles covering the same area do not compare equal if one is stored with a negative
    // size: (0, 0, 10, 10) differs from (10, 10, -10, -10).
    return r && FloatEquals(x, r->x) && FloatEquals(y, r->y) && FloatEquals(width, r->width) &&
           FloatEquals(height, r->height);
}

System::String* Rect::ToString() const
{
    // F2 rounds each value to two decimals, so unequal rectangles can print alike. Rect(0, 1.5,
    // 10, 20) gives "Rect(x 0.00, y 1.50, w 10.00, h 20.00)".
    return System::String::Format("Rect(x {0:F2}, y {1:F2}, w {2:F2}, h {3:F2})", x, y, width, height);
}

} // namespace TavroEngine
