/*
 * Registers System.Decimal with the runtime as a public, serializable value type without listed
 * members.
 */
#include "platform/pravik/Decimal.h"

namespace System
{

PRAVIK_DEFINE_VALUE_TYPE(Decimal, {.nameSpace = "System",
                                   .name = "Decimal",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable});

} // namespace System
