#include "managed/engine/math/Vector2.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kVector2Fields[] = {
    PRAVIK_FIELD(Vector2, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector2, y, pravik::kFieldPublic),
};
pravik::MethodInfo kVector2Methods[] = {
    PRAVIK_METHOD(Vector2, get_Item, kSpecial),
    PRAVIK_METHOD(Vector2, set_Item, kSpecial),
    PRAVIK_METHOD(Vector2, Set, kMethodPublic),
    PRAVIK_METHOD(Vector2, Scale, kMethodPublic),
    PRAVIK_METHOD(Vector2, Normalize, kMethodPublic),
    PRAVIK_METHOD(Vector2, get_normalized, kSpecial),
    PRAVIK_METHOD_AS("ToString", static_cast<System::String* (Vector2::*)() const>(&Vector2::ToString),
                     kOverride),
    PRAVIK_METHOD_AS("ToString",
                     static_cast<System::String* (Vector2::*)(System::String*) const>(&Vector2::ToString),
                     kMethodPublic),
    PRAVIK_METHOD(Vector2, GetHashCode, kOverride),
    PRAVIK_METHOD(Vector2, Equals, kOverride),
    PRAVIK_METHOD(Vector2, Dot, kMethodPublic),
    PRAVIK_METHOD(Vector2, get_magnitude, kSpecial),
    PRAVIK_METHOD(Vector2, get_sqrMagnitude, kSpecial),
    PRAVIK_METHOD(Vector2, Distance, kMethodPublic),
    PRAVIK_METHOD(Vector2, SqrMagnitude, kMethodPublic),
    PRAVIK_METHOD(Vector2, get_zero, kSpecial),
    PRAVIK_METHOD(Vector2, get_one, kSpecial),
    PRAVIK_METHOD(Vector2, get_up, kSpecial),
    PRAVIK_METHOD(Vector2, get_right, kSpecial),
    PRAVIK_METHOD(Vector2, op_Addition, kSpecial),
    PRAVIK_METHOD(Vector2, op_Subtraction, kSpecial),
    PRAVIK_METHOD(Vector2, op_UnaryNegation, kSpecial),
    PRAVIK_METHOD(Vector2, op_Multiply, kSpecial),
    PRAVIK_METHOD(Vector2, op_Division, kSpecial),
    PRAVIK_METHOD(Vector2, op_Equality, kSpecial),
    PRAVIK_METHOD(Vector2, op_Inequality, kSpecial),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector2 (*)(Vector3)>(&Vector2::op_Implicit), kSpecial),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector3 (*)(Vector2)>(&Vector2::op_Implicit), kSpecial),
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
    if (static_cast<uint32_t>(index) >= 2u)
        ThrowIndexOutOfRange("A Vector2 has components 0 and 1.");
    return (&x)[index];
}

void Vector2::set_Item(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 2u)
        ThrowIndexOutOfRange("A Vector2 has components 0 and 1.");
    (&x)[index] = value;
}

bool Vector2::Equals(pravik::Object* other) const
{
    const Vector2* v = UnboxedAs<Vector2>(other);
    return v && FloatEquals(x, v->x) && FloatEquals(y, v->y);
}

System::String* Vector2::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1})", x, y);
}

System::String* Vector2::ToString(System::String* format) const
{
    return System::String::Format("({0}, {1})", FormatFloat(x, format), FormatFloat(y, format));
}

} // namespace TavroEngine
