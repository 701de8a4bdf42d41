/*
 * Scales the vector by its largest component before squaring, so that the squares neither overflow
 * nor vanish, and hands back the reciprocal of the original length.
 */
#include "runtime/foundation/math/Vector3f.h"

namespace
{
float ZeroWhenTiny(float c)
{
    return (c >= -0.00001f && c <= 0.00001f) ? 0.0f : c;
}
} // namespace

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    Vector3f c(ZeroWhenTiny(v.x), ZeroWhenTiny(v.y), ZeroWhenTiny(v.z));
    float a = std::fabs(c.x);
    float b = std::fabs(c.y);
    float d = std::fabs(c.z);

    // Ties prefer x over y over z.
    int dominant;
    if (b > a)
        dominant = d > b ? 2 : 1;
    else
        dominant = d > a ? 2 : 0;

    float maximum = std::fabs(c[dominant]);
    // Written as a negation so that a NaN maximum also takes the fallback.
    if (!(maximum > 0.0f))
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    int first = dominant == 0 ? 1 : 0;
    int second = dominant == 2 ? 1 : 2;
    float u = c[first] / maximum;
    float w = c[second] / maximum;
    // For (3, 0, 4), u is 0.75, sum 1.5625 and p 0.8, giving (0.6, 0, 0.8) and invLength 0.2.
    float sum = u * u + w * w + 1.0f;
    float p = float(1.0 / std::sqrt(double(sum)));

    Vector3f result;
    result[first] = u * p;
    result[second] = w * p;
    result[dominant] = c[dominant] < 0.0f ? -p : p;
    invLength = p / maximum;
    return result;
}
