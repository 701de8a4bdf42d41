/*
 * Registers Color with the runtime and implements its boxed comparison and its text form. The rest
 * of the type, from interpolation to the Vector4 conversions, is inline in the header and only
 * listed in the method table here.
 */
#include "managed/engine/math/Color.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kColorFields[] = {
    PRAVIK_FIELD(Color, r, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, g, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, b, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, a, pravik::kFieldPublic),
};
// The two op_Implicit conversions share a name and differ in parameter and return type, so a cast
// to the exact function type picks each one.
pravik::MethodInfo kColorMethods[] = {
    PRAVIK_METHOD(Color, ToString, kOverrideMethod),
    PRAVIK_METHOD(Color, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Color, Equals, kOverrideMethod),
    PRAVIK_METHOD(Color, Lerp, kPublicMethod),
    PRAVIK_METHOD(Color, get_red, kAccessorMethod),
    PRAVIK_METHOD(Color, get_green, kAccessorMethod),
    PRAVIK_METHOD(Color, get_blue, kAccessorMethod),
    PRAVIK_METHOD(Color, get_white, kAccessorMethod),
    PRAVIK_METHOD(Color, get_black, kAccessorMethod),
    PRAVIK_METHOD(Color, get_yellow, kAccessorMethod),
    PRAVIK_METHOD(Color, get_cyan, kAccessorMethod),
    PRAVIK_METHOD(Color, get_magenta, kAccessorMethod),
    PRAVIK_METHOD(Color, get_gray, kAccessorMethod),
    PRAVIK_METHOD(Color, get_grey, kAccessorMethod),
    PRAVIK_METHOD(Color, get_clear, kAccessorMethod),
    PRAVIK_METHOD(Color, op_Multiply, kAccessorMethod),
    PRAVIK_METHOD(Color, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Color, op_Inequality, kAccessorMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector4 (*)(Color)>(&Color::op_Implicit), kAccessorMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Color (*)(Vector4)>(&Color::op_Implicit), kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Color, {.image = "TavroEngine.dll",
                                 .nameSpace = "TavroEngine",
                                 .name = "Color",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kColorFields,
                                 .methods = kColorMethods});

bool Color::Equals(pravik::Object* other) const
{
    const Color* c = UnboxedAs<Color>(other);
    // The null test guards the reads of c. Channels go through FloatEquals one by one, whereas
    // op_Equality compares whole Vector4s under their ==, so a change to one comparison does not
    // carry over to the other.
    return c && FloatEquals(r, c->r) && FloatEquals(g, c->g) && FloatEquals(b, c->b) && FloatEquals(a, c->a);
}

System::String* Color::ToString() const
{
    // Three decimals per channel, so yellow prints as Color(1.000, 0.922, 0.016, 1.000); colours
    // that differ by less than that can print alike.
    return System::String::Format("Color({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

} // namespace TavroEngine
