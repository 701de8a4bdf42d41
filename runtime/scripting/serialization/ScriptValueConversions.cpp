/*
 * Moves strings, curves, gradients, offsets and styles between managed script objects and native
 * values. For the handle types the native record's address sits in a field of the managed object:
 * copies to native read through it and do nothing when there is no record, while copies to the
 * handle create a missing record first.
 */
#include "runtime/scripting/serialization/ScriptValueConversions.h"

#include <cstring>

#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/RectOffsetRecord.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
template <class T> T* HandleRecord(ScriptingObjectPtr handle)
{
    return handle != nullptr ? static_cast<T*>(*ScriptingHandleFieldAddress(handle)) : nullptr;
}

template <class T> T& HandleRecordOrNew(ScriptingObjectPtr handle)
{
    // There is no null test on handle here, unlike in HandleRecord, so callers must pass an
    // object.
    void** field = ScriptingHandleFieldAddress(handle);
    // The new record is stored in the handle's own field, so the next call finds it instead of
    // making another.
    if (*field == nullptr)
        *field = TavroNew<T>(kMemScriptingNativeRuntime);
    return *static_cast<T*>(*field);
}

// The native record behind a managed style: its first field (null for a
// style without one).
GUIStyle* StyleRecord(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    return static_cast<GUIStyle*>(*ScriptingHandleFieldAddress(handle));
}

void CopyCurve(const AnimationCurve& source, AnimationCurve& destination)
{
    destination.m_Curve.assign(source.m_Curve.begin(), source.m_Curve.end());
    destination.m_PreInfinity = source.m_PreInfinity;
    destination.m_PostInfinity = source.m_PostInfinity;
    destination.m_RotationOrder = source.m_RotationOrder;
    // What the cache holds belongs to the old keys, so it is reset once the new ones are in place.
    AnimationCurveCache::Reset(destination);
}
} // namespace

EngineString ScriptFieldStringToUTF8(ScriptingStringPtr string)
{
    return ScriptingStringToStdString(string, true);
}

ScriptingStringPtr ScriptFieldStringFromBytes(const char* bytes, uint32_t byteCount)
{
    // With the five bytes 'a', 'b', 0, 'c', 'd' the zero is at offset 2, so the string is "ab";
    // without a zero all byteCount bytes count. A byteCount of 0 skips memchr, so bytes may then
    // be null.
    const void* zero = byteCount != 0 ? std::memchr(bytes, 0, byteCount) : nullptr;
    uint32_t length = zero != nullptr ? uint32_t(static_cast<const char*>(zero) - bytes) : byteCount;
    // An empty result passes a literal, so a null bytes pointer does not reach the call.
    return ScriptingNewStringFromBytes(length != 0 ? bytes : "", length);
}

void CopyScriptHandleToNative(ScriptingObjectPtr handle, AnimationCurve& value)
{
    if (const AnimationCurve* record = HandleRecord<AnimationCurve>(handle))
        CopyCurve(*record, value);
}

void CopyScriptHandleToNative(ScriptingObjectPtr handle, Gradient& value)
{
    if (const Gradient* record = HandleRecord<Gradient>(handle))
        value = *record;
}

void CopyScriptHandleToNative(ScriptingObjectPtr handle, RectOffsetRecord& value)
{
    if (const RectOffsetRecord* record = HandleRecord<RectOffsetRecord>(handle))
        value = *record;
}

void CopyNativeToScriptHandle(const AnimationCurve& value, ScriptingObjectPtr handle)
{
    CopyCurve(value, HandleRecordOrNew<AnimationCurve>(handle));
}

void CopyNativeToScriptHandle(const Gradient& value, ScriptingObjectPtr handle)
{
    HandleRecordOrNew<Gradient>(handle) = value;
}

void CopyNativeToScriptHandle(const RectOffsetRecord& value, ScriptingObjectPtr handle)
{
    HandleRecordOrNew<RectOffsetRecord>(handle) = value;
}

void CopyScriptHandleToNative(ScriptingObjectPtr handle, GUIStyle& value)
{
    if (const GUIStyle* record = StyleRecord(handle))
        value = *record;
}

void CopyNativeToScriptHandle(const GUIStyle& value, ScriptingObjectPtr handle)
{
    // A style that already has a record is overwritten in place; the other branch makes one.
    if (GUIStyle* record = StyleRecord(handle))
        *record = value;
    else
        HandleRecordOrNew<GUIStyle>(handle) = value;
}
