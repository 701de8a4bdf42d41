#pragma once
// TavroEngine.Rect: an axis-aligned rectangle as its minimum corner (x, y) and
// size, the same 16 bytes natively. Width and height may be negative; only
// WithPositiveSize (and Overlaps asked to allow inverse rectangles)
// normalises them. xMax and yMax are always width + x and height + y.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

struct Rect
{
    float x, y, width, height;

    Rect() = default;
    constexpr Rect(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    static Rect FromMinMax(float xmin, float ymin, float xmax, float ymax)
    {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }
    void Set(float newX, float newY, float newWidth, float newHeight)
    {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }
    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    Vector2 get_position() const { return Vector2(x, y); }
    Vector2 get_center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    Vector2 get_min() const { return Vector2(x, y); }
    Vector2 get_max() const { return Vector2(width + x, height + y); }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_size() const { return Vector2(width, height); }
    float get_xMin() const { return x; }
    // Keeps xMax.
    void set_xMin(float value)
    {
        float xMax = width + x;
        x = value;
        width = xMax - value;
    }
    float get_yMin() const { return y; }
    void set_yMin(float value)
    {
        float yMax = height + y;
        y = value;
        height = yMax - value;
    }
    float get_xMax() const { return width + x; }
    void set_xMax(float value) { width = value - x; }
    float get_yMax() const { return height + y; }
    void set_yMax(float value) { height = value - y; }
    System::String* ToString() const;
    // Minimum edges inside, maximum edges outside; NaN gives false.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool Contains(Vector3 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    static Rect WithPositiveSize(Rect r)
    {
        Rect result = r;
        if (r.x > r.x + r.width)
        {
            result.x = r.x + r.width;
            result.width = r.x - (r.x + r.width);
        }
        if (r.y > r.y + r.height)
        {
            result.y = r.y + r.height;
            result.height = r.y - (r.y + r.height);
        }
        return result;
    }
    // Strict on every edge: touching rectangles do not overlap.
    bool Overlaps(Rect other) const
    {
        return other.get_xMax() > x && other.x < get_xMax() && other.get_yMax() > y && other.y < get_yMax();
    }
    bool Overlaps(Rect other, bool allowInverse) const
    {
        if (!allowInverse)
            return Overlaps(other);
        return WithPositiveSize(*this).Overlaps(WithPositiveSize(other));
    }
    int32_t GetHashCode() const
    {
        return FloatHash(x) ^ (FloatHash(width) << 2) ^ (FloatHash(y) >> 2) ^ (FloatHash(height) >> 1);
    }
    bool Equals(pravik::Object* other) const;
    // Plain float comparison, no tolerance: a NaN field makes != true and == false.
    static bool op_Inequality(Rect lhs, Rect rhs)
    {
        return lhs.x != rhs.x || lhs.y != rhs.y || lhs.width != rhs.width || lhs.height != rhs.height;
    }
    static bool op_Equality(Rect lhs, Rect rhs)
    {
        return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
    }
};
PRAVIK_VALUE_TYPE(Rect);

inline bool operator==(Rect lhs, Rect rhs)
{
    return Rect::op_Equality(lhs, rhs);
}
inline bool operator!=(Rect lhs, Rect rhs)
{
    return Rect::op_Inequality(lhs, rhs);
}

} // namespace TavroEngine
