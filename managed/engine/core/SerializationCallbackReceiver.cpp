#include "managed/engine/core/SerializationCallbackReceiver.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
constexpr uint16_t kInterfaceMethod =
    pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract;
pravik::MethodInfo kReceiverMethods[] = {
    PRAVIK_METHOD(ISerializationCallbackReceiver, OnBeforeSerialize, kInterfaceMethod),
    PRAVIK_METHOD(ISerializationCallbackReceiver, OnAfterDeserialize, kInterfaceMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ISerializationCallbackReceiver, {.image = kEngineImage,
                                                     .nameSpace = "TavroEngine",
                                                     .name = "ISerializationCallbackReceiver",
                                                     .methods = kReceiverMethods});

} // namespace TavroEngine
