#pragma once

#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "runtime/scripting/ScriptingApi.h"

// The managed engine classes that natives of every kind take, laid out as the
// engine's assembly lays them out, for the binding tests that call natives on
// classes of their own (ManagedEngineObjects.cpp registers them).
namespace TavroEngine
{
inline constexpr const char* kEngine = "TavroEngine.dll";

class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    int32_t m_InstanceID;
    pravik::IntPtr m_CachedPtr;
};

// A script list that natives fill: its item array, its size and its version.
class ScriptList : public pravik::Object
{
    PRAVIK_OBJECT(ScriptList, pravik::Object)
public:
    System::Array* m_Items;
    int32_t m_Size;
    int32_t m_Version;
};
} // namespace TavroEngine

inline ScriptingObjectPtr Managed(pravik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

template <class T> ScriptingClassPtr ClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(PravikClassOf(static_cast<const T*>(nullptr)));
}
