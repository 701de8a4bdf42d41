#pragma once
// What the value types of the scripting interface share: the float hash, the
// constants of their normalisation and equality, and the component
// formatting of their text.
#include <bit>
#include <cstdint>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

// Below this length a vector normalises to zero.
inline constexpr float kNormalizeThreshold = 1e-05f;
// Squared distances below this compare equal under ==: one unit in the last
// place below the float nearest to 1e-10.
inline constexpr float kEqualityTolerance = 9.99999944e-11f;

// A float's hash: its bit pattern read as a signed integer.
inline int32_t FloatHash(float f)
{
    return std::bit_cast<int32_t>(f);
}

// IndexOutOfRangeException with the message.
[[noreturn]] void ThrowIndexOutOfRange(const char* message);

// Method flags of the value types' metadata rows.
inline constexpr uint16_t kPublicMethod = pravik::kMethodPublic;
inline constexpr uint16_t kAccessorMethod =
    pravik::kMethodPublic | pravik::kMethodSpecialName; // get_, set_, op_
inline constexpr uint16_t kOverrideMethod = pravik::kMethodPublic | pravik::kMethodVirtual;

// Component `index` of a run of N floats starting at `first`; the index is
// compared unsigned, so a negative one fails like one too large.
template <uint32_t N> float& ComponentAt(float* first, int32_t index, const char* outOfRange)
{
    if (static_cast<uint32_t>(index) >= N)
        ThrowIndexOutOfRange(outOfRange);
    return first[index];
}

// The float's own equality: exact, NaN equal to NaN.
inline bool FloatEquals(float a, float b)
{
    return a == b || (a != a && b != b);
}

// The value inside `boxed` when it is a boxed T, else null.
template <typename T> const T* UnboxedAs(pravik::Object* boxed)
{
    if (!boxed || boxed->GetClass() != pravik::ClassOf<T>())
        return nullptr;
    return static_cast<const T*>(pravik::UnboxAddress(boxed));
}

// The float's own text under a format ("F2", "G", ...).
System::String* FormatFloat(float value, System::String* format);

} // namespace TavroEngine
