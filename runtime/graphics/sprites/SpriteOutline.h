#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/graphics/renderers/MeshDrawing.h"

class Polygon2D;
class Texture2D;

// Outline and mesh generation from a texture's alpha: threshold and dilate the
// pixels, trace every boundary of the lattice corners of the opaque pixels,
// reduce and push each path outward, remove vertices without ever cutting into
// the shape, then triangulate all paths together. Everything lives for one
// call on the calling thread. Coordinates are pixels of the integer pixel
// rectangle, x along the texture's columns and y along its rows (y up).

// One bit per lattice point, bit of (x, y) = x + y * width, in 32-bit words.
// Reads and writes outside the grid are ignored (reads give "not set").
class CornerBitmap
{
public:
    CornerBitmap() : m_Words(kMemTempAlloc) {}
    CornerBitmap(int width, int height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool Get(int x, int y) const;
    void Set(int x, int y);
    void Clear(int x, int y);
    void Flip(int x, int y);
    // The index of the lowest set bit, -1 when none is set.
    int64_t FindLowestSet() const;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    int m_Width = 0;
    int m_Height = 0;
    dynamic_array<uint32_t> m_Words;
};

// One point of a path (32 bytes); freshly traced points are zero but x, y.
struct SpriteOutlinePoint
{
    float x = 0.0f, y = 0.0f;
    float normalX = 0.0f, normalY = 0.0f; // outward vertex normal
    int32_t sign = 0;                     // +1 reflex or straight, -1 convex
    float accumulatedCost = 0.0f;         // removal costs of neighbours removed before
    float cost = 0.0f;                    // -1: cannot be removed
    float pushDistance = 0.0f;            // how far removing this convex point moves its neighbours
};

constexpr char kOutlineOuter = '+';
constexpr char kOutlineHole = '-';

// A traced path with what its simplification needs.
struct SpriteOutlinePath
{
    SpriteOutlinePath() : points(kMemTempAlloc), savedPoints(kMemTempAlloc), recompute(kMemTempAlloc) {}

    dynamic_array<SpriteOutlinePoint> points;
    int width = 0, height = 0; // of the pixel rectangle
    char sign = kOutlineOuter;
    float area = 0.0f;                                        // absolute traced area
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f; // clip bounds
    dynamic_array<SpriteOutlinePoint> savedPoints;
    dynamic_array<int> recompute; // points whose normal, sign and cost are stale
};

// The pixel rectangle of a sprite rectangle: false when it leaves the texture
// (x0 < 0, y0 < 0, or its far edges more than one pixel beyond); the far
// edges are clamped to the texture.
bool GetSpriteMeshPixelRect(const Rectf& rect, int textureWidth, int textureHeight, int& x0, int& y0, int& x1,
                            int& y1);

// The corner bitmap of pixels whose alpha exceeds threshold, dilated by
// extrude pixels (city-block distance).
CornerBitmap BuildCornerBitmap(const ColorRGBA* pixels, int width, int height, int threshold, int extrude);

// Traces every path of the pixels and simplifies it with detail f (negative:
// automatic), each point pushed out by pushDistance and snapped to whole pixels.
void TraceAllOutlines(const ColorRGBA* pixels, int width, int height, int threshold, bool holes, int extrude,
                      float detail, float pushDistance, dynamic_array<SpriteOutlinePath>& paths);

// The steps of a path, in the order the tracer runs them.
void SplitAndReducePath(SpriteOutlinePath& path, float pushDistance);
void ComputePathBounds(SpriteOutlinePath& path);
void SimplifyPath(SpriteOutlinePath& path, float detail);
void ComputeVertexNormal(SpriteOutlinePath& path, int index);
void ComputeVertexSign(SpriteOutlinePath& path, int index);
void ReflexRemovalCost(SpriteOutlinePath& path, int index);
void ConvexRemovalCost(SpriteOutlinePath& path, int index);
int PickCheapestPoint(const SpriteOutlinePath& path);
bool RemoveCheapestPoint(SpriteOutlinePath& path);
bool SegmentCrossesPath(const SpriteOutlinePath& path, const Vector2f& a, const Vector2f& b);
void ClipPathToBounds(SpriteOutlinePath& path);

// Triangulates the paths (non-zero winding) into vertices and 16-bit indices,
// equal vertices shared, rounded to whole pixels with snap. False, outputs
// untouched, when there are no paths or the triangles need more vertices than
// 16-bit indices reach.
bool TessellateOutlines(const dynamic_array<SpriteOutlinePath>& paths, bool snap,
                        dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices);

// Where GenerateSpriteOutline puts its results; null members are not wanted.
struct SpriteOutlineOutputs
{
    Polygon2D* outlines = nullptr; // in and out (useOutline)
    dynamic_array<SpriteVertex>* vertices = nullptr;
    dynamic_array<uint16_t>* indices = nullptr;
    Rectf* tightRect = nullptr;
    Vector4f* uvTransform = nullptr;
};

// The generator over a texture (null: nothing happens); its first mip level
// must be readable, which is reported otherwise.
void GenerateSpriteOutline(Texture2D* texture, const Rectf& rect, const Vector2f& offset, int alphaThreshold,
                           bool holes, uint32_t extrude, bool useOutline, float pixelsPerUnit, float detail,
                           const SpriteOutlineOutputs& outputs);
// The same over pixels already read (textureWidth x textureHeight, rows from
// the bottom); null pixels stand for a texture that could not be read.
void GenerateSpriteOutlineFromPixels(const ColorRGBA* pixels, int textureWidth, int textureHeight,
                                     const Rectf& rect, const Vector2f& offset, int alphaThreshold,
                                     bool holes, uint32_t extrude, bool useOutline, float pixelsPerUnit,
                                     float detail, const SpriteOutlineOutputs& outputs);
