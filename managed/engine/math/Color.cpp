#include "managed/engine/math/Color.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kColorFields[] = {
    PRAVIK_FIELD(Color, r, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, g, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, b, pravik::kFieldPublic),
    PRAVIK_FIELD(Color, a, pravik::kFieldPublic),
};
pravik::MethodInfo kColorMethods[] = {
    PRAVIK_METHOD(Color, ToString, kOverride),
    PRAVIK_METHOD(Color, GetHashCode, kOverride),
    PRAVIK_METHOD(Color, Equals, kOverride),
    PRAVIK_METHOD(Color, Lerp, kMethodPublic),
    PRAVIK_METHOD(Color, get_red, kSpecial),
    PRAVIK_METHOD(Color, get_green, kSpecial),
    PRAVIK_METHOD(Color, get_blue, kSpecial),
    PRAVIK_METHOD(Color, get_white, kSpecial),
    PRAVIK_METHOD(Color, get_black, kSpecial),
    PRAVIK_METHOD(Color, get_yellow, kSpecial),
    PRAVIK_METHOD(Color, get_cyan, kSpecial),
    PRAVIK_METHOD(Color, get_magenta, kSpecial),
    PRAVIK_METHOD(Color, get_gray, kSpecial),
    PRAVIK_METHOD(Color, get_grey, kSpecial),
    PRAVIK_METHOD(Color, get_clear, kSpecial),
    PRAVIK_METHOD(Color, op_Multiply, kSpecial),
    PRAVIK_METHOD(Color, op_Equality, kSpecial),
    PRAVIK_METHOD(Color, op_Inequality, kSpecial),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Vector4 (*)(Color)>(&Color::op_Implicit), kSpecial),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Color (*)(Vector4)>(&Color::op_Implicit), kSpecial),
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
    return c && FloatEquals(r, c->r) && FloatEquals(g, c->g) && FloatEquals(b, c->b) && FloatEquals(a, c->a);
}

System::String* Color::ToString() const
{
    return System::String::Format("Color({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

} // namespace TavroEngine
