#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector2f.h"

class Sprite;
struct SpriteOutlinePath;
struct SpriteOutlinePoint;

// A set of closed 2-D paths; the last point of a path joins its first. The
// 2-D polygon collider keeps its shape in one, and the sprite's physics
// outline is traced into one.
class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    Polygon2D();

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Default();
    void Clear() { m_Paths.clear(); }
    // Exactly one path holding the points.
    void SetPoints(const Vector2f* points, uint64_t count);
    // Grows with empty paths or drops paths from the end.
    void SetPathCount(int count);
    // A copy of the points replaces path index; an index outside the paths is
    // reported and changes nothing (index 0 of an empty set makes one path).
    void SetPath(int index, const Path& path);
    // Clears the paths and traces the sprite's outline, then moves every
    // point by offset (alpha threshold 0..255, detail 0..1).
    void GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float alphaThreshold, bool holes,
                            float detail);
    // One path of n points around centre: point k at angle k * 2pi / n,
    // measured from +y towards +x; n = 0 gives one empty path.
    void GenerateNGon(int pointCount, const Vector2f& scale, const Vector2f& centre);

    int GetPathCount() const { return int(m_Paths.size()); }
    const Path& GetPath(int index) const { return m_Paths[uint64_t(index)]; }
    Path& GetPath(int index) { return m_Paths[uint64_t(index)]; }
    int GetTotalPointCount() const;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    dynamic_array<Path> m_Paths;
};

// The distance from p to the segment a-b (to a before it, to b beyond it) is
// at most 1e-4.
bool IsPointNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b);

// Erases the vertices that lie on the segment between their neighbours,
// the wrap-around at both ends included.
void RemoveRedundantOutlineVertices(dynamic_array<SpriteOutlinePoint>& points);
void RemoveRedundantOutlineVertices(dynamic_array<Vector2f>& points);

// A copy of the outline at index with its redundant vertices removed.
SpriteOutlinePath CopySimplifiedOutline(const dynamic_array<SpriteOutlinePath>& outlines, int index);
