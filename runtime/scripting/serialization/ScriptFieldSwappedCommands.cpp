// The byte-swapped-read variant: the native read's fields and order from data
// written in the other byte order, every multi-byte value reversed after it
// is read (packed colours keep their byte order), through the transfer
// framework's swapped reader. Its list is never cached.
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptFieldNativeValues.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;

SwappedReadTransfer& Reader(const ScriptTransferContext& context)
{
    return *static_cast<SwappedReadTransfer*>(context.transfer);
}

template <Kind K> struct PlainRead
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        SwappedReadTransfer& transfer = Reader(context);
        const ScriptFieldInfo& info = command.info;
        void* field = ScriptFieldAddress(context, info.offset);
        if constexpr (kScriptNativeInPlace<N>)
        {
            transfer.Transfer(*static_cast<N*>(field), info.name);
            if constexpr (K == Kind::Boolean)
                NormaliseScriptBooleans(field, 1);
        }
        else
        {
            bool wasCorrupted = transfer.GetReader().IsOutOfBounds();
            N value{};
            transfer.Transfer(value, info.name);
            // A length that cannot fit fails the field; fields read so far stay.
            if (wasCorrupted || !transfer.GetReader().IsOutOfBounds())
                StoreScriptNative(value, field, info.fieldClass, transfer.GetFlags());
        }
        if constexpr (ScriptNativeOf<K>::kAlignAfter)
            transfer.Align();
    }
};

template <Kind K> struct ElementRead
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        SwappedReadTransfer& transfer = Reader(context);
        bool wasCorrupted = transfer.GetReader().IsOutOfBounds();
        ScriptNativeVector<N> values;
        transfer.Transfer(values, command.info.name);
        if constexpr (ScriptNativeOf<K>::kAlignAfter)
            transfer.Align();
        if (!wasCorrupted && transfer.GetReader().IsOutOfBounds())
        {
            context.slot.count = -1; // the field keeps what it held
            return;
        }
        StoreScriptNativeElements(values.data(), int32_t(values.size()), context.slot,
                                  command.info.transferClass, transfer.GetFlags(), K == Kind::Boolean);
    }
};

void NestedArrayRead(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    SwappedReadTransfer& transfer = Reader(context);
    int32_t count = 0;
    transfer.Transfer(count, "size");
    // Every element takes at least one byte: a count beyond the bytes left is corrupt.
    if (!transfer.CheckedCount(count, 1, command.info.name))
    {
        RunNestedArrayElements(command, context, ScriptArraySlot(), command.info.transferClass);
        context.slot.count = -1;
        return;
    }
    context.slot.Resize(command.info.transferClass, count);
    RunNestedArrayElements(command, context, context.slot, command.info.transferClass);
}

void CallbackRead(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    if (command.after)
        InvokeScriptFieldCallback(command, context);
}

constexpr ScriptOperationTable kPlainOperations = MakeScriptOperationTable<PlainRead>();
constexpr ScriptOperationTable kElementOperations = MakeScriptOperationTable<ElementRead>();
} // namespace

const ScriptFieldVariant kScriptFieldSwappedVariant{
    kScriptTransferSwappedRead,
    kPlainOperations.data(),
    kElementOperations.data(),
    &ReadArrayFieldCommand,
    &NestedClassCommandInPlace,
    &NestedArrayRead,
    &CallbackRead,
};

void TransferScriptFieldsSwappedRead(SwappedReadTransfer& transfer, ScriptingObjectPtr instance,
                                     ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    TransferScriptFieldsOfVariant(kScriptFieldSwappedVariant, transfer, instance, scriptClass, cache);
}
