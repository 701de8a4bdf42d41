#include "managed/engine/math/Bounds.h"

namespace TavroEngine
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;
constexpr uint16_t kSpecial = kMethodPublic | kMethodSpecialName;
constexpr uint16_t kOverride = kMethodPublic | kMethodVirtual;

pravik::FieldInfo kBoundsFields[] = {
    PRAVIK_FIELD(Bounds, m_Center, pravik::kFieldPrivate),
    PRAVIK_FIELD(Bounds, m_Extents, pravik::kFieldPrivate),
};
pravik::MethodInfo kBoundsMethods[] = {
    PRAVIK_METHOD(Bounds, get_center, kSpecial),     PRAVIK_METHOD(Bounds, set_center, kSpecial),
    PRAVIK_METHOD(Bounds, get_extents, kSpecial),    PRAVIK_METHOD(Bounds, set_extents, kSpecial),
    PRAVIK_METHOD(Bounds, get_size, kSpecial),       PRAVIK_METHOD(Bounds, set_size, kSpecial),
    PRAVIK_METHOD(Bounds, get_min, kSpecial),        PRAVIK_METHOD(Bounds, get_max, kSpecial),
    PRAVIK_METHOD(Bounds, SetMinMax, kMethodPublic), PRAVIK_METHOD(Bounds, Encapsulate, kMethodPublic),
    PRAVIK_METHOD(Bounds, GetHashCode, kOverride),   PRAVIK_METHOD(Bounds, Equals, kOverride),
    PRAVIK_METHOD(Bounds, ToString, kOverride),      PRAVIK_METHOD(Bounds, op_Equality, kSpecial),
    PRAVIK_METHOD(Bounds, op_Inequality, kSpecial),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Bounds, {.image = "TavroEngine.dll",
                                  .nameSpace = "TavroEngine",
                                  .name = "Bounds",
                                  .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                  .fields = kBoundsFields,
                                  .methods = kBoundsMethods});

bool Bounds::Equals(pravik::Object* other) const
{
    const Bounds* b = UnboxedAs<Bounds>(other);
    return b && m_Center.Equals(pravik::Box(b->m_Center)) && m_Extents.Equals(pravik::Box(b->m_Extents));
}

System::String* Bounds::ToString() const
{
    return System::String::Format("Bounds(centre {0}, extents {1})", m_Center, m_Extents);
}

} // namespace TavroEngine
