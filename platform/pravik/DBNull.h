#pragma once
// System.DBNull: the class library's marker of a missing database value. No
// code here stores databases; the class exists so that its type answers
// where the type codes name it.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

class DBNull final : public pravik::Object
{
    PRAVIK_OBJECT(DBNull, pravik::Object)
public:
    static DBNull* get_Value();
    String* ToString() override { return String::Empty(); }
};

} // namespace System
