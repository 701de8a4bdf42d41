// The tolerant-read variant: the serialized fields of a script instance read
// from stored data whose layout may differ from the class's, each field found
// by name (or a former name) in the stored tree through the transfer
// framework's tolerant reader, converted where a converter exists. Fields the
// data lacks keep their values.
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptFieldNativeValues.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;

TolerantReadTransfer& Reader(const ScriptTransferContext& context)
{
    return *static_cast<TolerantReadTransfer*>(context.transfer);
}

template <Kind K> struct PlainRead
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        TolerantReadTransfer& transfer = Reader(context);
        const ScriptFieldInfo& info = command.info;
        void* field = ScriptFieldAddress(context, info.offset);
        if constexpr (kScriptNativeInPlace<N>)
        {
            // Read in place: components the stored node lacks keep their values.
            transfer.Transfer(*static_cast<N*>(field), info.name);
            if constexpr (K == Kind::Boolean)
                NormaliseScriptBooleans(field, 1);
        }
        else
        {
            N value{};
            transfer.Transfer(value, info.name);
            if (transfer.DidReadLastField())
                StoreScriptNative(value, field, info.fieldClass, transfer.GetFlags());
        }
    }
};

template <Kind K> struct ElementRead
{
    static void Run(const ScriptFieldCommand& command, ScriptTransferContext& context)
    {
        using N = typename ScriptNativeOf<K>::Type;
        TolerantReadTransfer& transfer = Reader(context);
        ScriptNativeVector<N> values;
        transfer.Transfer(values, command.info.name);
        if (!transfer.DidReadLastField())
            return;
        StoreScriptNativeElements(values.data(), int32_t(values.size()), context.slot,
                                  command.info.transferClass, transfer.GetFlags(), K == Kind::Boolean);
    }
};

void SkipOwnedCommands(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    context.cursor->next += command.ownedCount;
}

// The nested object is made even when the stored data lacks it.
void NestedClassRead(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ScriptTransferContext nested = GetNestedTransferContext(command, context);
    TolerantReadTransfer& transfer = Reader(context);
    if (transfer.BeginField(command.info.name, command.info.typeName, nullptr, true) == 0)
    {
        SkipOwnedCommands(command, context);
        return;
    }
    RunOwnedScriptFieldCommands(command, context, nested);
    transfer.EndField();
}

// Elements are found one by one below the stored "Array"; an array whose
// stored node has none keeps its elements.
void NestedArrayRead(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    TolerantReadTransfer& transfer = Reader(context);
    const ScriptFieldCommand* first = context.cursor->next;
    SkipOwnedCommands(command, context);
    if (transfer.BeginField(command.info.name, command.elementClassName, nullptr, true) == 0)
        return;
    int32_t count = 0;
    if (transfer.BeginArrayField("Array", "Array", count) != 0)
    {
        if (transfer.CheckedArrayCount(count, 1, command.info.name))
        {
            ScriptingClassPtr elementClass = command.info.transferClass;
            context.slot.Resize(elementClass, count);
            ScriptArrayElementIterator elements(context.slot, elementClass, context);
            for (int32_t i = 0; i < count && !transfer.IsCorrupted(); ++i)
            {
                ScriptTransferContext& element = elements.PrepareElement(uint32_t(i));
                if (transfer.BeginField("data", command.elementClassName, nullptr, true) == 0)
                    continue;
                ScriptFieldCommandCursor cursor{first, first, first + command.ownedCount, command.ownedCount,
                                                command.ownedCount};
                RunScriptFieldCommandRange(cursor, element);
                transfer.EndField();
            }
        }
        transfer.EndArrayField();
    }
    transfer.EndField();
}

void CallbackRead(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    if (command.after)
        InvokeScriptFieldCallback(command, context);
}

constexpr ScriptOperationTable kPlainOperations = MakeScriptOperationTable<PlainRead>();
constexpr ScriptOperationTable kElementOperations = MakeScriptOperationTable<ElementRead>();
} // namespace

const ScriptFieldVariant kScriptFieldTolerantVariant{
    kScriptTransferTolerantRead,
    kPlainOperations.data(),
    kElementOperations.data(),
    &ReadArrayFieldCommand,
    &NestedClassRead,
    &NestedArrayRead,
    &CallbackRead,
};

void TransferScriptFieldsTolerantRead(TolerantReadTransfer& transfer, ScriptingObjectPtr instance,
                                      ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    if (instance == nullptr || scriptClass == nullptr)
        return;
    // The script's renamed fields are registered under its class name.
    const char* outer = transfer.GetCurrentTypeName();
    transfer.SetCurrentTypeName(ScriptingClassGetName(scriptClass));
    TransferScriptFieldsOfVariant(kScriptFieldTolerantVariant, transfer, instance, scriptClass, cache);
    transfer.SetCurrentTypeName(outer);
}
