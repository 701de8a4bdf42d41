/*
 * Keeps a rectangle as a corner and a size, and derives the maximum edges on demand. Nothing
 * orders or clamps the values, so a negative size is stored as given. IsEmpty then reports true
 * and Contains accepts no point.
 */
#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector2f.h"

// An axis-aligned rectangle: position of its minimum corner and its size;
// 16 bytes, serialized as "Rectf" {x, y, width, height}.
struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    float GetXMin() const { return x; }
    float GetYMin() const { return y; }
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width / 2.0f, y + height / 2.0f); }

    // Bounds become sizes: (1, 2, 4, 6) gives width 3 and height 4. Swapped bounds give a negative
    // size, and GetXMax may differ from the given xMax by rounding.
    void SetMinMax(float xMin, float yMin, float xMax, float yMax)
    {
        x = xMin;
        y = yMin;
        width = xMax - xMin;
        height = yMax - yMin;
    }

    // Minimum borders included, maximum borders excluded.
    bool Contains(float px, float py) const
    {
        // Half-open, so of two rectangles that meet at an edge only one claims a point on it. NaN
        // fails these comparisons and is outside.
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool Contains(const Vector2f& p) const { return Contains(p.x, p.y); }
    // A NaN width fails its test, so it alone does not make the rectangle empty.
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }

    bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
static_assert(sizeof(Rectf) == 16, "Rectf is four packed floats");
