// The type-tree variant: the serialized fields of a script class described as
// nodes below the behaviour's own, in the form every other variant stores.
// Only nested class fields of the instance are touched (null ones are made).
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ManagedFieldHelpers.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptFieldNativeValues.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;

TypeTreeBuildTransfer& Builder(const ScriptTransferContext& context)
{
    return *static_cast<TypeTreeBuildTransfer*>(context.transfer);
}

// The node the builder ended last, below the current one.
TypeTreeNode& LastNode(TypeTreeBuildTransfer& transfer)
{
    return transfer.GetCurrent().FirstChild().LastSibling().GetNode();
}

// What the engine's own value types do not mark on their nodes themselves.
template <Kind K> void MarkValueNode(TypeTreeBuildTransfer& transfer)
{
    if constexpr (K == Kind::Vector3 || K == Kind::Vector4 || K == Kind::Quaternion)
        LastNode(transfer).m_MetaFlag |= 0x200000;
    else if constexpr (K == Kind::Rect)
        LastNode(transfer).m_Version = 2;
}

// Byte arrays align after their "Array" node too; signed bytes only after the container.
template <Kind K> constexpr bool kAlignsArrayNode = K == Kind::Byte || K == Kind::Boolean || K == Kind::Enum8;

template <Kind K> struct PlainNode
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        TypeTreeBuildTransfer& transfer = Builder(context);
        const ScriptFieldInfo& info = command.info;
        if constexpr (K == Kind::Reference)
        {
            TransferObjectReferenceTypeTree(info, transfer);
        }
        else if constexpr (kScriptNativeInPlace<N>)
        {
            // The node is given the field's own address.
            N& value = *static_cast<N*>(ScriptFieldAddress(context, info.offset));
            transfer.Transfer(value, info.name, info.metaFlags);
            MarkValueNode<K>(transfer);
        }
        else
        {
            N value{};
            transfer.Transfer(value, info.name, info.metaFlags);
        }
        if constexpr (ScriptNativeOf<K>::kAlignAfter)
            transfer.Align();
    }
};

template <Kind K> struct ElementNodes
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        TypeTreeBuildTransfer& transfer = Builder(context);
        const ScriptFieldInfo& info = command.info;
        if constexpr (K == Kind::Reference)
        {
            TransferObjectReferenceListTypeTree(info, transfer);
        }
        else
        {
            int32_t count = 0;
            N element{};
            transfer.BeginField(info.name, "vector", nullptr, info.metaFlags);
            transfer.BeginArrayField("Array", "Array", &count, 0);
            transfer.Transfer(element, "data");
            MarkValueNode<K>(transfer);
            transfer.EndArrayField();
            if constexpr (kAlignsArrayNode<K>)
                transfer.Align();
            transfer.EndField();
            if constexpr (ScriptNativeOf<K>::kAlignAfter)
                transfer.Align();
        }
    }
};

void ArrayFieldNodes(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    command.elementOperation(command, context);
}

void NestedClassNode(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    TransferNestedClassTypeTree(Builder(context), command, context,
                                GetNestedTransferContext(command, context), command.info.name,
                                command.info.metaFlags, command.info.fieldClass);
}

// The element is described from a scratch value: the array plays no part.
void NestedArrayNodes(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    TypeTreeBuildTransfer& transfer = Builder(context);
    ScriptingClassPtr elementClass = command.info.transferClass;
    ScriptTransferContext element = context;
    element.klass = elementClass;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    if (ScriptingClassIsValueType(elementClass))
    {
        int32_t size = ScriptingClassGetInstanceSize(elementClass) - 16;
        scratch.resize_initialized(uint64_t(size > 0 ? size : 0) + 16, 0);
        element.hasObjectHeader = false;
        element.base = scratch.data();
    }
    else
    {
        element.hasObjectHeader = true;
        element.base = NewConstructedScriptObject(elementClass);
    }
    transfer.BeginField(command.info.name, command.elementClassName, nullptr, command.info.metaFlags);
    TransferManagedArrayTypeTree(command, context, element, transfer);
    transfer.EndField();
}

// In the list, as in every variant, but type trees call neither method.
void CallbackNothing(const ScriptFieldCommand&, ScriptTransferContext&) {}

constexpr ScriptOperationTable kPlainOperations = MakeScriptOperationTable<PlainNode>();
constexpr ScriptOperationTable kElementOperations = MakeScriptOperationTable<ElementNodes>();
} // namespace

const ScriptFieldVariant kScriptFieldTypeTreeVariant{
    kScriptTransferTypeTree, kPlainOperations.data(), kElementOperations.data(), &ArrayFieldNodes,
    &NestedClassNode,        &NestedArrayNodes,       &CallbackNothing,
};

void TransferScriptFieldsTypeTree(TypeTreeBuildTransfer& transfer, ScriptingObjectPtr instance,
                                  ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    if (instance != nullptr && scriptClass != nullptr)
        transfer.SetScriptRange(instance, ScriptingClassGetInstanceSize(scriptClass));
    TransferScriptFieldsOfVariant(kScriptFieldTypeTreeVariant, transfer, instance, scriptClass, cache);
}
