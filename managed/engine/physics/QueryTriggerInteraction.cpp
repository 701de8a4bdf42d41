/*
 * Registers the QueryTriggerInteraction enum with the runtime as a 32-bit integer type and gives
 * its values their names.
 */
#include "managed/engine/physics/QueryTriggerInteraction.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Each number must equal the enumerator in the header; nothing here checks that they agree.
const pravik::EnumValue kQueryTriggerInteractionNames[] = {{"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2}};
} // namespace

PRAVIK_DEFINE_ENUM(QueryTriggerInteraction, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "QueryTriggerInteraction",
                                             .enumBase = &pravik::ClassOf<int32_t>,
                                             .enumValues = kQueryTriggerInteractionNames});

} // namespace TavroEngine
