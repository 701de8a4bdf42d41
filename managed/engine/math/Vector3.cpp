/*
 * Registers Vector3 with the runtime and defines the members that deal with indices, boxed objects
 * and managed strings. The tables describe the fields and methods and are consumed by the type
 * definition below them. The indexer relies on x, y and z lying next to each other, and boxed
 * comparison unwraps its argument and then defers to EqualsExactly.
 */
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

namespace
{
// The rows keep the declaration order of x, y and z, in line with the sequential layout flag of
// the type.
pravik::FieldInfo kVector3Fields[] = {
    PRAVIK_FIELD(Vector3, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector3, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector3, z, pravik::kFieldPublic),
};
// Scale, ToString and op_Multiply are overloaded, so each of their rows names one signature by a
// cast. One Scale is static and returns a product, the other is a member that changes its object;
// the function pointer type tells them apart.
pravik::MethodInfo kVector3Methods[] = {
    PRAVIK_METHOD(Vector3, Lerp, kPublicMethod),
    PRAVIK_METHOD(Vector3, get_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector3, set_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector3, Set, kPublicMethod),
    PRAVIK_METHOD_AS("Scale", static_cast<Vector3 (*)(Vector3, Vector3)>(&Vector3::Scale), kPublicMethod),
    PRAVIK_METHOD_AS("Scale", static_cast<void (Vector3::*)(Vector3)>(&Vector3::Scale), kPublicMethod),
    PRAVIK_METHOD(Vector3, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Vector3, Equals, kOverrideMethod),
    PRAVIK_METHOD(Vector3, Normalize, kPublicMethod),
    PRAVIK_METHOD(Vector3, get_normalized, kAccessorMethod),
    PRAVIK_METHOD_AS("ToString", static_cast<System::String* (Vector3::*)() const>(&Vector3::ToString),
                     kOverrideMethod),
    PRAVIK_METHOD_AS("ToString",
                     static_cast<System::String* (Vector3::*)(System::String*) const>(&Vector3::ToString),
                     kPublicMethod),
    PRAVIK_METHOD(Vector3, Dot, kPublicMethod),
    PRAVIK_METHOD(Vector3, Distance, kPublicMethod),
    PRAVIK_METHOD(Vector3, Magnitude, kPublicMethod),
    PRAVIK_METHOD(Vector3, SqrMagnitude, kPublicMethod),
    PRAVIK_METHOD(Vector3, get_sqrMagnitude, kAccessorMethod),
    PRAVIK_METHOD(Vector3, Min, kPublicMethod),
    PRAVIK_METHOD(Vector3, Max, kPublicMethod),
    PRAVIK_METHOD(Vector3, get_zero, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_one, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_forward, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_back, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_up, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_down, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_left, kAccessorMethod),
    PRAVIK_METHOD(Vector3, get_right, kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_Addition, kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_Subtraction, kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_UnaryNegation, kAccessorMethod),
    PRAVIK_METHOD_AS("op_Multiply", static_cast<Vector3 (*)(Vector3, float)>(&Vector3::op_Multiply),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("op_Multiply", static_cast<Vector3 (*)(float, Vector3)>(&Vector3::op_Multiply),
                     kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_Division, kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Vector3, op_Inequality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Vector3, {.image = "TavroEngine.dll",
                                   .nameSpace = "TavroEngine",
                                   .name = "Vector3",
                                   .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                   .fields = kVector3Fields,
                                   .methods = kVector3Methods});

float Vector3::get_Item(int32_t index) const
{
    // The const_cast serves only the shared helper's signature; nothing is written here. Index 2
    // steps from x to z, and 3 or -1 throws before memory is read.
    return ComponentAt<3>(const_cast<float*>(&x), index, "A Vector3 has components 0 to 2.");
}

void Vector3::set_Item(int32_t index, float value)
{
    // ComponentAt returns a reference only after the range check, so a bad index throws and leaves
    // the vector unchanged.
    ComponentAt<3>(&x, index, "A Vector3 has components 0 to 2.") = value;
}

bool Vector3::Equals(pravik::Object* other) const
{
    const Vector3* v = UnboxedAs<Vector3>(other);
    // The null test must come first: v is null when other is null or not a boxed Vector3. Sharing
    // EqualsExactly keeps boxed and native comparison in agreement.
    return v && EqualsExactly(*v);
}

System::String* Vector3::ToString() const
{
    // One decimal per component: (1, 2.5, 0) gives "(1.0, 2.5, 0.0)". The text is for reading and
    // loses finer digits.
    return System::String::Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
}

System::String* Vector3::ToString(System::String* format) const
{
    // The placeholders carry no format of their own because FormatFloat has already applied the
    // caller's format to each number.
    return System::String::Format("({0}, {1}, {2})", FormatFloat(x, format), FormatFloat(y, format),
                                  FormatFloat(z, format));
}

} // namespace TavroEngine
