#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kVector3Fields[] = {
    PRAVIK_FIELD(Vector3, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector3, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector3, z, pravik::kFieldPublic),
};
pravik::MethodInfo kVector3Methods[] = {
    PRAVIK_METHOD(Vector3, Lerp, kMethodPublic),
    PRAVIK_METHOD(Vector3, get_Item, kSpecial),
    PRAVIK_METHOD(Vector3, set_Item, kSpecial),
    PRAVIK_METHOD(Vector3, Set, kMethodPublic),
    PRAVIK_METHOD_AS("Scale", static_cast<Vector3 (*)(Vector3, Vector3)>(&Vector3::Scale), kMethodPublic),
    PRAVIK_METHOD_AS("Scale", static_cast<void (Vector3::*)(Vector3)>(&Vector3::Scale), kMethodPublic),
    PRAVIK_METHOD(Vector3, GetHashCode, kOverride),
    PRAVIK_METHOD(Vector3, Equals, kOverride),
    PRAVIK_METHOD(Vector3, Normalize, kMethodPublic),
    PRAVIK_METHOD(Vector3, get_normalized, kSpecial),
    PRAVIK_METHOD_AS("ToString", static_cast<System::String* (Vector3::*)() const>(&Vector3::ToString),
                     kOverride),
    PRAVIK_METHOD_AS("ToString",
                     static_cast<System::String* (Vector3::*)(System::String*) const>(&Vector3::ToString),
                     kMethodPublic),
    PRAVIK_METHOD(Vector3, Dot, kMethodPublic),
    PRAVIK_METHOD(Vector3, Distance, kMethodPublic),
    PRAVIK_METHOD(Vector3, Magnitude, kMethodPublic),
    PRAVIK_METHOD(Vector3, SqrMagnitude, kMethodPublic),
    PRAVIK_METHOD(Vector3, get_sqrMagnitude, kSpecial),
    PRAVIK_METHOD(Vector3, Min, kMethodPublic),
    PRAVIK_METHOD(Vector3, Max, kMethodPublic),
    PRAVIK_METHOD(Vector3, get_zero, kSpecial),
    PRAVIK_METHOD(Vector3, get_one, kSpecial),
    PRAVIK_METHOD(Vector3, get_forward, kSpecial),
    PRAVIK_METHOD(Vector3, get_back, kSpecial),
    PRAVIK_METHOD(Vector3, get_up, kSpecial),
    PRAVIK_METHOD(Vector3, get_down, kSpecial),
    PRAVIK_METHOD(Vector3, get_left, kSpecial),
    PRAVIK_METHOD(Vector3, get_right, kSpecial),
    PRAVIK_METHOD(Vector3, op_Addition, kSpecial),
    PRAVIK_METHOD(Vector3, op_Subtraction, kSpecial),
    PRAVIK_METHOD(Vector3, op_UnaryNegation, kSpecial),
    PRAVIK_METHOD_AS("op_Multiply", static_cast<Vector3 (*)(Vector3, float)>(&Vector3::op_Multiply),
                     kSpecial),
    PRAVIK_METHOD_AS("op_Multiply", static_cast<Vector3 (*)(float, Vector3)>(&Vector3::op_Multiply),
                     kSpecial),
    PRAVIK_METHOD(Vector3, op_Division, kSpecial),
    PRAVIK_METHOD(Vector3, op_Equality, kSpecial),
    PRAVIK_METHOD(Vector3, op_Inequality, kSpecial),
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
    if (static_cast<uint32_t>(index) >= 3u)
        ThrowIndexOutOfRange("A Vector3 has components 0 to 2.");
    return (&x)[index];
}

void Vector3::set_Item(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 3u)
        ThrowIndexOutOfRange("A Vector3 has components 0 to 2.");
    (&x)[index] = value;
}

bool Vector3::Equals(pravik::Object* other) const
{
    const Vector3* v = UnboxedAs<Vector3>(other);
    return v && FloatEquals(x, v->x) && FloatEquals(y, v->y) && FloatEquals(z, v->z);
}

System::String* Vector3::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
}

System::String* Vector3::ToString(System::String* format) const
{
    return System::String::Format("({0}, {1}, {2})", FormatFloat(x, format), FormatFloat(y, format),
                                  FormatFloat(z, format));
}

} // namespace TavroEngine
