/*
 * Registers Vector2 with the runtime and defines its indexer, boxed comparison and text. The field
 * and method tables feed the type definition, so they have to come before it. The indexer hands
 * the address of x to ComponentAt, which checks the index and then steps along the floats, so x
 * and y must stay adjacent and in this order.
 */
#include "managed/engine/math/Vector2.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kVector2Fields[] = {
    PRAVIK_FIELD(Vector2, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector2, y, pravik::kFieldPublic),
};
// ToString and op_Implicit each have two overloads, so their rows cast the address to one
// signature; without the cast the compiler could not tell which function is meant.
pravik::MethodInfo kVector2Methods[] = {
    PRAVIK_METHOD(Vector2, get_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector2, set_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector2, Set, kPublicMethod),
    PRAVIK_METHOD(Vector2, Scale, kPublicMethod),
    PRAVIK_METHOD(Vector2, Normalize, kPublicMethod),
    PRAVIK_METHOD(Vector2, get_normalized, kAccessorMethod),
    PRAVIK_METHOD_AS("ToString", static_cast<System::String* (Vector2::*)() const>(&Vector2::ToString),
                     kOverrideMethod),
    PRAVIK_METHOD_AS("ToString",
                     static_cast<System::String* (Vector2::*)(System::String*) const>(&Vector2::ToString),
                     kPublicMethod),
    PRAVIK_METHOD(Vector2, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Vector2, Equals, kOverrideMethod),
    PRAVIK_METHOD(Vector2, Dot, kPublicMethod),
    PRAVIK_METHOD(Vector2, get_magnitude, kAccessorMethod),
    PRAVIK_METHOD(Vector2, get_sqrMagnitude, kAccessorMethod),
    PRAVIK_METHOD(Vector2, Distance, kPublicMethod),
    PRAVIK_METHOD(Vector2, SqrMagnitude, kPublicMethod),
    PRAVIK_METHOD(Vector2, get_zero, kAccessorMethod),
    PRAVIK_METHOD(Vector2, get_one, kAccessorMethod),
    PRAVIK_METHOD(Vector2, get_up, kAccessorMethod),
    PRAVIK_METHOD(Vector2, get_right, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Addition, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Subtraction, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_UnaryNegation, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Multiply, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Division, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Vector2, op_Inequality, kAccessorMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector2 (*)(Vector3)>(&Vector2::op_Implicit),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector3 (*)(Vector2)>(&Vector2::op_Implicit),
                     kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Vector2, {.image = "TavroEngine.dll",
                                   .nameSpace = "TavroEngine",
                                   .name = "Vector2",
                                   .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                   .fields = kVector2Fields,
                                   .methods = kVector2Methods});

float Vector2::get_Item(int32_t index) const
{
    // ComponentAt takes a mutable pointer because set_Item writes through it; this call only
    // reads. Index 1 reaches y, while -1 is compared as 4294967295 and throws.
    return ComponentAt<2>(const_cast<float*>(&x), index, "A Vector2 has components 0 and 1.");
}

void Vector2::set_Item(int32_t index, float value)
{
    ComponentAt<2>(&x, index, "A Vector2 has components 0 and 1.") = value;
}

bool Vector2::Equals(pravik::Object* other) const
{
    const Vector2* v = UnboxedAs<Vector2>(other);
    // v is tested first because UnboxedAs gives null for a null argument or another class, a boxed
    // Vector3 included. No tolerance applies: (0.000005, 0) equals zero under == but not here.
    return v && FloatEquals(x, v->x) && FloatEquals(y, v->y);
}

System::String* Vector2::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1})", x, y);
}

System::String* Vector2::ToString(System::String* format) const
{
    // Each component becomes text first, so the format touches the numbers alone: "F2" turns (1,
    // 2.5) into (1.00, 2.50).
    return System::String::Format("({0}, {1})", FormatFloat(x, format), FormatFloat(y, format));
}

} // namespace TavroEngine
