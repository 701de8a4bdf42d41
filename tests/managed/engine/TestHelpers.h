#pragma once
// What the managed engine tests share: catching the class library's
// exceptions.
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
