/*
 * Describes the cloud feature's base class and its device variant to the runtime; the method
 * bodies are in the header.
 */
#include "game/plugins/platform/CloudServices.h"

namespace game
{

namespace
{
// Every base method except the constructor is a virtual introduced here, so they share one set of
// flags: virtual, in a new slot.
constexpr uint32_t kSlot = kVirtualMethod | pravik::kMethodNewSlot;
pravik::MethodInfo kCloudMethods[] = {
    PRAVIK_CTOR(CloudServices, kPublicMethod),
    PRAVIK_METHOD(CloudServices, CloudKeyValueStoreDidChangeExternally, kSlot),
    PRAVIK_METHOD(CloudServices, Initialise, kSlot),
    PRAVIK_METHOD(CloudServices, IsAvailable, kSlot),
    PRAVIK_METHOD(CloudServices, SetBool, kSlot),
    PRAVIK_METHOD(CloudServices, SetLong, kSlot),
    PRAVIK_METHOD(CloudServices, SetDouble, kSlot),
    PRAVIK_METHOD(CloudServices, SetString, kSlot),
    PRAVIK_METHOD(CloudServices, SetList, kSlot),
    PRAVIK_METHOD(CloudServices, SetDictionary, kSlot),
    PRAVIK_METHOD(CloudServices, GetBool, kSlot),
    PRAVIK_METHOD(CloudServices, GetLong, kSlot),
    PRAVIK_METHOD(CloudServices, GetDouble, kSlot),
    PRAVIK_METHOD(CloudServices, GetString, kSlot),
    PRAVIK_METHOD(CloudServices, GetList, kSlot),
    PRAVIK_METHOD(CloudServices, GetDictionary, kSlot),
    PRAVIK_METHOD(CloudServices, Synchronise, kSlot),
    PRAVIK_METHOD(CloudServices, RemoveKey, kSlot),
};
// The device variant overrides nothing, so the constructor is its only entry and calls on it run
// the base's bodies.
pravik::MethodInfo kCloudServicesIosMethods[] = {
    PRAVIK_CTOR(CloudServicesIos, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CloudServices, {.image = kGameImage, .name = "CloudServices", .methods = kCloudMethods});
PRAVIK_DEFINE_CLASS(CloudServicesIos,
                    {.image = kGameImage, .name = "CloudServicesIos", .methods = kCloudServicesIosMethods});

} // namespace game
