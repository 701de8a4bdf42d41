#pragma once

#include <cstddef>

// Triangulates a set of closed 2-D contours under the non-zero winding rule:
// the union of the triangles covers every point that the contours wind around
// at least once. Contours are copied when added; results stay valid until the
// next tessellation or destruction. Triangles run counter-clockwise with y up.
struct PolygonTessellator;

// Null when no tessellator could be made.
PolygonTessellator* CreatePolygonTessellator();
void DestroyPolygonTessellator(PolygonTessellator* tessellator);

// count points of 2 floats each, the next point stride bytes after the last.
void AddPolygonTessellatorContour(PolygonTessellator* tessellator, const float* points, size_t stride,
                                  size_t count);
// False when the contours could not be triangulated (nothing is produced).
bool TessellatePolygon(PolygonTessellator* tessellator);

// Winding rules: which points count as inside.
enum PolygonWindingRule : int
{
    kPolygonWindingNonZero = 0, // wound around at least once, either way
    kPolygonWindingOdd = 1,     // wound around an odd number of times
};

// Cuts the contours into convex polygons of at most maxVertices (3 or more)
// vertices each, counter-clockwise with y up: the triangles of the rule are
// merged across their shared edges while the result stays convex. False when
// the contours could not be tessellated (nothing is produced).
bool TessellateConvexPolygons(PolygonTessellator* tessellator, int windingRule, int maxVertices);
// The polygons of the last TessellateConvexPolygons: maxVertices vertex indices
// each, a shorter polygon padded with -1.
const int* GetPolygonTessellatorPolygons(const PolygonTessellator* tessellator);
size_t GetPolygonTessellatorPolygonCount(const PolygonTessellator* tessellator);

// The vertices (2 floats each) the triangles and polygons use, and the
// triangles (3 vertex indices each).
const float* GetPolygonTessellatorVertices(const PolygonTessellator* tessellator);
size_t GetPolygonTessellatorVertexCount(const PolygonTessellator* tessellator);
const int* GetPolygonTessellatorElements(const PolygonTessellator* tessellator);
size_t GetPolygonTessellatorElementCount(const PolygonTessellator* tessellator);
