#pragma once
// What the value-type tests share: catching the class library's exceptions.
#include <string>

#include "platform/pravik/Exception.h"

namespace managed_tests
{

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

} // namespace managed_tests
