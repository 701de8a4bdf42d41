#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class TypeTreeBuildTransfer;
struct ScriptFieldCommand;
struct ScriptFieldInfo;
struct ScriptTransferContext;

// Small operations on the managed fields of script objects that the field
// commands of several variants share.

// What a class-typed field holds.
struct ManagedFieldObject
{
    bool found = true;
    ScriptingObjectPtr object = nullptr; // null only without a base
    ScriptingClassPtr klass = nullptr;   // the field's class; none without a base
};

// The object held by the field of the context's base (the offset less the
// object header for raw value data); when null, a new object of the field's
// class with its constructor run, stored into the field when create is set.
ManagedFieldObject GetOrCreateFieldObject(const ScriptFieldInfo& field, const ScriptTransferContext& instance,
                                          bool create);

// The nodes of an array of nested classes below its container: the "Array"
// node with its "size" and one "data" element of type "Generic Pravik" whose
// children are the element commands that follow head, run over element.
void TransferManagedArrayTypeTree(const ScriptFieldCommand& head, ScriptTransferContext& outer,
                                  ScriptTransferContext element, TypeTreeBuildTransfer& transfer);
// An engine reference field: "PPtr<$" + the field class's name + ">" with the
// persistent pointer's two children.
void TransferObjectReferenceTypeTree(const ScriptFieldInfo& field, TypeTreeBuildTransfer& transfer);
// An array or list of engine references: "vector", its "Array" with "size",
// and a "data" element typed as a reference to the element class.
void TransferObjectReferenceListTypeTree(const ScriptFieldInfo& field, TypeTreeBuildTransfer& transfer);

// One nested class as a node named name of the class's name ("Generic
// Pravik" without a class) whose children are the head's owned commands run
// over nested.
void TransferNestedClassTypeTree(TypeTreeBuildTransfer& transfer, const ScriptFieldCommand& head,
                                 ScriptTransferContext& outer, const ScriptTransferContext& nested,
                                 const char* name, uint32_t metaFlags, ScriptingClassPtr klass);
