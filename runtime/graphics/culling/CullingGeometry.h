#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/graphics/culling/Plane.h"

class Matrix4x4f;

// Frustum corners and slices, bounding spheres and polygon clipping for light
// and shadow culling. Pure functions: no state, no allocation except the
// output vectors they fill, any thread.
//
// Corner order everywhere: the four near corners (clip z = -1) at
// (-1,-1), (+1,-1), (+1,+1), (-1,+1), then the four far corners (clip z = +1)
// in the same order; corner i and corner i + 4 lie on one frustum edge.

// Left, right, bottom, top, near, far from rows 3 +- 0, 3 +- 1, 3 +- 2, each
// divided by the length of its normal (inner side positive).
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// The clip cube's corners through the matrix with the divide by w; a corner
// whose |w| <= 1e-7 becomes (0, 0, 0).
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// The slice between the fractions tNear and tFar along each frustum edge.
void GetFrustumSliceCorners(const Vector3f corners[8], Vector3f out[8], float tNear, float tFar);
// out[0] = the matrix translation (apex), out[1..4] the base corners at
// apex + Z * distance +- X * h +- Y * h with h = distance / ratio.
void CalculatePyramidPoints(const Matrix4x4f& matrix, Vector3f out[5], float distance, float ratio);

void BoundingSphereOfSlice(const Vector3f corners[8], Vector3f& center, float& radius);
void CircumsphereOf4Points(const Vector3f points[4], Vector3f& center, float& radius);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Sutherland-Hodgman clip of one convex polygon against a plane, keeping the
// inner side. Every intersection is also appended to capPoints (capCount
// counts them). out must hold vertexCount + 1 vertices. False when nothing
// was emitted; polygons under 3 vertices emit nothing.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* out, int& capCount, Vector3f* capPoints);
// The point of the segment p0-p1 on the plane, when there is one.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out);
// Clips each polygon by the plane, projects the surviving vertices and grows
// bounds (initialised by the caller); x and y end clamped to [-1, 1].
void CalculateClippedNDCBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                               const Plane& plane, const Matrix4x4f& worldToClip, MinMaxAABB& bounds);
// The close-fit step of shadow maps: the slice clipped to the box, each
// surviving vertex appended with its extrusion towards the light to the
// box's far side. points stays untouched when nothing survives.
void ClipFrustumSliceToBoxAndExtrude(const Vector3f sliceCorners[8], const Vector3f& lightDirection,
                                     const MinMaxAABB& box, dynamic_array<Vector3f>& points);
