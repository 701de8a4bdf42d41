#pragma once

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/ScriptingApi.h"

// The native object an instance binding is called on: the receiver's cached
// pointer. A null receiver or one whose native object is gone raises an empty
// NullReferenceException before the binding does anything else (the raise
// does not return).
template <class T> T& GetBindingReceiver(ScriptingObjectPtr self)
{
    void* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    return *static_cast<T*>(native);
}

// The same for a receiver whose native object must be of class T: a managed
// object of another engine class (handed in by a wrong cast) is refused as a
// destroyed one is, before anything reads it as a T.
template <class T> T& GetCheckedBindingReceiver(ScriptingObjectPtr self)
{
    // The class stamped with the instance ID: no virtual call on every
    // binding, and a receiver of T itself (nearly every one) needs no look
    // at the derived-from matrix.
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(self));
    if (native == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    const int32_t classID = native->GetStampedClassID();
    if (classID != T::kClassID && !IsDerivedFrom(classID, T::kClassID))
        ScriptingRaiseNullExceptionObject(self);
    return *static_cast<T*>(native);
}
