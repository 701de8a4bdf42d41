#pragma once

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
