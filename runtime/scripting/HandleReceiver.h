#pragma once

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingApi.h"

// A managed handle object (one that owns a native record but is not an engine
// object) keeps the record's address in its first field, at byte 16.
inline void** ScriptingHandleFieldAddress(ScriptingObjectPtr self)
{
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16);
}

// The record an instance binding of a handle class is called on. A null
// receiver or an empty first field raises NullReferenceException "GetRef"
// before the binding does anything else (the raise does not return).
template <class T> T& GetHandleReceiver(ScriptingObjectPtr self)
{
    void* record = self != nullptr ? *ScriptingHandleFieldAddress(self) : nullptr;
    if (record == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *static_cast<T*>(record);
}

// Init of a handle class: a new record with its defaults in the first field.
template <class T> void CreateHandleRecord(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    *ScriptingHandleFieldAddress(self) = TavroNew<T>(kMemScriptingNativeRuntime);
}

// Cleanup of a handle class: a null object or an empty field frees nothing.
// The field is cleared after the free, so a second call does nothing.
template <class T> void DestroyHandleRecord(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    void** field = ScriptingHandleFieldAddress(self);
    TavroDelete(static_cast<T*>(*field), kMemScriptingNativeRuntime);
    *field = nullptr;
}
