/*
 * Accumulates lights into the nine coefficients of each colour channel. An ambient light touches
 * only coefficient 0, while a directional light evaluates the basis table at its direction and
 * adds to all nine. Both add to what is stored, so the value must be initialised first, for
 * example with SetZero.
 */
#include "runtime/foundation/math/SphericalHarmonicsL2.h"

namespace
{
// Basis term and its factor for each coefficient of a directional light.
struct BasisTerm
{
    // The table's lambdas capture nothing, so they convert to this plain function pointer.
    float (*basis)(const Vector3f& d);
    float factor;
};
// clang-format off
const BasisTerm kDirectionalBasis[SphericalHarmonicsL2::kCoefficientCount] = {
    {[](const Vector3f&) { return 0.2820948f; },                                    0.28209478f},
    {[](const Vector3f& d) { return -0.4886025f * d.y; },                           -0.325735f},
    {[](const Vector3f& d) { return 0.4886025f * d.z; },                            0.325735f},
    {[](const Vector3f& d) { return -0.4886025f * d.x; },                           -0.325735f},
    {[](const Vector3f& d) { return 1.0925485f * d.x * d.y; },                      0.2731371f},
    {[](const Vector3f& d) { return -1.0925485f * d.y * d.z; },                     -0.2731371f},
    {[](const Vector3f& d) { return 0.9461747f * (d.z * d.z - 0.33333334f); },      0.07884789f},
    {[](const Vector3f& d) { return -1.0925485f * d.x * d.z; },                     -0.2731371f},
    {[](const Vector3f& d) { return 0.5462742f * (d.x * d.x - d.y * d.y); },        0.1365685f},
};
// clang-format on

// Scales a light's intensity before projection onto the basis.
constexpr float kDirectionalIntensityScale = 2.956793f;
} // namespace

void SphericalHarmonicsL2::AddAmbientLight(float r, float g, float b)
{
    GetCoefficient(0, 0) += r;
    GetCoefficient(1, 0) += g;
    GetCoefficient(2, 0) += b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, float r, float g, float b)
{
    const float intensity[kChannelCount] = {r, g, b};
    float basis[kCoefficientCount];
    // The basis depends only on direction, so it is evaluated once and shared by the three
    // channels.
    for (int k = 0; k < kCoefficientCount; ++k)
        basis[k] = kDirectionalBasis[k].basis(direction);
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        // For direction (0, 0, 1) and red 1, s is 2.956793; red coefficient 0 gains about 0.2353
        // and coefficient 2 about 0.4706.
        float s = intensity[channel] * kDirectionalIntensityScale;
        for (int k = 0; k < kCoefficientCount; ++k)
            GetCoefficient(channel, k) += (s * basis[k]) * kDirectionalBasis[k].factor;
    }
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    // Exact comparison: +0 equals -0, and a NaN coefficient makes a value unequal even to itself.
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}
