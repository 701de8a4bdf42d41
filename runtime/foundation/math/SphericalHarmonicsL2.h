#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"

// Second-order spherical harmonics for red, green and blue: nine coefficients
// per channel, coefficient k of channel c at index 9c + k. 108 bytes,
// serialized as "SphericalHarmonicsL2" {"sh[ 0]" .. "sh[26]"}.
struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;
    static constexpr int kFloatCount = kCoefficientCount * kChannelCount;

    float sh[kFloatCount];

    float& GetCoefficient(int channel, int k) { return sh[channel * kCoefficientCount + k]; }
    float GetCoefficient(int channel, int k) const { return sh[channel * kCoefficientCount + k]; }

    // Inline: a blend of a few probes runs these once per probe. The first 24
    // coefficients go in a loop of their own, so that the optimiser (which at
    // -O2 vectorizes only loops whose count is a multiple of the vector's
    // width) adds them four at a time; the last three follow one by one.
    static constexpr int kVectorFloatCount = 24;

    void SetZero()
    {
        for (float& c : sh)
            c = 0.0f;
    }
    void Add(const SphericalHarmonicsL2& other)
    {
        for (int i = 0; i < kVectorFloatCount; ++i)
            sh[i] += other.sh[i];
        for (int i = kVectorFloatCount; i < kFloatCount; ++i)
            sh[i] += other.sh[i];
    }
    // this[i] = 0 + other[i] * weight: what AddWeighted gives on a zeroed
    // value, without the zeroing.
    void SetWeighted(const SphericalHarmonicsL2& other, float weight)
    {
        for (int i = 0; i < kVectorFloatCount; ++i)
            sh[i] = 0.0f + other.sh[i] * weight;
        for (int i = kVectorFloatCount; i < kFloatCount; ++i)
            sh[i] = 0.0f + other.sh[i] * weight;
    }
    // this[i] += other[i] * weight.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight)
    {
        for (int i = 0; i < kVectorFloatCount; ++i)
            sh[i] += other.sh[i] * weight;
        for (int i = kVectorFloatCount; i < kFloatCount; ++i)
            sh[i] += other.sh[i] * weight;
    }
    // Adds each colour channel to its constant coefficient, unscaled.
    void AddAmbientLight(float r, float g, float b);
    // Light of colour (r, g, b) from direction (taken as given, not normalised).
    void AddDirectionalLight(const Vector3f& direction, float r, float g, float b);

    bool operator==(const SphericalHarmonicsL2& other) const;

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr uint64_t kMinimumStreamSize = 108;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};
static_assert(sizeof(SphericalHarmonicsL2) == 108, "27 packed floats");
