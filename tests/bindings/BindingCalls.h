#pragma once
// Calls into the registered natives the way managed code reaches them.
#include <string>

#include <gtest/gtest.h>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"
#include "runtime/scripting/ScriptingTypes.h"

// The native registered for the managed signature.
template <class F> inline F Resolve(const char* signature)
{
    const void* function = pravik_resolve_internal_call(signature);
    EXPECT_NE(function, nullptr) << signature;
    // A function pointer is made from an object pointer without its const.
    return reinterpret_cast<F>(const_cast<void*>(function));
}

// The managed exception's class name and message ("" when nothing was thrown).
template <class Call> inline std::string Raised(Call call)
{
    try
    {
        call();
    }
    catch (const pravik::ManagedException& exception)
    {
        System::Exception* e = exception.Get();
        return std::string(e->GetClass()->decl.name) + ": " + System::String::ToUtf8(e->get_Message());
    }
    return "";
}

inline ScriptingStringPtr Text(const char* text)
{
    return reinterpret_cast<ScriptingStringPtr>(System::String::New(text));
}
