#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/scripting/ScriptingTypes.h"

class AnimationCurve;
class Gradient;
struct GUIStyle;
struct RectOffsetRecord;

// Conversions between the managed values of script fields and the native
// values the transfers write and read. The managed curve, gradient and
// offsets classes are handles whose first field points at their native record.

// UTF-8 of a managed string; null is empty, an unpaired surrogate becomes U+FFFD.
EngineString ScriptFieldStringToUTF8(ScriptingStringPtr string);
// A new managed string of the bytes up to the first zero byte.
ScriptingStringPtr ScriptFieldStringFromBytes(const char* bytes, uint32_t byteCount);

// Copies a handle's native record into value; a handle without a record leaves value as it is.
void CopyScriptHandleToNative(ScriptingObjectPtr handle, AnimationCurve& value);
void CopyScriptHandleToNative(ScriptingObjectPtr handle, Gradient& value);
void CopyScriptHandleToNative(ScriptingObjectPtr handle, RectOffsetRecord& value);
void CopyScriptHandleToNative(ScriptingObjectPtr handle, GUIStyle& value);
// Copies value into the handle's native record, making the record when the handle has none.
void CopyNativeToScriptHandle(const AnimationCurve& value, ScriptingObjectPtr handle);
void CopyNativeToScriptHandle(const Gradient& value, ScriptingObjectPtr handle);
void CopyNativeToScriptHandle(const RectOffsetRecord& value, ScriptingObjectPtr handle);
void CopyNativeToScriptHandle(const GUIStyle& value, ScriptingObjectPtr handle);
