#pragma once

#include <functional>
#include <string>

#include "platform/pravik/Exception.h"

// The class name of the managed failure `f` raises ("FormatException"), or
// "" when it raises none: tables of cases compare it with the failure each
// case expects.
inline std::string RaisedFailure(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass()->decl.name;
    }
    return "";
}
