#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/utility/BitField.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/RectOffsetRecord.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/ScriptValueConversions.h"

// The native value each field kind is moved as by the variants that go
// through the transfer framework's own transfers (type tree, tolerant read,
// byte-swapped read, reference remap). Value types, primitives and
// enumerations are the managed memory itself; strings, the four handle
// classes and engine references are copied into a native value and back.

// An engine reference: the instance ID, stored as a persistent pointer whose
// type name the tolerant reader does not compare.
struct ScriptReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<$>"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

template <ScriptValueKind K> struct ScriptNativeOf;
#define TAVRO_SCRIPT_NATIVE(kind, type, alignAfter)                                                          \
    template <> struct ScriptNativeOf<ScriptValueKind::kind>                                                 \
    {                                                                                                        \
        using Type = type;                                                                                   \
        static constexpr bool kAlignAfter = alignAfter;                                                      \
    }
TAVRO_SCRIPT_NATIVE(Boolean, uint8_t, true);
TAVRO_SCRIPT_NATIVE(Char, uint16_t, true);
TAVRO_SCRIPT_NATIVE(SByte, int8_t, true);
TAVRO_SCRIPT_NATIVE(Byte, uint8_t, true);
TAVRO_SCRIPT_NATIVE(Int16, int16_t, true);
TAVRO_SCRIPT_NATIVE(UInt16, uint16_t, true);
TAVRO_SCRIPT_NATIVE(Int32, int32_t, false);
TAVRO_SCRIPT_NATIVE(UInt32, uint32_t, false);
TAVRO_SCRIPT_NATIVE(Int64, int64_t, false);
TAVRO_SCRIPT_NATIVE(UInt64, uint64_t, false);
TAVRO_SCRIPT_NATIVE(Single, float, false);
TAVRO_SCRIPT_NATIVE(Double, double, false);
TAVRO_SCRIPT_NATIVE(String, EngineString, false);
TAVRO_SCRIPT_NATIVE(Vector3, Vector3f, false);
TAVRO_SCRIPT_NATIVE(Vector2, Vector2f, false);
TAVRO_SCRIPT_NATIVE(Vector4, Vector4f, false);
TAVRO_SCRIPT_NATIVE(Rect, Rectf, false);
TAVRO_SCRIPT_NATIVE(Quaternion, Quaternionf, false);
TAVRO_SCRIPT_NATIVE(Matrix4x4, Matrix4x4f, false);
TAVRO_SCRIPT_NATIVE(Bounds, AABB, false);
TAVRO_SCRIPT_NATIVE(Color, ColorRGBAf, false);
TAVRO_SCRIPT_NATIVE(Color32, ColorRGBA, false);
TAVRO_SCRIPT_NATIVE(LayerMask, BitField, false);
TAVRO_SCRIPT_NATIVE(Enum32, int32_t, false);
TAVRO_SCRIPT_NATIVE(Enum8, uint8_t, true);
TAVRO_SCRIPT_NATIVE(AnimationCurve, AnimationCurve, false);
TAVRO_SCRIPT_NATIVE(Gradient, Gradient, false);
TAVRO_SCRIPT_NATIVE(RectOffset, RectOffsetRecord, false);
TAVRO_SCRIPT_NATIVE(GUIStyle, GUIStyle, false);
TAVRO_SCRIPT_NATIVE(Reference, ScriptReference, false);
#undef TAVRO_SCRIPT_NATIVE

template <class N>
constexpr bool kScriptNativeIsHandle = std::is_same_v<N, AnimationCurve> || std::is_same_v<N, Gradient> ||
                                       std::is_same_v<N, RectOffsetRecord> || std::is_same_v<N, GUIStyle>;
// Held in the managed memory itself rather than behind a reference.
template <class N>
constexpr bool kScriptNativeInPlace =
    !kScriptNativeIsHandle<N> && !std::is_same_v<N, EngineString> && !std::is_same_v<N, ScriptReference>;

// The bytes one element of the kind takes in a managed array.
template <class N> constexpr int32_t ScriptElementSize()
{
    if constexpr (kScriptNativeInPlace<N>)
        return int32_t(sizeof(N));
    else
        return int32_t(sizeof(void*));
}

// A short-lived sequence of native values, one per element.
template <class N> using ScriptNativeVector = std::vector<N, LabelAllocator<N, kMemTempAlloc>>;

// The managed value at address (a field or an array element) as a native value.
template <class N> void LoadScriptNative(const void* address, N& out)
{
    if constexpr (kScriptNativeInPlace<N>)
        std::memcpy(static_cast<void*>(&out), address, sizeof(N));
    else if constexpr (std::is_same_v<N, EngineString>)
        out = ScriptFieldStringToUTF8(*static_cast<const ScriptingStringPtr*>(address));
    else if constexpr (std::is_same_v<N, ScriptReference>)
        out.instanceID = ScriptingObjectGetInstanceID(*static_cast<const ScriptingObjectPtr*>(address));
    else
        CopyScriptHandleToNative(*static_cast<const ScriptingObjectPtr*>(address), out);
}

// Stores a native value at address: the bytes in place, a new string, the
// referenced engine object's managed object (flags as the reader's), or the
// handle's record (a new handle of klass when the slot is null; a style then
// hears of the read).
template <class N>
void StoreScriptNative(const N& value, void* address, ScriptingClassPtr klass, uint32_t flags)
{
    if constexpr (kScriptNativeInPlace<N>)
        std::memcpy(address, static_cast<const void*>(&value), sizeof(N));
    else if constexpr (std::is_same_v<N, EngineString>)
        *static_cast<ScriptingStringPtr*>(address) =
            ScriptFieldStringFromBytes(value.data(), uint32_t(value.size()));
    else if constexpr (std::is_same_v<N, ScriptReference>)
        StoreScriptReference(address, value.instanceID, flags);
    else
    {
        ScriptingObjectPtr handle = GetOrCreateScriptFieldObject(klass, address, true);
        CopyNativeToScriptHandle(value, handle);
        if constexpr (std::is_same_v<N, GUIStyle>)
            CallGUIStyleAfterDeserialize(handle);
    }
}

// Any stored byte but 0 is true: a managed bool never holds another value.
inline void NormaliseScriptBooleans(void* data, uint64_t count)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint64_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
}

// Fills the slot's elements from values: the slot's array is kept when its
// count matches, else a new array of exactly that many elements replaces it.
template <class N>
void StoreScriptNativeElements(const N* values, int32_t count, ScriptArraySlot& slot,
                               ScriptingClassPtr elementClass, uint32_t flags, bool booleans)
{
    slot.Resize(elementClass, count);
    constexpr int32_t kSize = ScriptElementSize<N>();
    for (int32_t i = 0; i < count; ++i)
    {
        void* element = ScriptingArrayElementPtr(slot.array, uint32_t(i), kSize);
        if constexpr (std::is_same_v<N, GUIStyle>)
        {
            // Every element is stored before any of them hears of the read.
            ScriptingObjectPtr handle = GetOrCreateScriptFieldObject(elementClass, element, true);
            CopyNativeToScriptHandle(values[i], handle);
        }
        else
            StoreScriptNative(values[i], element, elementClass, flags);
    }
    if (booleans && count != 0)
        NormaliseScriptBooleans(ScriptingArrayElementPtr(slot.array, 0, 1), uint64_t(count));
    if constexpr (std::is_same_v<N, GUIStyle>)
        for (int32_t i = 0; i < count; ++i)
            CallGUIStyleAfterDeserialize(ScriptingArrayGetObject(slot.array, uint32_t(i)));
}

// The slot's elements as native values (none for an empty slot).
template <class N, class Vector> void LoadScriptNativeElements(const ScriptArraySlot& slot, Vector& out)
{
    int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
    out.resize(size_t(count));
    constexpr int32_t kSize = ScriptElementSize<N>();
    for (int32_t i = 0; i < count; ++i)
        LoadScriptNative(ScriptingArrayElementPtr(slot.array, uint32_t(i), kSize), out[size_t(i)]);
}

// An operation table with Op<K>::Get() for every kind (null for None).
using ScriptOperationTable = std::array<ScriptFieldOperation, size_t(ScriptValueKind::Count)>;
template <template <ScriptValueKind> class Op, size_t I> constexpr ScriptFieldOperation ScriptOperationOf()
{
    if constexpr (ScriptValueKind(I) == ScriptValueKind::None)
        return nullptr;
    else
        return &Op<ScriptValueKind(I)>::Run;
}
template <template <ScriptValueKind> class Op, size_t... I>
constexpr ScriptOperationTable MakeScriptOperationTable(std::index_sequence<I...>)
{
    return ScriptOperationTable{ScriptOperationOf<Op, I>()...};
}
template <template <ScriptValueKind> class Op> constexpr ScriptOperationTable MakeScriptOperationTable()
{
    return MakeScriptOperationTable<Op>(std::make_index_sequence<size_t(ScriptValueKind::Count)>());
}
