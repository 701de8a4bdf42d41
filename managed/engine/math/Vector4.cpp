#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kVector4Fields[] = {
    PRAVIK_FIELD(Vector4, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, z, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, w, pravik::kFieldPublic),
};
pravik::MethodInfo kVector4Methods[] = {
    PRAVIK_METHOD(Vector4, get_Item, kSpecial),          PRAVIK_METHOD(Vector4, set_Item, kSpecial),
    PRAVIK_METHOD(Vector4, GetHashCode, kOverride),      PRAVIK_METHOD(Vector4, Equals, kOverride),
    PRAVIK_METHOD(Vector4, ToString, kOverride),         PRAVIK_METHOD(Vector4, Dot, kMethodPublic),
    PRAVIK_METHOD(Vector4, SqrMagnitude, kMethodPublic), PRAVIK_METHOD(Vector4, get_sqrMagnitude, kSpecial),
    PRAVIK_METHOD(Vector4, get_zero, kSpecial),          PRAVIK_METHOD(Vector4, op_Addition, kSpecial),
    PRAVIK_METHOD(Vector4, op_Subtraction, kSpecial),    PRAVIK_METHOD(Vector4, op_Multiply, kSpecial),
    PRAVIK_METHOD(Vector4, op_Division, kSpecial),       PRAVIK_METHOD(Vector4, op_Equality, kSpecial),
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
    if (static_cast<uint32_t>(index) >= 4u)
        ThrowIndexOutOfRange("A Vector4 has components 0 to 3.");
    return (&x)[index];
}

void Vector4::set_Item(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 4u)
        ThrowIndexOutOfRange("A Vector4 has components 0 to 3.");
    (&x)[index] = value;
}

bool Vector4::EqualsExactly(Vector4 other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) &&
           FloatEquals(w, other.w);
}

bool Vector4::Equals(pravik::Object* other) const
{
    const Vector4* v = UnboxedAs<Vector4>(other);
    return v && EqualsExactly(*v);
}

System::String* Vector4::ToString() const
{
    return System::String::Format(kVector4Text, x, y, z, w);
}

} // namespace TavroEngine
