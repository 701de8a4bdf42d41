/*
 * Walks the object graph depth first: each newly found object is visited by a remap transfer that
 * hands its references back to the same functor.
 */
#include "runtime/persistence/serialize/IDCollectorFunctor.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"

namespace
{
constexpr uint32_t kCollectReferencesFlag = 0x40;
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kCollectReferencesFlag) == 0)
        return instanceID;
    Object* object = InstanceIDToObject(instanceID);
    // Only the first insertion recurses, so in A to B to A the second A stops here. IDs without an
    // object are not recorded.
    if (object != nullptr && m_Output.insert(instanceID).second)
    {
        ReferenceRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
    }
    return instanceID;
}

void CollectReferencedObjectIDs(Object& object, InstanceIDSet& output)
{
    IDCollectorFunctor functor(output);
    functor.GenerateInstanceID(object.GetInstanceID(), kCollectReferencesFlag);
}
