#include "managed/engine/core/SerializationCallbackReceiver.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
constexpr uint16_t kSerializationCallbackReceiverInterfaceMethod =
    pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract;
pravik::MethodInfo kReceiverMethods[] = {
    PRAVIK_METHOD(ISerializationCallbackReceiver, OnBeforeSerialize,
                  kSerializationCallbackReceiverInterfaceMethod),
    PRAVIK_METHOD(ISerializationCallbackReceiver, OnAfterDeserialize,
                  kSerializationCallbackReceiverInterfaceMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ISerializationCallbackReceiver, {.image = kEngineImage,
                                                     .nameSpace = "TavroEngine",
                                                     .name = "ISerializationCallbackReceiver",
                                                     .methods = kReceiverMethods});

} // namespace TavroEngine
