#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"

// The packed table the particle system evaluates a gradient from: up to 16
// distinct key times with their colours, and per segment the reciprocal of its
// length in 1/2^24 units.
struct GradientEvaluationTable
{
    uint32_t colors[16];      // ColorRGBA words
    uint32_t times[16];       // 0..65535, strictly ascending
    uint32_t reciprocals[16]; // entry k (k >= 1) for the segment times[k-1]..times[k]
    uint32_t count;
};

// A colour ramp of up to eight colour keys and eight alpha keys sharing one key
// array: colour key i is keys[i].rgb, alpha key i is keys[i].a. Times run from
// 0 (start) to 65535 (end) and are expected in ascending order.
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    Gradient() { InitDefault(); }
    // Two opaque white colour keys and two alpha keys at times 0 and 65535.
    void InitDefault();
    // What every read ends with: fewer than two colour or alpha keys become two.
    void Repair();

    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void BuildEvaluationTable(const Gradient& gradient, GradientEvaluationTable& table);

    ColorRGBA keys[kMaxKeys];
    uint16_t colorTimes[kMaxKeys];
    uint16_t alphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

template <class TransferFunction> void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                    "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(keys[i], kKeyNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(colorTimes[i], kColorTimeNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(alphaTimes[i], kAlphaTimeNames[i], 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        Repair();
}
