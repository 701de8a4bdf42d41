/*
 * Sets up and repairs a gradient's keys, and bakes the gradient into a table of times, colours and
 * reciprocals. BuildEvaluationTable merges the colour and alpha key times into one sorted list and
 * evaluates the gradient at each. EvaluateAt blends in integers on packed words, finding the
 * segment and weight separately for colour and alpha because their keys have separate times.
 */
#include "runtime/foundation/color/Gradient.h"

#include <algorithm>

void Gradient::InitDefault()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        keys[i] = ColorRGBA(0, 0, 0, 0);
        colorTimes[i] = 0;
        alphaTimes[i] = 0;
    }
    keys[0] = keys[1] = ColorRGBA(255, 255, 255, 255);
    colorTimes[1] = alphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::Repair()
{
    // A lone key is copied to the second slot, giving a constant ramp over the whole range. Only
    // r, g and b are copied, since keys[1].a may belong to a valid alpha key.
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        keys[1].r = keys[0].r;
        keys[1].g = keys[0].g;
        keys[1].b = keys[0].b;
        colorTimes[0] = 0;
        colorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        keys[1].a = keys[0].a;
        alphaTimes[0] = 0;
        alphaTimes[1] = 65535;
    }
}

namespace
{
// The weight 0..256 of time h between two key times.
uint32_t Weight(uint32_t h, uint32_t from, uint32_t to)
{
    uint32_t d = to - from;
    if (d == 0)
        d = 1;
    // For h 16384 between 0 and 65535 the quotient is 16384 and the weight 64, a quarter of 256.
    // At h equal to the end time the weight is exactly 256. The shift fits 32 bits because times
    // stay below 65536.
    return (((h - from) << 16) / d) >> 8;
}

// The first j whose next key time is at or after h, with h clamped into the keys.
uint32_t FindSegment(const uint16_t* times, int count, uint32_t& h)
{
    h = std::clamp<uint32_t>(h, times[0], times[count - 1]);
    int j = 0;
    // Stopping at count - 2 keeps j + 1 a valid key for the caller.
    while (j < count - 2 && times[j + 1] < h)
        ++j;
    return uint32_t(j);
}

uint32_t EvaluateAt(const Gradient& gradient, uint32_t time)
{
    // A stored key count above eight must not read past the keys.
    int colorKeys = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    // With fewer than two keys of a kind, these opaque white defaults stand in.
    uint32_t red = 255, green = 0xFF00, blue = 0xFF0000, alpha = 255;
    if (colorKeys >= 2)
    {
        uint32_t h = time;
        uint32_t j = FindSegment(gradient.colorTimes, colorKeys, h);
        uint32_t v = Weight(h, gradient.colorTimes[j], gradient.colorTimes[j + 1]);
        uint32_t k0 = gradient.keys[j].ToUInt32();
        uint32_t k1 = gradient.keys[j + 1].ToUInt32();
        // Red and blue share one multiplication, with eight spare bits above each. A falling
        // channel wraps below zero, and the masks afterwards drop the borrowed bits. Red from 0 to
        // 255 at weight 128 gives 32640 >> 8, or 127.
        uint32_t rb = (k0 & 0x00FF00FFu) + ((((k1 & 0x00FF00FFu) - (k0 & 0x00FF00FFu)) * v) >> 8);
        // Green and alpha are shifted down first, so multiplying by a weight scaled to 256 puts
        // them back in their own bytes.
        uint32_t ga = (k0 & 0xFF00FF00u) + (((k1 >> 8) & 0x00FF00FFu) - ((k0 & 0xFF00FF00u) >> 8)) * v;
        red = rb & 0xFF;
        blue = rb & 0xFF0000;
        green = ga & 0xFF00;
        alpha = ga >> 24;
    }
    if (alphaKeys >= 2)
    {
        uint32_t h = time;
        uint32_t j = FindSegment(gradient.alphaTimes, alphaKeys, h);
        uint32_t v = Weight(h, gradient.alphaTimes[j], gradient.alphaTimes[j + 1]);
        uint32_t a0 = gradient.keys[j].a;
        uint32_t a1 = gradient.keys[j + 1].a;
        alpha = (a0 + (((a1 - a0) * v) >> 8)) & 0xFF;
    }
    return red | green | blue | (alpha << 24);
}
} // namespace

void Gradient::BuildEvaluationTable(const Gradient& gradient, GradientEvaluationTable& table)
{
    int colorKeys = std::min<int>(gradient.m_NumColorKeys, kMaxKeys);
    int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, kMaxKeys);
    uint32_t times[16];
    int count = 0;
    for (int i = 0; i < colorKeys; ++i)
        times[count++] = gradient.colorTimes[i];
    for (int i = 0; i < alphaKeys; ++i)
        times[count++] = gradient.alphaTimes[i];

    // Duplicates: a later equal value is replaced by the last one and the list shrinks.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count;)
        {
            // Filling the gap from the end breaks the order, so sorting has to come after. The
            // times 0, 65535, 0, 65535 shrink to 0, 65535.
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    // Gnome sort.
    for (int i = 1; i < count;)
    {
        if (i == 0 || times[i - 1] <= times[i])
            ++i;
        else
        {
            std::swap(times[i - 1], times[i]);
            --i;
        }
    }

    for (int i = 0; i < count; ++i)
    {
        double t = double(times[i]) / 65535.0;
        if (t < 0)
            t = 0;
        uint32_t keyTime = t > 1 ? 65535u : uint32_t(t * 65535.0 + 0.5);
        table.colors[i] = EvaluateAt(gradient, keyTime);
        table.times[i] = times[i];
    }
    table.count = uint32_t(count);
    for (int k = 1; k < count; ++k)
    {
        uint32_t d = table.times[k] - table.times[k - 1];
        if (d == 0)
            d = 1;
        // Adding 1 makes length times reciprocal reach at least 2^24 despite the truncated
        // division; a length of 65535 gives 256 + 1 = 257. Entry 0 has no segment before it and is
        // not written.
        table.reciprocals[k] = 0x1000000u / d + 1;
    }
}
