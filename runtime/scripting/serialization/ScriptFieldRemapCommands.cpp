// The reference-remap variant: every engine reference in a script instance's
// serialized fields (directly, in styles, arrays, lists and nested classes)
// handed to the remap transfer's functor with the OR of the meta flags of the
// fields around it; the references are stored back through the instance-ID
// lookup in both modes. Its list keeps only what can hold references.
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptFieldNativeValues.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;

ReferenceRemapTransfer& Remapper(const ScriptTransferContext& context)
{
    return *static_cast<ReferenceRemapTransfer*>(context.transfer);
}

// Kinds that hold no references never reach a remap list (the references-only
// filter drops them); the entry only keeps them out of the nested-class test.
void HoldsNoReferences(const ScriptFieldCommand&, ScriptTransferContext&) {}

class MetaFlagScope
{
public:
    MetaFlagScope(ReferenceRemapTransfer& transfer, uint32_t flags)
        : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~MetaFlagScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }

private:
    ReferenceRemapTransfer& m_Transfer;
    bool m_Pushed;
};

template <Kind K> struct PlainRemap
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        ReferenceRemapTransfer& transfer = Remapper(context);
        const ScriptFieldInfo& info = command.info;
        void* field = ScriptFieldAddress(context, info.offset);
        if constexpr (K == Kind::Reference)
        {
            ScriptReference reference;
            LoadScriptNative(field, reference);
            transfer.Transfer(reference, info.name, info.metaFlags);
            // Stored in both modes: a wrapper of a destroyed object turns null.
            StoreScriptNative(reference, field, info.fieldClass, transfer.GetFlags());
        }
        else if constexpr (K == Kind::GUIStyle)
        {
            ScriptingObjectPtr handle = GetOrCreateScriptFieldObject(info.fieldClass, field, true);
            GUIStyle style;
            CopyScriptHandleToNative(handle, style);
            transfer.Transfer(style, info.name, info.metaFlags);
            CopyNativeToScriptHandle(style, handle);
            CallGUIStyleAfterDeserialize(handle);
        }
        else
        {
            HoldsNoReferences(command, context);
        }
    }
};

template <Kind K> struct ElementRemap
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        if constexpr (K == Kind::Reference || K == Kind::GUIStyle)
        {
            using N = typename ScriptNativeOf<K>::Type;
            ReferenceRemapTransfer& transfer = Remapper(context);
            ScriptNativeVector<N> values;
            LoadScriptNativeElements<N>(context.slot, values);
            transfer.Transfer(values, command.info.name, command.info.metaFlags);
            // Same count: the slot's array is kept and refilled.
            StoreScriptNativeElements(values.data(), int32_t(values.size()), context.slot,
                                      command.info.transferClass, transfer.GetFlags(), false);
        }
        else
        {
            HoldsNoReferences(command, context);
        }
    }
};

void ArrayFieldRemap(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ScriptArrayFieldAccessor accessor(context, command.info);
    ScriptTransferContext elements = context;
    elements.slot = context.base != nullptr ? accessor.Get() : ScriptArraySlot();
    if (elements.slot.array == nullptr)
        elements.slot = {ScriptingNewArray(accessor.GetElementClass(), 0, 0), 0};
    command.elementOperation(command, elements);
    // Only a write-back turns a null array or list into an empty one.
    if (Remapper(context).IsWritingBack())
        accessor.Set(elements.slot);
}

void NestedClassRemap(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    MetaFlagScope flags(Remapper(context), command.info.metaFlags);
    NestedClassCommandInPlace(command, context);
}

void NestedArrayRemap(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    MetaFlagScope flags(Remapper(context), command.info.metaFlags);
    RunNestedArrayElements(command, context, context.slot, command.info.transferClass);
}

void CallbackRemap(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    if (command.before || Remapper(context).IsWritingBack())
        InvokeScriptFieldCallback(command, context);
}

constexpr ScriptOperationTable kPlainOperations = MakeScriptOperationTable<PlainRemap>();
constexpr ScriptOperationTable kElementOperations = MakeScriptOperationTable<ElementRemap>();
} // namespace

const ScriptFieldVariant kScriptFieldRemapVariant{
    kScriptTransferRemap, kPlainOperations.data(), kElementOperations.data(),
    &ArrayFieldRemap,     &NestedClassRemap,       &NestedArrayRemap,
    &CallbackRemap,
};

void TransferScriptFieldsRemap(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance,
                               ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    TransferScriptFieldsOfVariant(kScriptFieldRemapVariant, transfer, instance, scriptClass, cache);
}
