/*
 * Registers Vector4 with the runtime and defines its indexer, exact comparison and text. The
 * tables above the type definition list what managed code can see, and the definition reads them.
 * The indexer treats the four fields as one run of floats starting at x, so their order and
 * adjacency must be kept.
 */
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kVector4Fields[] = {
    PRAVIK_FIELD(Vector4, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, z, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, w, pravik::kFieldPublic),
};
// No name here is overloaded, so no row needs a cast; a second ToString would call for one.
// Equality has a row and inequality has none, matching the struct.
pravik::MethodInfo kVector4Methods[] = {
    PRAVIK_METHOD(Vector4, get_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector4, set_Item, kAccessorMethod),
    PRAVIK_METHOD(Vector4, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Vector4, Equals, kOverrideMethod),
    PRAVIK_METHOD(Vector4, ToString, kOverrideMethod),
    PRAVIK_METHOD(Vector4, Dot, kPublicMethod),
    PRAVIK_METHOD(Vector4, SqrMagnitude, kPublicMethod),
    PRAVIK_METHOD(Vector4, get_sqrMagnitude, kAccessorMethod),
    PRAVIK_METHOD(Vector4, get_zero, kAccessorMethod),
    PRAVIK_METHOD(Vector4, op_Addition, kAccessorMethod),
    PRAVIK_METHOD(Vector4, op_Subtraction, kAccessorMethod),
    PRAVIK_METHOD(Vector4, op_Multiply, kAccessorMethod),
    PRAVIK_METHOD(Vector4, op_Division, kAccessorMethod),
    PRAVIK_METHOD(Vector4, op_Equality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Vector4, {.image = "TavroEngine.dll",
                                   .nameSpace = "TavroEngine",
                                   .name = "Vector4",
                                   .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                   .fields = kVector4Fields,
                                   .methods = kVector4Methods});

float Vector4::get_Item(int32_t index) const
{
    // Index 3 steps from x to w; 4 and -1 both fail the unsigned check and throw.
    return ComponentAt<4>(const_cast<float*>(&x), index, "A Vector4 has components 0 to 3.");
}

void Vector4::set_Item(int32_t index, float value)
{
    ComponentAt<4>(&x, index, "A Vector4 has components 0 to 3.") = value;
}

bool Vector4::EqualsExactly(Vector4 other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) &&
           FloatEquals(w, other.w);
}

bool Vector4::Equals(pravik::Object* other) const
{
    const Vector4* v = UnboxedAs<Vector4>(other);
    // A null, or a box of another type, leaves v null and ends the test before the dereference.
    return v && EqualsExactly(*v);
}

System::String* Vector4::ToString() const
{
    // The pattern is shared with Quaternion, so editing it changes the text of both types.
    return System::String::Format(kVector4Text, x, y, z, w);
}

} // namespace TavroEngine
