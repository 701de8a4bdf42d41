#include "runtime/scripting/serialization/ManagedFieldHelpers.h"

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"

namespace
{
EngineString ReferenceTypeName(ScriptingClassPtr klass)
{
    // A class named Foo gives "PPtr<$Foo>"; without a class the result is "PPtr<$>".
    EngineString name = "PPtr<$";
    name += klass != nullptr ? ScriptingClassGetName(klass) : "";
    name += ">";
    return name;
}

void ReferenceNode(TypeTreeBuildTransfer& transfer, const char* name, ScriptingClassPtr klass,
                   uint32_t metaFlags)
{
    EngineString typeName = ReferenceTypeName(klass);
    int32_t instanceID = 0;
    transfer.BeginField(name, typeName.c_str(), nullptr, metaFlags);
    transfer.TransferPPtr(instanceID);
    transfer.EndField();
}
} // namespace

ManagedFieldObject GetOrCreateFieldObject(const ScriptFieldInfo& field, const ScriptTransferContext& instance,
                                          bool create)
{
    // Both returns set found, so a caller tells the missing base by the null object.
    if (instance.base == nullptr)
        return {true, nullptr, nullptr};
    ScriptingObjectPtr object =
        GetOrCreateScriptFieldObject(field.fieldClass, ScriptFieldAddress(instance, field.offset), create);
    return {true, object, field.fieldClass};
}

void TransferNestedClassTypeTree(TypeTreeBuildTransfer& transfer, const ScriptFieldCommand& head,
                                 ScriptTransferContext& outer, const ScriptTransferContext& nested,
                                 const char* name, uint32_t metaFlags, ScriptingClassPtr klass)
{
    transfer.BeginField(name, klass != nullptr ? ScriptingClassGetName(klass) : "Generic Pravik", nullptr,
                        metaFlags);
    // Run while the node is open, so that the fields the commands emit become its children.
    RunOwnedScriptFieldCommands(head, outer, nested);
    transfer.EndField();
}

void TransferManagedArrayTypeTree(const ScriptFieldCommand& head, ScriptTransferContext& outer,
                                  ScriptTransferContext element, TypeTreeBuildTransfer& transfer)
{
    // The count stays 0, yet one element is still described: it stands for the type of them all.
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    TransferNestedClassTypeTree(transfer, head, outer, element, "data", 0, nullptr);
    transfer.EndArrayField();
}

void TransferObjectReferenceTypeTree(const ScriptFieldInfo& field, TypeTreeBuildTransfer& transfer)
{
    ReferenceNode(transfer, field.name, field.fieldClass, field.metaFlags);
}

void TransferObjectReferenceListTypeTree(const ScriptFieldInfo& field, TypeTreeBuildTransfer& transfer)
{
    int32_t count = 0;
    transfer.BeginField(field.name, "vector", nullptr, field.metaFlags);
    transfer.BeginArrayField("Array", "Array", &count, 0);
    // The element's type comes from transferClass, while a single reference uses fieldClass. The
    // field's flags go on the outer node and the element gets 0.
    ReferenceNode(transfer, "data", field.transferClass, 0);
    transfer.EndArrayField();
    transfer.EndField();
}
