#pragma once
// What the managed engine tests share: catching the class library's
// exceptions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace managed_tests
{

// A recording native: the binding it answers and the function that answers.
struct NativeRow
{
    const char* name;
    const void* function;
};

// Adds the rows to the runtime's internal calls; a program adds each table once.
template <size_t N> void AddNativeRows(const NativeRow (&rows)[N])
{
    for (const NativeRow& row : rows)
        pravik_add_internal_call(row.name, row.function);
}

// A managed engine object of class T bound to a stand-in engine object under
// the instance ID (the natives the tests record never read through it).
template <typename T> T* Bound(int32_t instanceID)
{
    T* o = static_cast<T*>(pravik::AllocateObject(pravik::ClassOf<T>()));
    o->m_InstanceID = instanceID;
    o->m_CachedPtr.m_value = reinterpret_cast<void*>(0x1000);
    return o;
}

// The class name of the managed exception the call raised, or "none".
template <typename F> std::string RaisedClass(F&& call)
{
    try
    {
        call();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass()->decl.name;
    }
    return "none";
}

// The message of the exception of class `className` that the call raised;
// another class or no exception at all reads as a text no test expects.
template <typename F> std::string RaisedMessage(F&& call, const char* className)
{
    try
    {
        call();
    }
    catch (const pravik::ManagedException& e)
    {
        if (std::string(e.Get()->GetClass()->decl.name) != className)
            return std::string("raised ") + e.Get()->GetClass()->decl.name;
        return e.Get()->get_Message()->ToUtf8();
    }
    return "no exception";
}

} // namespace managed_tests
