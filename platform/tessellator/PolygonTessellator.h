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

// The vertices (2 floats each) the triangles use, and the triangles (3 vertex
// indices each).
const float* GetPolygonTessellatorVertices(const PolygonTessellator* tessellator);
size_t GetPolygonTessellatorVertexCount(const PolygonTessellator* tessellator);
const int* GetPolygonTessellatorElements(const PolygonTessellator* tessellator);
size_t GetPolygonTessellatorElementCount(const PolygonTessellator* tessellator);
