/*
 * Registers the class with its metadata and hands out one shared instance, created on the first
 * get_Value call.
 */
#include "platform/pravik/DBNull.h"

namespace System
{

namespace
{
DBNull* s_Value = nullptr;
}

PRAVIK_DEFINE_CLASS(DBNull, {.nameSpace = "System",
                             .name = "DBNull",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed});

DBNull* DBNull::get_Value()
{
    if (s_Value == nullptr)
        s_Value = pravik::New<DBNull>();
    return s_Value;
}

} // namespace System
