#pragma once
// System.StringComparer: the class library's string equalities for keyed
// collections. Only the ordinal case-insensitive one is offered: each UTF-16
// unit is compared after its simple upper-case mapping, whatever the culture.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Equality.h"

namespace System
{

class StringComparer final : public pravik::Object, public Collections::Generic::IEqualityComparer<String*>
{
    PRAVIK_OBJECT(StringComparer, pravik::Object)
public:
    static StringComparer* get_OrdinalIgnoreCase();

    // Two nulls are equal; a null and a string are not.
    bool Equals(String* x, String* y) override;
    // ArgumentNullException for null.
    int32_t GetHashCode(String* value) override;
    using pravik::Object::Equals;
    using pravik::Object::GetHashCode;
};

} // namespace System
