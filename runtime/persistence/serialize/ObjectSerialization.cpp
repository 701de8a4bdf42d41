#include "runtime/persistence/serialize/ObjectSerialization.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

namespace
{
ScriptRangeFunction g_ScriptRangeFunction = nullptr;
} // namespace

void SetScriptRangeFunction(ScriptRangeFunction function)
{
    g_ScriptRangeFunction = function;
}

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
    if (object.GetClassID() == ClassID::kPravikBehaviour && g_ScriptRangeFunction != nullptr)
    {
        ScriptRange range = g_ScriptRangeFunction(object);
        transfer.SetScriptRange(range.start, range.size);
    }
    transfer.BeginField("Base", GetSerializedClassName(object), &object, 0);
    object.VirtualRedirectTransfer(transfer);
    transfer.EndField();
}
