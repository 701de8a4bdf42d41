// The native-read variant: the serialized fields of a script instance filled
// from a binary read transfer in the native byte order. Counts and lengths
// from the stream are checked against the bytes that remain before anything
// is sized for them.
#include <array>

#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/RectOffsetRecord.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptValueConversions.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
using Kind = ScriptValueKind;
using OperationTable = std::array<ScriptFieldOperation, size_t(Kind::Count)>;

// The context carries its transfer untyped, so this cast holds only while the read variant is run
// with a BinaryReadTransfer. TransferScriptFieldsRead keeps that rule by pairing the two itself.
BinaryReadTransfer& Reader(const ScriptTransferContext& context)
{
    return *static_cast<BinaryReadTransfer*>(context.transfer);
}

void* FieldAt(const ScriptFieldCommand& command, const ScriptTransferContext& context)
{
    return ScriptFieldAddress(context, command.info.offset);
}

// Reads count values of kSize bytes straight into managed memory, so the stored bytes must already
// have the managed layout and the native byte order.
template <uint32_t kSize> void ReadBytes(BinaryReadTransfer& transfer, void* data, uint64_t count)
{
    if (count != 0)
        transfer.ReadDirect(data, count * kSize);
    // Values narrower than 4 bytes can leave the stream off a 4-byte boundary: one bool takes 1
    // byte, then padding is skipped. The wider sizes used here (4, 8, 12, 16, 24) are multiples of
    // 4 and need no such step.
    if constexpr (kSize < 4)
        transfer.Align();
}

// Any stored byte but 0 is true: a managed bool never holds another value.
void NormaliseBooleans(void* data, uint64_t count)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint64_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
}

// The stream holds the matrix row by row while the managed memory holds it column by column, so it
// cannot be copied as a block. The value at row 1, column 2 is read from rows[6] and stored at
// columnMajor[9].
void ReadMatrix(BinaryReadTransfer& transfer, float* columnMajor)
{
    // The 64 bytes go through a local buffer because transposing within the destination would
    // overwrite values still to be moved.
    float rows[16];
    transfer.ReadDirect(rows, sizeof(rows));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            columnMajor[column * 4 + row] = rows[row * 4 + column];
}

// False (and nothing stored) when the length cannot fit in what remains.
bool ReadString(BinaryReadTransfer& transfer, const char* name, ScriptingStringPtr& out)
{
    // The state before the read is kept so that only a failure caused by this string returns
    // false. A reader that was already out of bounds does not count as a new failure here.
    bool wasCorrupted = transfer.GetReader().IsOutOfBounds();
    EngineString text;
    transfer.Transfer(text, name);
    if (!wasCorrupted && transfer.GetReader().IsOutOfBounds())
        return false;
    out = ScriptFieldStringFromBytes(text.data(), uint32_t(text.size()));
    return true;
}

// The stream yields an instance ID, not an object. StoreScriptReference turns it into the managed
// value in the slot, guided by the transfer's flags, so field slots and array elements can share
// this path.
void ReadReference(BinaryReadTransfer& transfer, void* slot)
{
    int32_t instanceID = 0;
    transfer.TransferPPtr(instanceID);
    StoreScriptReference(slot, instanceID, transfer.GetFlags());
}

template <class Native> void ReadNative(BinaryReadTransfer& transfer, Native& value)
{
    // The record is filled as one raw block, which works only while its memory layout equals its
    // stored layout. The other handle types describe their own members to the transfer.
    if constexpr (std::is_same_v<Native, RectOffsetRecord>)
        transfer.ReadDirect(&value, sizeof(value));
    else
        transfer.Transfer(value, "data");
}

// The fewest stream bytes one element takes.
template <class Native> constexpr uint64_t kMinimumNativeBytes = 16;
// These minimums feed the count check in ReadHandleElements, so one must never exceed the smallest
// real element or valid arrays would be refused. With 100 bytes left, a count of 2 gradients needs
// at least 136 and is rejected.
template <> constexpr uint64_t kMinimumNativeBytes<Gradient> = 68;
template <> constexpr uint64_t kMinimumNativeBytes<GUIStyle> = GUIStyle::kMinimumStreamSize;

// A filled style hears of it; the other handles have nothing to tell.
void AfterHandleRead(ScriptingObjectPtr handle, const GUIStyle*)
{
    CallGUIStyleAfterDeserialize(handle);
}
// The second parameter only selects the overload and is never read, so callers may pass null. A
// GUIStyle pointer prefers the typed overload above, and other handle types convert to const void*
// and end here.
void AfterHandleRead(ScriptingObjectPtr, const void*) {}

// ---- plain fields --------------------------------------------------------------------

template <uint32_t kSize> void ReadPlain(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ReadBytes<kSize>(Reader(context), FieldAt(command, context), 1);
}

// Goes beyond ReadPlain<1> by rewriting the byte afterwards: a stored 2, for example, becomes 1.
void ReadBooleanField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    void* field = FieldAt(command, context);
    ReadBytes<1>(Reader(context), field, 1);
    NormaliseBooleans(field, 1);
}

void ReadMatrixField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ReadMatrix(Reader(context), static_cast<float*>(FieldAt(command, context)));
}

// The result is ignored on purpose of the field's state: when the length does not fit, the field
// simply keeps the string it had.
void ReadStringField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ReadString(Reader(context), command.info.name,
               *static_cast<ScriptingStringPtr*>(FieldAt(command, context)));
}

void ReadReferenceField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    ReadReference(Reader(context), FieldAt(command, context));
}

// The field keeps its object; a null field gets a new one.
template <class Native>
void ReadHandleField(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    // The whole value is read into a native copy first, and only then is the managed object found
    // or created and filled. The after-read call comes last because it must see the finished
    // contents.
    Native value;
    ReadNative(Reader(context), value);
    ScriptingObjectPtr handle =
        GetOrCreateScriptFieldObject(command.info.fieldClass, FieldAt(command, context), true);
    CopyNativeToScriptHandle(value, handle);
    AfterHandleRead(handle, &value);
}

// ---- array and list elements ---------------------------------------------------------

// The stored count, or -1 when it cannot fit in what remains.
int32_t ReadCount(ScriptTransferContext& context, const ScriptFieldCommand& command, uint64_t elementBytes)
{
    // Consumes the 4-byte count and has it checked before a caller resizes anything. A caller that
    // gets -1 returns with its slot unchanged, except for nested arrays, which still run with an
    // empty slot. For matrices at 64 bytes each, a count of 2 with 100 bytes left is refused.
    BinaryReadTransfer& transfer = Reader(context);
    int32_t count = 0;
    transfer.ReadDirect(&count, sizeof(count));
    if (!transfer.CheckedCount(count, elementBytes, command.info.name))
        return -1;
    return count;
}

// Keeps the slot's array when it already holds count elements.
void ResizeSlot(ScriptTransferContext& context, const ScriptFieldCommand& command, int32_t count)
{
    // For array and list commands transferClass is the element class, which Resize needs when it
    // has to make a new array.
    context.slot.Resize(command.info.transferClass, count);
}

// Reads all elements with a single block copy, which suits kinds whose managed array memory is
// identical to the stream. Kinds that need conversion, such as matrices, strings, references and
// handles, have their own element readers.
template <uint32_t kSize, bool kBoolean = false>
void ReadBlockElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    int32_t count = ReadCount(context, command, kSize);
    if (count < 0)
        return;
    ResizeSlot(context, command, count);
    // The address is taken after the resize, since resizing may have put a different array in the
    // slot.
    void* data = ScriptingArrayElementPtr(context.slot.array, 0, kSize);
    if (count != 0)
        Reader(context).ReadDirect(data, uint64_t(count) * kSize);
    // Padding follows the whole block, not each element: five bytes are read back to back and
    // aligned once. Reading the elements through ReadPlain would therefore lose its place in the
    // stream.
    if constexpr (kSize < 4)
        Reader(context).Align();
    if constexpr (kBoolean)
        NormaliseBooleans(data, uint64_t(count));
}

void ReadMatrixElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    // 64 is 16 floats of 4 bytes, both the stored size of a matrix and the stride between managed
    // elements.
    int32_t count = ReadCount(context, command, 64);
    if (count < 0)
        return;
    ResizeSlot(context, command, count);
    for (int32_t i = 0; i < count; ++i)
        ReadMatrix(Reader(context), static_cast<float*>(ScriptingArrayElementPtr(context.slot.array, i, 64)));
}

void ReadStringElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    // 4 bytes is the least a string takes, as even an empty one stores its length.
    int32_t count = ReadCount(context, command, 4);
    if (count < 0)
        return;
    ResizeSlot(context, command, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingStringPtr string = nullptr;
        // Stops at the first string that does not fit. Elements already stored stay, and the rest
        // keep what the array held after the resize.
        if (!ReadString(Reader(context), command.info.name, string))
            return;
        ScriptingArraySetPointer(context.slot.array, uint32_t(i), string);
    }
}

void ReadReferenceElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    // 12 is the same minimum that ScriptReference declares for a stored reference.
    int32_t count = ReadCount(context, command, 12);
    if (count < 0)
        return;
    ResizeSlot(context, command, count);
    for (int32_t i = 0; i < count; ++i)
        ReadReference(Reader(context), ScriptingArrayPointerElementAddress(context.slot.array, uint32_t(i)));
}

// Existing element objects keep their identity; null elements become new objects.
template <class Native>
void ReadHandleElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    int32_t count = ReadCount(context, command, kMinimumNativeBytes<Native>);
    if (count < 0)
        return;
    ResizeSlot(context, command, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh native value for each element keeps data from one element out of the next.
        Native value;
        ReadNative(Reader(context), value);
        // 8 is the stride of the object references in the array, which assumes 64-bit pointers.
        void* element = ScriptingArrayElementPtr(context.slot.array, uint32_t(i), 8);
        CopyNativeToScriptHandle(value,
                                 GetOrCreateScriptFieldObject(command.info.transferClass, element, true));
    }
    // A second pass, so that all elements are stored before the first style is told of the read
    // and can run managed code. The null pointer only picks the AfterHandleRead overload.
    for (int32_t i = 0; i < count; ++i)
        AfterHandleRead(ScriptingArrayGetObject(context.slot.array, uint32_t(i)),
                        static_cast<Native*>(nullptr));
}

void ReadNestedArrayElements(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    // Every element takes at least one byte: a count beyond the bytes left is corrupt.
    int32_t count = ReadCount(context, command, 1);
    if (count < 0)
    {
        // A refused count still runs the nested commands, but over an empty slot, and context.slot
        // is not resized.
        RunNestedArrayElements(command, context, ScriptArraySlot(), command.info.transferClass);
        return;
    }
    ResizeSlot(context, command, count);
    RunNestedArrayElements(command, context, context.slot, command.info.transferClass);
}

// Reading fills the instance, so only commands marked as coming after run here; a callback meant
// for before is skipped.
void ReadCallback(const ScriptFieldCommand& command, ScriptTransferContext& context)
{
    if (command.after)
        InvokeScriptFieldCallback(command, context);
}

// ---- the tables ---------------------------------------------------------------------

constexpr OperationTable MakePlainOperations()
{
    // Value initialisation leaves kinds without an entry, such as None, as null. Each ReadPlain
    // size must equal the managed size of its kind, because that many bytes are written at the
    // field's address.
    OperationTable table{};
    table[size_t(Kind::Boolean)] = &ReadBooleanField;
    table[size_t(Kind::Char)] = &ReadPlain<2>;
    table[size_t(Kind::SByte)] = &ReadPlain<1>;
    table[size_t(Kind::Byte)] = &ReadPlain<1>;
    table[size_t(Kind::Int16)] = &ReadPlain<2>;
    table[size_t(Kind::UInt16)] = &ReadPlain<2>;
    table[size_t(Kind::Int32)] = &ReadPlain<4>;
    table[size_t(Kind::UInt32)] = &ReadPlain<4>;
    table[size_t(Kind::Int64)] = &ReadPlain<8>;
    table[size_t(Kind::UInt64)] = &ReadPlain<8>;
    table[size_t(Kind::Single)] = &ReadPlain<4>;
    table[size_t(Kind::Double)] = &ReadPlain<8>;
    table[size_t(Kind::String)] = &ReadStringField;
    table[size_t(Kind::Vector3)] = &ReadPlain<12>;
    table[size_t(Kind::Vector2)] = &ReadPlain<8>;
    table[size_t(Kind::Vector4)] = &ReadPlain<16>;
    table[size_t(Kind::Rect)] = &ReadPlain<16>;
    table[size_t(Kind::Quaternion)] = &ReadPlain<16>;
    // Matrix4x4 cannot use ReadPlain<64>, because its stored order differs from the managed one.
    table[size_t(Kind::Matrix4x4)] = &ReadMatrixField;
    table[size_t(Kind::Bounds)] = &ReadPlain<24>;
    table[size_t(Kind::Color)] = &ReadPlain<16>;
    table[size_t(Kind::Color32)] = &ReadPlain<4>;
    table[size_t(Kind::LayerMask)] = &ReadPlain<4>;
    table[size_t(Kind::Enum32)] = &ReadPlain<4>;
    table[size_t(Kind::Enum8)] = &ReadPlain<1>;
    table[size_t(Kind::AnimationCurve)] = &ReadHandleField<AnimationCurve>;
    table[size_t(Kind::Gradient)] = &ReadHandleField<Gradient>;
    table[size_t(Kind::RectOffset)] = &ReadHandleField<RectOffsetRecord>;
    table[size_t(Kind::GUIStyle)] = &ReadHandleField<GUIStyle>;
    table[size_t(Kind::Reference)] = &ReadReferenceField;
    return table;
}

// Mirrors the plain table kind by kind, with the same element sizes. A change to a kind's size or
// reader belongs in both tables, or single fields and arrays of that kind would read the stream
// differently.
constexpr OperationTable MakeElementOperations()
{
    OperationTable table{};
    table[size_t(Kind::Boolean)] = &ReadBlockElements<1, true>;
    table[size_t(Kind::Char)] = &ReadBlockElements<2>;
    table[size_t(Kind::SByte)] = &ReadBlockElements<1>;
    table[size_t(Kind::Byte)] = &ReadBlockElements<1>;
    table[size_t(Kind::Int16)] = &ReadBlockElements<2>;
    table[size_t(Kind::UInt16)] = &ReadBlockElements<2>;
    table[size_t(Kind::Int32)] = &ReadBlockElements<4>;
    table[size_t(Kind::UInt32)] = &ReadBlockElements<4>;
    table[size_t(Kind::Int64)] = &ReadBlockElements<8>;
    table[size_t(Kind::UInt64)] = &ReadBlockElements<8>;
    table[size_t(Kind::Single)] = &ReadBlockElements<4>;
    table[size_t(Kind::Double)] = &ReadBlockElements<8>;
    table[size_t(Kind::String)] = &ReadStringElements;
    table[size_t(Kind::Vector3)] = &ReadBlockElements<12>;
    table[size_t(Kind::Vector2)] = &ReadBlockElements<8>;
    table[size_t(Kind::Vector4)] = &ReadBlockElements<16>;
    table[size_t(Kind::Rect)] = &ReadBlockElements<16>;
    table[size_t(Kind::Quaternion)] = &ReadBlockElements<16>;
    table[size_t(Kind::Matrix4x4)] = &ReadMatrixElements;
    table[size_t(Kind::Bounds)] = &ReadBlockElements<24>;
    table[size_t(Kind::Color)] = &ReadBlockElements<16>;
    table[size_t(Kind::Color32)] = &ReadBlockElements<4>;
    table[size_t(Kind::LayerMask)] = &ReadBlockElements<4>;
    table[size_t(Kind::Enum32)] = &ReadBlockElements<4>;
    table[size_t(Kind::Enum8)] = &ReadBlockElements<1>;
    table[size_t(Kind::AnimationCurve)] = &ReadHandleElements<AnimationCurve>;
    table[size_t(Kind::Gradient)] = &ReadHandleElements<Gradient>;
    table[size_t(Kind::RectOffset)] = &ReadHandleElements<RectOffsetRecord>;
    table[size_t(Kind::GUIStyle)] = &ReadHandleElements<GUIStyle>;
    table[size_t(Kind::Reference)] = &ReadReferenceElements;
    return table;
}

// Both tables are built at compile time and have static storage, so the pointers the variant takes
// from data() stay valid for the whole run.
constexpr OperationTable kPlainOperations = MakePlainOperations();
constexpr OperationTable kElementOperations = MakeElementOperations();

} // namespace

// The entries are matched by position. Nested classes use the shared in-place command directly,
// since reading has no meta flags to push around them as the remap variant does.
const ScriptFieldVariant kScriptFieldReadVariant{
    kScriptTransferNativeRead,
    kPlainOperations.data(),
    kElementOperations.data(),
    &ReadArrayFieldCommand,
    &NestedClassCommandInPlace,
    &ReadNestedArrayElements,
    &ReadCallback,
};

void TransferScriptFieldsRead(BinaryReadTransfer& transfer, ScriptingObjectPtr instance,
                              ScriptingClassPtr scriptClass, PravikScriptCache* cache)
{
    TransferScriptFieldsOfVariant(kScriptFieldReadVariant, transfer, instance, scriptClass, cache);
}
