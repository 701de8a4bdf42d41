/*
 * Builds an object's type tree by running its transfer code against a tree builder, and holds the
 * replaceable hook that supplies script instance ranges.
 */
#include "runtime/persistence/serialize/ObjectSerialization.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

namespace
{
IScriptRanges g_NoScriptRanges;
// Never null, so GenerateTypeTree can call through it without a check.
IScriptRanges* g_ScriptRanges = &g_NoScriptRanges;
} // namespace

void SetScriptRanges(IScriptRanges* ranges)
{
    g_ScriptRanges = ranges != nullptr ? ranges : &g_NoScriptRanges;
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
    // An unregistered class gets size 0 and, through GetSerializedClassName, an empty root type
    // name.
    int32_t size = record != nullptr ? record->size : 0;
    TypeTreeBuildTransfer transfer(tree, flags, &object, size);
    if (object.GetClassID() == ClassID::kPravikBehaviour)
    {
        ScriptRange range = g_ScriptRanges->GetScriptRange(object);
        transfer.SetScriptRange(range.start, range.size);
    }
    // The root must be open before the object transfers itself, so that its fields become children
    // of "Base".
    transfer.BeginField("Base", GetSerializedClassName(object), &object, 0);
    object.VirtualRedirectTransfer(transfer);
    transfer.EndField();
}
