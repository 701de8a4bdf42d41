#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/gfxdevice/GeometryJobs.h"

// The camera-facing ribbon a trail renderer draws along the path its object
// moved: two vertices per point, straight into the dynamic vertex buffer, one
// geometry job per trail.

// One vertex of the strip (24 bytes).
struct TrailStripVertex
{
    Vector3f position; // world space
    ColorRGBA color;
    Vector2f uv;
};
static_assert(sizeof(TrailStripVertex) == 24, "a trail vertex is 24 bytes");

constexpr int kTrailColorKeyCount = 5;

// A trail's input as its job reads it; the points (world positions, head
// first) follow the record in the same block.
struct TrailStripJobData
{
    TrailStripVertex* outputVertices;
    ColorRGBA colors[kTrailColorKeyCount]; // evenly spaced, key 0 at the head
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    float startWidth; // full width at the head
    float endWidth;
};

// A record with room for pointCount points after it (label 2), and its points.
TrailStripJobData* CreateTrailStripJobData(int pointCount);
void DestroyTrailStripJobData(TrailStripJobData* data);
Vector3f* GetTrailStripPoints(TrailStripJobData* data);

// Writes 2 × pointCount vertices to data.outputVertices, in point order; a
// trail of fewer than two points writes nothing.
void BuildTrailStripVertices(const TrailStripJobData& data, const Vector3f* points, int pointCount);

// The colour at a fixed-point position (16 fractional bits, in key intervals)
// between five packed keys; positions from 4 << 16 on give the last key.
ColorRGBA SamplePackedColorKeys(const ColorRGBA* keys, uint32_t position);

// The per-trail record of a geometry job: the device fills the output record,
// the job builds the strip when it got vertex memory (half its vertex count is
// the point count) and frees the data.
struct TrailStripJob
{
    GeometryJobOutput output;
    TrailStripJobData* data;
};
void TrailStripGeometryJob(void* job);
