#pragma once
// What the rendering natives share: the engine object behind a managed
// argument, new managed arrays of the engine's value types, and the
// receiver's managed counterpart.
#include <cstdint>
#include <cstring>

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

// The engine object of a managed argument that may be null (null for a null
// reference or one whose engine object is gone).
template <class T> T* OptionalBindingObject(ScriptingObjectPtr object)
{
    return static_cast<T*>(ScriptingObjectGetCachedPtr(object));
}

// The instance ID a managed argument names, 0 for null.
inline int32_t BindingInstanceID(ScriptingObjectPtr object)
{
    return object != nullptr && ScriptingObjectGetCachedPtr(object) != nullptr
               ? ScriptingObjectGetInstanceID(object)
               : 0;
}

inline ScriptingObjectPtr BindingWrapperOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(object);
}

// A new array of `count` elements of the engine value type `name`, found in
// the image of the managed receiver `self` (an engine-interface class).
inline ScriptingArrayPtr NewEngineValueArray(ScriptingObjectPtr self, const char* name, int32_t elementSize,
                                             uint32_t count)
{
    ScriptingClassPtr elementClass =
        ScriptingClassFromName(ScriptingClassGetImage(ScriptingObjectGetClass(self)), "TavroEngine", name);
    return ScriptingNewArray(elementClass, elementSize, count);
}

inline ScriptingArrayPtr NewInt32Array(uint32_t count)
{
    static ScriptingClassPtr s_Int32 = nullptr;
    if (s_Int32 == nullptr)
        s_Int32 = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32");
    return ScriptingNewArray(s_Int32, sizeof(int32_t), count);
}

// A managed list's item array and count (its first two fields).
struct ManagedListView
{
    ScriptingArrayPtr items;
    int32_t count;
};
inline ManagedListView ReadManagedList(ScriptingObjectPtr list)
{
    ManagedListView view{nullptr, 0};
    if (list == nullptr)
        return view;
    const char* bytes = reinterpret_cast<const char*>(list);
    std::memcpy(&view.items, bytes + 16, sizeof(view.items));
    std::memcpy(&view.count, bytes + 24, sizeof(view.count));
    return view;
}
