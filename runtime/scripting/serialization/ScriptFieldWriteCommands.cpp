// The write variant: every serialized field of a script instance as bytes on
// a binary write transfer, in the native byte order.
#include <array>

#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/RectOffsetRecord.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptValueConversions.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;
using OperationTable = std::array<ScriptFieldOperation, size_t(Kind::Count)>;

BinaryWriteTransfer& Writer(const ScriptTransferContext& context)
{
    return *static_cast<BinaryWriteTransfer*>(context.transfer);
}

void* FieldAt(const ScriptFieldCommand& command, const ScriptTransferContext& context)
{
    return ScriptFieldAddress(context, command.info.offset);
}

// Values narrower than 4 bytes are padded to 4; wider ones are not aligned.
template <uint32_t kSize> void WriteBytes(BinaryWriteTransfer& transfer, const void* data, uint64_t count)
{
    if (count != 0)
        transfer.GetWriter().Write(data, count * kSize);
    if constexpr (kSize < 4)
        transfer.Align();
}

// The matrix by rows of its column-major memory.
void WriteMatrix(BinaryWriteTransfer& transfer, const float* columnMajor)
{
    float rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = columnMajor[column * 4 + row];
    transfer.GetWriter().Write(rows, sizeof(rows));
}

void WriteString(BinaryWriteTransfer& transfer, ScriptingStringPtr string)
{
    EngineString text = ScriptFieldStringToUTF8(string);
    transfer.Transfer(text, "data");
}

void WriteReference(BinaryWriteTransfer& transfer, ScriptingObjectPtr object)
{
    int32_t instanceID = ScriptingObjectGetInstanceID(object);
    transfer.TransferPPtr(instanceID);
}

template <class Native> void WriteNative(BinaryWriteTransfer& transfer, Native& value)
{
    if constexpr (std::is_same_v<Native, RectOffsetRecord>)
        transfer.GetWriter().Write(&value, sizeof(value));
    else
        transfer.Transfer(value, "data");
}

// ---- plain fields --------------------------------------------------------------------

template <uint32_t kSize> void WritePlain(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    WriteBytes<kSize>(Writer(context), FieldAt(command, context), 1);
}

void WriteMatrixField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    WriteMatrix(Writer(context), static_cast<const float*>(FieldAt(command, context)));
}

void WriteStringField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    WriteString(Writer(context), *static_cast<ScriptingStringPtr*>(FieldAt(command, context)));
}

void WriteReferenceField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    WriteReference(Writer(context), *static_cast<ScriptingObjectPtr*>(FieldAt(command, context)));
}

// A null field is written as a freshly constructed object's value; the field stays null.
template <class Native>
void WriteHandleField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ScriptingObjectPtr handle =
        GetOrCreateScriptFieldObject(command.info.fieldClass, FieldAt(command, context), false);
    Native value;
    CopyScriptHandleToNative(handle, value);
    WriteNative(Writer(context), value);
}

// ---- array and list elements ---------------------------------------------------------

void WriteCount(const ScriptTransferContext& context)
{
    int32_t count = context.slot.count < 0 ? 0 : context.slot.count;
    Writer(context).GetWriter().Write(&count, sizeof(count));
}

template <uint32_t kSize> void WriteBlockElements(const ScriptFieldCommand&, ScriptTransferContext& context)
{
    WriteCount(context);
    const ScriptArraySlot& slot = context.slot;
    if (slot.count > 0)
        WriteBytes<kSize>(Writer(context), ScriptingArrayElementPtr(slot.array, 0, kSize),
                          uint64_t(slot.count));
    else if constexpr (kSize < 4)
        Writer(context).Align();
}

void WriteMatrixElements(const ScriptFieldCommand&, ScriptTransferContext& context)
{
    WriteCount(context);
    for (int32_t i = 0; i < context.slot.count; ++i)
        WriteMatrix(Writer(context),
                    static_cast<const float*>(ScriptingArrayElementPtr(context.slot.array, i, 64)));
}

void WriteStringElements(const ScriptFieldCommand&, ScriptTransferContext& context)
{
    WriteCount(context);
    for (int32_t i = 0; i < context.slot.count; ++i)
        WriteString(Writer(context), ScriptingArrayGetString(context.slot.array, uint32_t(i)));
}

void WriteReferenceElements(const ScriptFieldCommand&, ScriptTransferContext& context)
{
    WriteCount(context);
    for (int32_t i = 0; i < context.slot.count; ++i)
        WriteReference(Writer(context), ScriptingArrayGetObject(context.slot.array, uint32_t(i)));
}

// A null element is written as the native type's default value.
template <class Native> void WriteHandleElements(const ScriptFieldCommand&, ScriptTransferContext& context)
{
    WriteCount(context);
    for (int32_t i = 0; i < context.slot.count; ++i)
    {
        Native value;
        CopyScriptHandleToNative(ScriptingArrayGetObject(context.slot.array, uint32_t(i)), value);
        WriteNative(Writer(context), value);
    }
}

void WriteNestedArrayElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    WriteCount(context);
    RunNestedArrayElements(command, context, context.slot, command.info.transferClass);
}

void WriteArrayField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ScriptArrayFieldAccessor accessor(context, command.info);
    ScriptTransferContext elements = context;
    elements.slot = context.base != nullptr ? accessor.Get() : ScriptArraySlot();
    if (elements.slot.array == nullptr)
        elements.slot = {ScriptingNewArray(accessor.GetElementClass(), 0, 0), 0};
    command.elementOperation(command, elements);
}

void WriteCallback(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    if (!command.after)
        InvokeScriptFieldCallback(command, context);
}

// ---- the tables ---------------------------------------------------------------------

constexpr OperationTable MakePlainOperations()
{
    OperationTable table{};
    table[size_t(Kind::Boolean)] = &WritePlain<1>;
    table[size_t(Kind::Char)] = &WritePlain<2>;
    table[size_t(Kind::SByte)] = &WritePlain<1>;
    table[size_t(Kind::Byte)] = &WritePlain<1>;
    table[size_t(Kind::Int16)] = &WritePlain<2>;
    table[size_t(Kind::UInt16)] = &WritePlain<2>;
    table[size_t(Kind::Int32)] = &WritePlain<4>;
    table[size_t(Kind::UInt32)] = &WritePlain<4>;
    table[size_t(Kind::Int64)] = &WritePlain<8>;
    table[size_t(Kind::UInt64)] = &WritePlain<8>;
    table[size_t(Kind::Single)] = &WritePlain<4>;
    table[size_t(Kind::Double)] = &WritePlain<8>;
    table[size_t(Kind::String)] = &WriteStringField;
    table[size_t(Kind::Vector3)] = &WritePlain<12>;
    table[size_t(Kind::Vector2)] = &WritePlain<8>;
    table[size_t(Kind::Vector4)] = &WritePlain<16>;
    table[size_t(Kind::Rect)] = &WritePlain<16>;
    table[size_t(Kind::Quaternion)] = &WritePlain<16>;
    table[size_t(Kind::Matrix4x4)] = &WriteMatrixField;
    table[size_t(Kind::Bounds)] = &WritePlain<24>;
    table[size_t(Kind::Color)] = &WritePlain<16>;
    table[size_t(Kind::Color32)] = &WritePlain<4>;
    table[size_t(Kind::LayerMask)] = &WritePlain<4>;
    table[size_t(Kind::Enum32)] = &WritePlain<4>;
    table[size_t(Kind::Enum8)] = &WritePlain<1>;
    table[size_t(Kind::AnimationCurve)] = &WriteHandleField<AnimationCurve>;
    table[size_t(Kind::Gradient)] = &WriteHandleField<Gradient>;
    table[size_t(Kind::RectOffset)] = &WriteHandleField<RectOffsetRecord>;
    table[size_t(Kind::GUIStyle)] = &WriteHandleField<GUIStyle>;
    table[size_t(Kind::Reference)] = &WriteReferenceField;
    return table;
}

constexpr OperationTable MakeElementOperations()
{
    OperationTable table{};
    table[size_t(Kind::Boolean)] = &WriteBlockElements<1>;
    table[size_t(Kind::Char)] = &WriteBlockElements<2>;
    table[size_t(Kind::SByte)] = &WriteBlockElements<1>;
    table[size_t(Kind::Byte)] = &WriteBlockElements<1>;
    table[size_t(Kind::Int16)] = &WriteBlockElements<2>;
    table[size_t(Kind::UInt16)] = &WriteBlockElements<2>;
    table[size_t(Kind::Int32)] = &WriteBlockElements<4>;
    table[size_t(Kind::UInt32)] = &WriteBlockElements<4>;
    table[size_t(Kind::Int64)] = &WriteBlockElements<8>;
    table[size_t(Kind::UInt64)] = &WriteBlockElements<8>;
    table[size_t(Kind::Single)] = &WriteBlockElements<4>;
    table[size_t(Kind::Double)] = &WriteBlockElements<8>;
    table[size_t(Kind::String)] = &WriteStringElements;
    table[size_t(Kind::Vector3)] = &WriteBlockElements<12>;
    table[size_t(Kind::Vector2)] = &WriteBlockElements<8>;
    table[size_t(Kind::Vector4)] = &WriteBlockElements<16>;
    table[size_t(Kind::Rect)] = &WriteBlockElements<16>;
    table[size_t(Kind::Quaternion)] = &WriteBlockElements<16>;
    table[size_t(Kind::Matrix4x4)] = &WriteMatrixElements;
    table[size_t(Kind::Bounds)] = &WriteBlockElements<24>;
    table[size_t(Kind::Color)] = &WriteBlockElements<16>;
    table[size_t(Kind::Color32)] = &WriteBlockElements<4>;
    table[size_t(Kind::LayerMask)] = &WriteBlockElements<4>;
    table[size_t(Kind::Enum32)] = &WriteBlockElements<4>;
    table[size_t(Kind::Enum8)] = &WriteBlockElements<1>;
    table[size_t(Kind::AnimationCurve)] = &WriteHandleElements<AnimationCurve>;
    table[size_t(Kind::Gradient)] = &WriteHandleElements<Gradient>;
    table[size_t(Kind::RectOffset)] = &WriteHandleElements<RectOffsetRecord>;
    table[size_t(Kind::GUIStyle)] = &WriteHandleElements<GUIStyle>;
    table[size_t(Kind::Reference)] = &WriteReferenceElements;
    return table;
}

constexpr OperationTable kPlainOperations = MakePlainOperations();
constexpr OperationTable kElementOperations = MakeElementOperations();

} // namespace

const ScriptFieldVariant kScriptFieldWriteVariant{
    kScriptTransferWrite, kPlainOperations.data(),    kElementOperations.data(),
    &WriteArrayField,     &NestedClassCommandInPlace, &WriteNestedArrayElements,
    &WriteCallback,
};

void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance,
                               ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    TransferScriptFieldsOfVariant(kScriptFieldWriteVariant, transfer, instance, scriptClass, cache);
}
