#include "managed/engine/math/Rect.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kRectFields[] = {
    PRAVIK_FIELD(Rect, x, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, y, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, width, pravik::kFieldPrivate),
    PRAVIK_FIELD(Rect, height, pravik::kFieldPrivate),
};
pravik::MethodInfo kRectMethods[] = {
    PRAVIK_METHOD(Rect, FromMinMax, kMethodPublic),
    PRAVIK_METHOD(Rect, Set, kMethodPublic),
    PRAVIK_METHOD(Rect, get_x, kSpecial),
    PRAVIK_METHOD(Rect, set_x, kSpecial),
    PRAVIK_METHOD(Rect, get_y, kSpecial),
    PRAVIK_METHOD(Rect, set_y, kSpecial),
    PRAVIK_METHOD(Rect, get_position, kSpecial),
    PRAVIK_METHOD(Rect, get_center, kSpecial),
    PRAVIK_METHOD(Rect, get_min, kSpecial),
    PRAVIK_METHOD(Rect, get_max, kSpecial),
    PRAVIK_METHOD(Rect, get_width, kSpecial),
    PRAVIK_METHOD(Rect, set_width, kSpecial),
    PRAVIK_METHOD(Rect, get_height, kSpecial),
    PRAVIK_METHOD(Rect, set_height, kSpecial),
    PRAVIK_METHOD(Rect, get_size, kSpecial),
    PRAVIK_METHOD(Rect, get_xMin, kSpecial),
    PRAVIK_METHOD(Rect, set_xMin, kSpecial),
    PRAVIK_METHOD(Rect, get_yMin, kSpecial),
    PRAVIK_METHOD(Rect, set_yMin, kSpecial),
    PRAVIK_METHOD(Rect, get_xMax, kSpecial),
    PRAVIK_METHOD(Rect, set_xMax, kSpecial),
    PRAVIK_METHOD(Rect, get_yMax, kSpecial),
    PRAVIK_METHOD(Rect, set_yMax, kSpecial),
    PRAVIK_METHOD(Rect, ToString, kOverride),
    PRAVIK_METHOD_AS("Contains", static_cast<bool (Rect::*)(Vector2) const>(&Rect::Contains), kMethodPublic),
    PRAVIK_METHOD_AS("Contains", static_cast<bool (Rect::*)(Vector3) const>(&Rect::Contains), kMethodPublic),
    PRAVIK_METHOD(Rect, WithPositiveSize, pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("Overlaps", static_cast<bool (Rect::*)(Rect) const>(&Rect::Overlaps), kMethodPublic),
    PRAVIK_METHOD_AS("Overlaps", static_cast<bool (Rect::*)(Rect, bool) const>(&Rect::Overlaps),
                     kMethodPublic),
    PRAVIK_METHOD(Rect, GetHashCode, kOverride),
    PRAVIK_METHOD(Rect, Equals, kOverride),
    PRAVIK_METHOD(Rect, op_Inequality, kSpecial),
    PRAVIK_METHOD(Rect, op_Equality, kSpecial),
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
    return r && FloatEquals(x, r->x) && FloatEquals(y, r->y) && FloatEquals(width, r->width) &&
           FloatEquals(height, r->height);
}

System::String* Rect::ToString() const
{
    return System::String::Format("Rect(x {0:F2}, y {1:F2}, w {2:F2}, h {3:F2})", x, y, width, height);
}

} // namespace TavroEngine
