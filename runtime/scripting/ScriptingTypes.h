#pragma once

#include <cstdint>

#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/Object.h"

// The handles the engine holds of the managed runtime. Records of the runtime
// (classes, methods, fields, types, images, the domain, threads) live for the
// process and are never freed by the engine; objects, strings and arrays are
// garbage-collected references that the engine keeps only on the stack, in GC
// handles or in managed fields.
//
// Classes and objects are opaque to the libraries below the bridge, which
// declare them as ScriptingClass and ScriptingObject; only the bridge converts
// them to the runtime's records (ToPravik / FromPravik).
struct ScriptingClass;
using ScriptingClassPtr = ScriptingClass*;
using ScriptingMethodPtr = PravikMethod*;
using ScriptingFieldPtr = PravikField*;
using ScriptingTypePtr = PravikType*;
using ScriptingImagePtr = PravikImage*;
using ScriptingStringPtr = PravikString*;
using ScriptingArrayPtr = PravikArray*;
using ScriptingDomainPtr = PravikDomain*;
using ScriptingThreadPtr = PravikThread*;
using ScriptingExceptionPtr = ScriptingObjectPtr;

// A method as the engine keeps it: the runtime's method (null = not found) and
// one byte that travels with it. The lookups leave the byte 0; the script
// class cache may keep a value of its own there. Calls never read it.
struct ScriptingMethodHandle
{
    ScriptingMethodPtr method = nullptr;
    uint8_t auxiliary = 0;

    ScriptingMethodHandle() = default;
    ScriptingMethodHandle(ScriptingMethodPtr m) : method(m) {}

    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethodHandle& other) const { return method == other.method; }
};

inline PravikClass* ToPravik(ScriptingClassPtr klass)
{
    return reinterpret_cast<PravikClass*>(klass);
}
inline ScriptingClassPtr FromPravik(PravikClass* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}
inline PravikObject* ToPravik(ScriptingObjectPtr object)
{
    return reinterpret_cast<PravikObject*>(object);
}
inline ScriptingObjectPtr FromPravik(PravikObject* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
