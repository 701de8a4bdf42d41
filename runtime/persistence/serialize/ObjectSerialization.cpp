#include "runtime/persistence/serialize/ObjectSerialization.h"

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

const char* GetSerializedClassName(const Object& object)
{
    const char* name = GetObjectRegistry().ClassNameOf(object.GetClassID());
    return name != nullptr ? name : "";
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const RTTI* record = GetObjectRegistry().FindClassRecord(object.GetClassID());
    int32_t size = record != nullptr ? record->size : 0;
    TypeTreeBuildTransfer transfer(tree, flags, &object, size);
    // A script behaviour's managed fields would add a second range here; the
    // scripting bridge supplies it once it describes managed instances.
    transfer.BeginField("Base", GetSerializedClassName(object), &object, 0);
    object.VirtualRedirectTransfer(transfer);
    transfer.EndField();
}
