#pragma once
// System.Convert's Base64 conversions (standard alphabet, "=" padding) and
// its general conversion between the primitive types and text.
#include <type_traits>
#include <utility>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

class Convert final : public pravik::Object
{
    PRAVIK_OBJECT(Convert, pravik::Object)
public:
    // A null array raises ArgumentNullException.
    static String* ToBase64String(pravik::Array<uint8_t>* bytes);
    // White space is skipped; anything else outside the alphabet, a length
    // that is no multiple of four or misplaced padding raises
    // FormatException. A null text raises ArgumentNullException.
    static pravik::Array<uint8_t>* FromBase64String(String* text);

    // Convert.ChangeType with the invariant culture, into a bool, an integer,
    // a real or text, from a boxed bool, char, integer or real or text, written at
    // `out` (a value of `target`). Integers from reals round half to even.
    // None or another source or target raises InvalidCastException, text
    // that is no number FormatException, a value out of the target's range
    // OverflowException.
    static void ChangeTypeInto(pravik::Object* value, pravik::ClassInfo* target, void* out);
    template <typename T> static T ChangeType(pravik::Object* value)
    {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>)
        {
            // The JSON reader's integers, in range: the common case inline.
            if (value != nullptr && value->GetClass() == pravik::ClassOf<int64_t>())
            {
                int64_t wide = *static_cast<const int64_t*>(pravik::UnboxAddress(value));
                if (std::in_range<T>(wide))
                    return static_cast<T>(wide);
            }
        }
        T result{};
        ChangeTypeInto(value, pravik::ElementClassOf<T>(), &result);
        return result;
    }
};

} // namespace System
