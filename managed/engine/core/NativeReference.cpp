/*
 * Registers NativeReference with the runtime as a public class with one field, its constructor,
 * and its equality and hash methods. The bodies are inline in the header, so a member renamed
 * there must be renamed in these tables too.
 */
#include "managed/engine/core/NativeReference.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Metadata gives the field assembly access, while the C++ member itself is public.
pravik::FieldInfo kNativeReferenceFields[] = {
    PRAVIK_FIELD(NativeReference, m_Ptr, pravik::kFieldAssembly),
};
pravik::MethodInfo kNativeReferenceMethods[] = {
    PRAVIK_CTOR(NativeReference, kPublicMethod),
    PRAVIK_METHOD(NativeReference, Equals, kOverrideMethod),
    PRAVIK_METHOD(NativeReference, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(NativeReference, op_Equality, kStaticOperator),
    PRAVIK_METHOD(NativeReference, op_Inequality, kStaticOperator),
};
} // namespace

PRAVIK_DEFINE_CLASS(NativeReference, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "NativeReference",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = kNativeReferenceFields,
                                      .methods = kNativeReferenceMethods});

} // namespace TavroEngine
