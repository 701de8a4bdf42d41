/*
 * Turns an input's new value into the form that is stored and later sent to the kit. A value goes
 * through NormalizeSubstanceValue before StoreSubstanceValue, whose result tells whether anything
 * changed. The functions work on their arguments alone and keep no state.
 */
#include "runtime/shaders/substance/SubstanceInputValues.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kEnumerationType = 7;
// The input's type and its internalType are separate numberings: 8 is a texture here, but a pair
// of integers as an internal type.
constexpr int32_t kTextureType = 8;

// Scalars per internal type 0 to 10.
constexpr uint32_t kScalarCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};

float Limit(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}
} // namespace

uint32_t SubstanceScalarCount(int32_t internalType)
{
    return internalType >= 0 && internalType <= 10 ? kScalarCounts[internalType] : 0;
}

bool IsSubstanceIntegerType(int32_t internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

int32_t SubstanceScalarToInteger(float value)
{
    // NaN is the one value unequal to itself; it becomes 0.
    if (!(value == value))
        return 0;
    double whole = std::trunc(double(value));
    // A double holds both 32-bit limits exactly, so 1e20 is caught here, before a cast that would
    // be undefined.
    if (whole >= 2147483647.0)
        return 2147483647;
    if (whole <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    return int32_t(whole);
}

void NormalizeSubstanceValue(const SubstanceInput& input, SubstanceValue& value)
{
    uint32_t count = SubstanceScalarCount(input.internalType);
    bool integer = IsSubstanceIntegerType(input.internalType);
    bool clamped = (input.flags & kSubstanceInputClamped) != 0;
    if (input.type == kEnumerationType && !input.enumValues.empty())
    {
        int32_t chosen = SubstanceScalarToInteger(value.scalar[0]);
        bool listed = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            listed = listed || item.value == chosen;
        if (!listed)
            value.scalar[0] = float(input.enumValues.front().value);
        return;
    }
    // Rounding and limits stay in floats: a limit of the largest float has no
    // integer to truncate to.
    for (uint32_t i = 0; i < count; ++i)
    {
        float& scalar = value.scalar[i];
        if (integer)
        {
            scalar = std::trunc(scalar + 0.5f);
            // Limits of 0.5 and 3.7 act as 0 and 3, so the result stays whole.
            if (clamped)
                scalar = Limit(scalar, std::trunc(input.minimum), std::trunc(input.maximum));
        }
        else if (clamped)
            scalar = Limit(scalar, input.minimum, input.maximum);
    }
}

bool StoreSubstanceValue(SubstanceInput& input, const SubstanceValue& value)
{
    if (input.type == kTextureType)
    {
        input.value.texture = value.texture;
        return true;
    }
    size_t bytes = SubstanceScalarCount(input.internalType) * sizeof(float);
    // 0.0 and -0.0 differ in their bytes and count as a change; a type without scalars compares
    // zero bytes and never does.
    if (std::memcmp(input.value.scalar, value.scalar, bytes) == 0)
        return false;
    std::memcpy(input.value.scalar, value.scalar, bytes);
    return true;
}

bool IsSubstanceAnimationDue(int32_t rateMilliseconds, float last, float time)
{
    if (rateMilliseconds < 1)
        return false;
    // A clock that ran backwards is due at once. At a rate of 500 after 2.0, a time of 2.5 is not
    // due yet, but 2.6 is.
    return time < last || last + float(rateMilliseconds) / 1000.0f < time;
}
