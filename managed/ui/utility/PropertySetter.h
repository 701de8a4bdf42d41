#pragma once
// Set a field only when the value changed, and say whether it did: the
// heart of every setter that marks a component dirty on change.
#include <concepts>
#include <type_traits>

#include "managed/engine/core/Object.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/Equality.h"

namespace TavroEngine::UI
{

class PropertySetter
{
public:
    // Exact float equality per channel, so a NaN channel always counts as
    // a change.
    static bool SetColorIfChanged(Color& field, Color value)
    {
        if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
            return false;
        field = value;
        return true;
    }

    // The value's own equality: floats equal when equal or both NaN (so
    // +0 equals -0), a 2-D vector by that rule per axis, and a settings
    // record with a typed Equals (colour blocks, navigation, sprite
    // states) by that.
    template <typename T> static bool SetValueIfChanged(T& field, T value)
    {
        static_assert(!std::is_pointer_v<T>, "references go through SetReferenceIfChanged");
        if (SameValue(field, value))
            return false;
        field = value;
        return true;
    }

    // An engine object whose native object is gone counts as null.
    template <typename T> static bool SetReferenceIfChanged(T*& field, T* value)
    {
        if (IsNull(field) && IsNull(value))
            return false;
        if (!IsNull(field) && pravik::DefaultEquals(field, value))
            return false;
        field = value;
        return true;
    }

private:
    template <typename T> static bool SameValue(const T& current, const T& value)
    {
        if constexpr (requires {
                          {
                              current.Equals(value)
                              } -> std::same_as<bool>;
                      })
            return current.Equals(value);
        else
            return pravik::DefaultEquals(current, value);
    }
    // The vector's operator== is approximate; a setter must see every change.
    static bool SameValue(const Vector2& current, const Vector2& value)
    {
        return pravik::DefaultEquals(current.x, value.x) && pravik::DefaultEquals(current.y, value.y);
    }

    template <typename T> static bool IsNull(T* reference)
    {
        if (reference == nullptr)
            return true;
        if (auto* engineObject = pravik::As<TavroEngine::Object>(pravik::ToObject(reference)))
            return !TavroEngine::Object::op_Implicit(engineObject);
        return false;
    }
};

} // namespace TavroEngine::UI
