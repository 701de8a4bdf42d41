/*
 * Registers the four-byte colour and its members with the runtime and formats it as text. The
 * conversions to and from Color are inline in the header; the tables here expose them by name.
 */
#include "managed/engine/math/Color32.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kColor32Fields[] = {
    PRAVIK_FIELD(Color32, r, pravik::kFieldPublic),
    PRAVIK_FIELD(Color32, g, pravik::kFieldPublic),
    PRAVIK_FIELD(Color32, b, pravik::kFieldPublic),
    PRAVIK_FIELD(Color32, a, pravik::kFieldPublic),
};
// Both conversions are called op_Implicit and differ only in signature, so each entry needs its
// static_cast to pick an overload; the bare address would be ambiguous.
pravik::MethodInfo kColor32Methods[] = {
    PRAVIK_METHOD(Color32, ToString, kOverrideMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Color32 (*)(Color)>(&Color32::op_Implicit), kAccessorMethod),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<Color (*)(Color32)>(&Color32::op_Implicit), kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Color32, {.image = "TavroEngine.dll",
                                   .nameSpace = "TavroEngine",
                                   .name = "Color32",
                                   .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                   .fields = kColor32Fields,
                                   .methods = kColor32Methods});

System::String* Color32::ToString() const
{
    return System::String::Format("Color32({0}, {1}, {2}, {3})", r, g, b, a);
}

} // namespace TavroEngine
