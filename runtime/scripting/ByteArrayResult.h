#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

// A new managed byte array holding a copy of the bytes (empty for none).
inline ScriptingArrayPtr NewManagedByteArray(const void* bytes, size_t size)
{
    ScriptingClassPtr byteClass = nullptr;
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        byteClass = manager->GetCoreScriptingClasses().byteClass;
    if (byteClass == nullptr)
        byteClass = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Byte");
    ScriptingArrayPtr array = ScriptingNewArray(byteClass, 1, uint32_t(size));
    if (size != 0)
        std::memcpy(ScriptingArrayElementPtr(array, 0, 1), bytes, size);
    return array;
}
