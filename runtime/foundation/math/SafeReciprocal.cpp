/*
 * Guards a division with one comparison that NaN also fails.
 */
#include "runtime/foundation/math/SafeReciprocal.h"

namespace
{
constexpr float kReciprocalFloor = 0.00001f;
} // namespace

float SafeReciprocal(float x)
{
    return x > kReciprocalFloor ? 1.0f / x : 1.0f;
}
