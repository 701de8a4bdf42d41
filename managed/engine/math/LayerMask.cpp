/*
 * Registers the layer bit set with the runtime: one private int field and the two conversions
 * between the mask and a plain int.
 */
#include "managed/engine/math/LayerMask.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kLayerMaskFields[] = {PRAVIK_FIELD(LayerMask, m_Mask, pravik::kFieldPrivate)};
// The two conversions share one name, so the casts select them by signature: the first entry
// unwraps a mask to its int, the second wraps an int.
pravik::MethodInfo kLayerMaskMethods[] = {
    PRAVIK_METHOD_AS("op_Implicit", static_cast<int32_t (*)(LayerMask)>(&LayerMask::op_Implicit),
                     kStaticOperator),
    PRAVIK_METHOD_AS("op_Implicit", static_cast<LayerMask (*)(int32_t)>(&LayerMask::op_Implicit),
                     kStaticOperator),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(LayerMask, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "LayerMask",
                                     .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                     .fields = kLayerMaskFields,
                                     .methods = kLayerMaskMethods});

} // namespace TavroEngine
